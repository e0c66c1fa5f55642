#include "binders/BinderTile.h"

#include "binders/BinderLabel.h"
#include "binders/BinderSlots.h"
#include "services/wardrobes/BinderTexts.h"
#include "binders/DrawnBinder.h"
#include "common/assets/AssetImage.h"
#include "common/clock/KitTimer.h"
#include "common/icons/AppIcon.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <utility>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

constexpr const char16_t *kBrokenPicture = u"dravonel/img_dravonel_broken";

void paintTick(QPainter &painter, const QRectF &over)
{
    // A 35 square centred on the tile, with a 25 wide white disc beneath the icon so that the
    // icon's open parts show white and not the binder.
    const QRectF box(over.center().x() - 17.5, over.center().y() - 17.5, 35, 35);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(box.adjusted(5, 5, -5, -5));
    AppIcon::mdi(u"checkCircle"_s).paint(painter, box, 35, AppPalette::green());
}

} // namespace

BinderTile::BinderTile(LocalStore &hub, BinderViewModel binder, bool readOnly, QWidget *parent)
    : QWidget(parent), m_hub(hub), m_binder(std::move(binder)), m_readOnly(readOnly), m_drawn(binderDrawnLook()),
      m_hold(new KitTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events then go to the widget beneath, so the wardrobe holding the tile receives them.
    if (readOnly)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hold->setSingleShot(true);
    // Fires while the button is still down. m_held tells the release that follows that this press
    // has already been used, so it does not also count as a tap.
    connect(m_hold, &KitTimer::timeout, this, [this] {
        m_held = true;
        Q_EMIT longPressed();
    });
    prepare();
}

void BinderTile::setBinder(BinderViewModel binder)
{
    m_binder = std::move(binder);
    prepare();
    update();
}

void BinderTile::prepare()
{
    m_summary = binderItemFilterSummary(m_hub, m_binder, true).value_or(QString());
    const QString name = pictureName();
    if (name != m_loadedPicture) {
        m_loadedPicture = name;
        m_picture = QPixmap();
        loadAssetImage(name, true, this, [this, name](const QPixmap &picture) {
            // The tile may have been given another binder before this picture arrived; the name
            // check drops a late result that would otherwise replace the newer picture.
            if (name == m_loadedPicture) {
                m_picture = picture;
                update();
            }
        });
    }
}

QString BinderTile::pictureName() const
{
    // The broken flag wins over the colour, so a broken binder with a valid colour still gets the
    // broken picture.
    if (isBroken())
        return QString::fromUtf16(kBrokenPicture);
    return binderSlotImage(m_binder.binder().color, BinderPictureSite::tile);
}

double BinderTile::labelSize() const { return binderTileLabelSize(width(), m_drawn); }

void BinderTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF slot = rect();
    const qint64 code = m_binder.binder().color;
    // Returns before the label and the tick, so a broken binder shows neither, even when it is
    // selected.
    if (isBroken()) {
        painter.drawPixmap(rect(), m_picture.isNull() ? binderStandInPicture(code, true, size(), devicePixelRatioF())
                                                      : m_picture);
        return;
    }
    if (m_drawn)
        painter.drawImage(slot, drawnBinderImage(swatchForColorCode(int(code)), size(), false, devicePixelRatioF()));
    else
        painter.drawPixmap(rect(), m_picture.isNull() ? binderStandInPicture(code, false, size(), devicePixelRatioF())
                                                      : m_picture);
    const double w = slot.width();
    const double h = slot.height();
    BinderLabelStyle style;
    // The size comes from the tile's own rule and only the inset from binderLabelMetrics: with
    // pictures a 200 wide tile gets size 22, not the 24 of the binders screen.
    style.size = labelSize();
    style.inset = binderLabelMetrics(w, m_drawn).inset;
    // The gaps are shares of the height, so the label keeps its place on the picture when the tile
    // is resized.
    style.topGap = h * 0.20;
    style.noFiltersGap = h * 0.025;
    style.bottomGap = h * 0.41;
    // The drawn label is white in both appearances.
    style.text = m_drawn ? QColor(Qt::black) : AppPalette::color(PaletteSlot::text);
    style.count = style.text;
    paintBinderLabel(painter, slot, binderLabelTexts(m_binder, m_summary, false), style);
    if (showsTick())
        paintTick(painter, slot);
}

