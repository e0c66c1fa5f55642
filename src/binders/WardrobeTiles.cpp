#include "binders/WardrobeTiles.h"

#include "binders/BinderSlots.h"
#include "binders/BinderTile.h"
#include "binders/DrawnBinder.h"
#include "common/assets/AssetImage.h"
#include "common/routing/DependencyScope.h"
#include "common/theme/ColorCodes.h"
#include "shell/SessionManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace dv {

namespace {

// Without a session in reach (a widget made on its own) a tile has no store to read its
// label from: it shows the picture alone.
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

// The drawn tile takes no input itself: its cell reports the tap.
class DrawnCell : public QWidget {
public:
    DrawnCell(QWidget *tile, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_tile(tile), m_onTap(std::move(onTap))
    {
        m_tile->setParent(this);
        m_tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_tile->setGeometry(rect());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    QWidget *m_tile;
    std::function<void()> m_onTap;
};

LocalStore *storeOf(QWidget *context)
{
    auto *session = DependencyScope::find<SessionManager>(context);
    return session ? &session->store() : nullptr;
}

} // namespace

QWidget *makeWallTile(const BinderViewModel &binder, double, double, QWidget *parent)
{
    if (LocalStore *hub = storeOf(parent)) {
        auto *tile = new BinderTile(*hub, binder, true, parent);
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        return tile;
    }
    return new PictureTile(binder, parent);
}

QWidget *makeDrawnWallTile(const BinderViewModel &binder, double, double, QWidget *parent, std::function<void()> onTap)
{
    QWidget *tile = nullptr;
    if (LocalStore *hub = storeOf(parent))
        tile = new DrawnBinderTile(*hub, binder);
    else
        tile = new DrawnBinder(swatchForColorCode(int(binder.binder().color)));
    return new DrawnCell(tile, std::move(onTap), parent);
}

} // namespace dv
