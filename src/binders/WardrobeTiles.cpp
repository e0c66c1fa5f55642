#include "binders/WardrobeTiles.h"

#include "binders/BinderSlots.h"
#include "binders/DrawnBinder.h"
#include "common/assets/AssetImage.h"
#include "common/theme/ColorCodes.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace dv {

namespace {

class PictureTile : public QWidget {
public:
    PictureTile(const BinderViewModel &binder, QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        loadAssetImage(binderSlotImage(binder.binder().color, BinderPictureSite::tile), true, this,
                       [this](const QPixmap &pixmap) {
                           m_picture = pixmap;
                           update();
                       });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(rect()), m_picture, QRectF(m_picture.rect()));
    }

private:
    QPixmap m_picture;
};

class DrawnTile : public DrawnBinder {
public:
    DrawnTile(QColor color, std::function<void()> onTap, QWidget *parent)
        : DrawnBinder(color, parent), m_onTap(std::move(onTap))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

QWidget *makeWallTile(const BinderViewModel &binder, double, double, QWidget *parent)
{
    return new PictureTile(binder, parent);
}

QWidget *makeDrawnWallTile(const BinderViewModel &binder, double, double, QWidget *parent, std::function<void()> onTap)
{
    return new DrawnTile(swatchForColorCode(int(binder.binder().color)), std::move(onTap), parent);
}

} // namespace dv