void BinderTile::mousePressEvent(QMouseEvent *event)
{
    // An ignored event goes on to the parent widget. A right click is left to contextMenuEvent.
    if (m_readOnly || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_held = false;
    m_hold->start(kBinderLongPressMs);
}

void BinderTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_readOnly || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Reads and clears the flag in one step, so the next press starts fresh even when this release
    // ends without a tap.
    const bool wasHeld = std::exchange(m_held, false);
    const bool active = m_hold->isActive();
    m_hold->stop();
    // A running timer means the press began on this tile and has not become a long press. Released
    // after 300 ms inside the tile it is a tap; after 600 ms the timer has fired and nothing more
    // is sent; released outside it is dropped.
    if (!wasHeld && active && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void BinderTile::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    // A right click takes the same route as a held press, without waiting for the timer.
    Q_EMIT longPressed();
}

DrawnBinderTile::DrawnBinderTile(LocalStore &hub, BinderViewModel binder, QWidget *parent)
    : QWidget(parent), m_hub(hub), m_binder(std::move(binder))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_summary = binderItemFilterSummary(m_hub, m_binder, true).value_or(QString());
    // Only a broken binder needs an asset. The binder cannot be replaced later, so the summary and
    // this picture are fetched just once.
    if (isBroken())
        loadAssetImage(QString::fromUtf16(kBrokenPicture), true, this, [this](const QPixmap &picture) {
            m_broken = picture;
            update();
        });
}

QRectF DrawnBinderTile::designRect() const
{
    // The smaller ratio keeps the design square and whole. A 300 x 240 tile gives min(1.5, 1.2) =
    // 1.2, so a 240 x 240 square placed at (30, 0).
    const double scale = std::min(width() / 200.0, height() / 200.0);
    const QSizeF size(200 * scale, 200 * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void DrawnBinderTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF design = designRect();
    // A tile without width or height has nothing to draw, and the painter would be scaled by zero
    // below.
    if (design.isEmpty())
        return;
    const qint64 code = m_binder.binder().color;
    if (isBroken()) {
        painter.drawPixmap(design.toRect(), m_broken.isNull() ? binderStandInPicture(code, true, QSize(200, 200), 1) : m_broken);
        return;
    }
    // The fixed design drawn once at its own 200 x 200 and scaled down into the tile, ring
    // and corners with it; the label in the design's units, scaled the same way.
    painter.drawImage(design, drawnBinderImage(swatchForColorCode(int(code)), QSize(200, 200), true, 1));
    // From here on the painter works in design units, so the sizes below are written for 200 x
    // 200. The binder itself is drawn before this, because its target rectangle is in the tile's
    // own coordinates.
    painter.translate(design.topLeft());
    painter.scale(design.width() / 200.0, design.height() / 200.0);
    const QRectF box(0, 0, 200, 200);
    BinderLabelStyle style;
    style.size = 200 * 0.21;
    style.inset = 200 * 0.10;
    style.topGap = 200 * 0.20;
    style.noFiltersGap = 200 * 0.025;
    style.bottomGap = 200 * 0.31;
    style.text = QColor(Qt::black);
    style.count = style.text;
    // Its gaps keep the column on the ruled area (40 to 138 of the 150 high label).
    paintBinderLabel(painter, box, binderLabelTexts(m_binder, m_summary, false), style);
    // Painted under the same scaling, so the tick grows with the design: its 35 units become 42 in
    // a 240 wide square.
    if (m_binder.binder().selectedForShelf)
        paintTick(painter, box);
}

} // namespace dv
