/*
 * Shows one wardrobe of the wall in two looks, one put together from pictures and one painted with
 * fills and a path. Both looks stand on a press area that tells a tap from a long press, and both
 * split their height into a sign above and a body below. The binders are tiles in a child grid,
 * which is deleted and made anew at each resize of the frame. Pictures arrive through callbacks
 * that store them and ask for a repaint, so painting has to manage without them. In the drawn look
 * a tile's own tap leads to the file list of its binder.
 */
#include "binders/WardrobeFrame.h"

#include "binders/BinderSlots.h"
#include "binders/ShelfSignColor.h"
#include "binders/WardrobeLook.h"
#include "binders/WardrobeTiles.h"
#include "common/assets/AssetImage.h"
#include "common/assets/AssetPictures.h"
#include "common/clock/KitTimer.h"
#include "common/controls/ResizeChildren.h"
#include "common/desktop/AppGlobals.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "shell/SessionManager.h"
#include "common/routing/DependencyScope.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include <boost/json/object.hpp>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// ---- the press

WardrobePressArea::WardrobePressArea(std::function<void()> onTap, std::function<void()> onLongPress, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress)), m_timer(new KitTimer(this))
{
    setCursor(Qt::PointingHandCursor);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kLongPressMs);
    connect(m_timer, &KitTimer::timeout, this, [this] {
        // Set before the callback runs, so that the release ending this hold is not taken for a
        // tap as well.
        m_longPressed = true;
        if (m_onLongPress)
            m_onLongPress();
    });
}

// The base handler is left out on purpose of the press: QWidget's own would ignore the event and
// pass it on to the parent.
void WardrobePressArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_longPressed = false;
        m_timer->start();
    }
}

void WardrobePressArea::mouseReleaseEvent(QMouseEvent *event)
{
    // A right click does the work of a long press at once, on release. It returns straight after,
    // as the callback may delete this area.
    if (event->button() == Qt::RightButton) {
        if (m_onLongPress)
            m_onLongPress();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A release before kLongPressMs has passed cancels the long press here; later than that, the
    // timer has already fired and m_longPressed is set.
    m_timer->stop();
    // The widget that took the press also gets the release when the pointer has been dragged off
    // it, so a tap counts only if it ends inside.
    const bool inside = rect().contains(event->position().toPoint());
    // Copied to a local so the member can be reset before the callback, after which no member may
    // be touched.
    const bool longPressed = m_longPressed;
    m_longPressed = false;
    // The callbacks may rebuild the wall, and so delete this area: nothing after them.
    if (!longPressed && inside && m_onTap)
        m_onTap();
}

// ---- both looks

WardrobeFrameBase::WardrobeFrameBase(ShelfViewModel shelf, std::function<void()> onTap,
                                     std::function<void()> onLongPress, bool tallBinders, double signParts,
                                     QWidget *parent)
    : WardrobePressArea(std::move(onTap), std::move(onLongPress), parent), m_shelf(std::move(shelf)),
      m_tall(tallBinders), m_signParts(signParts)
{
}

// The sign is one part of m_signParts: at 6 parts a frame 600 high has a sign of 100, at 13 parts
// a frame 650 high has one of 50.
QRectF WardrobeFrameBase::signRect() const { return QRectF(0, 0, width(), height() / m_signParts); }

// The remaining parts, starting where the sign ends: 600 high at 6 parts gives a body from 100
// down, 500 high.
QRectF WardrobeFrameBase::bodyRect() const
{
    return QRectF(0, height() / m_signParts, width(), height() * (m_signParts - 1) / m_signParts);
}

// ---- the title

QStringList wardrobeTitleLines(const QString &title, double frameWidth, double lineWidth)
{
    // The same size rule as in paintWardrobeTitle, 13 for a frame 200 wide. The two must stay
    // equal, or lines measured here would not fit when drawn there.
    const QFont font = appFont(std::max(1.0, 0.065 * frameWidth), true);
    const QFontMetricsF metrics(font);
    QTextLayout layout(title, font);
    QTextOption option(Qt::AlignHCenter);
    // Set outright, so that a title beginning with Latin letters is still laid out from right to
    // left.
    option.setTextDirection(Qt::RightToLeft);
    // A single word wider than the line is broken inside rather than running over the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        // A title that fits on the first line leaves nothing for a second, and the list then has
        // one entry.
        if (!line.isValid())
            break;
        // The width decides how many characters the line takes, so it must be set before
        // textLength is read and before the next line is created.
        line.setLineWidth(lineWidth);
        // The second line takes the rest, cut with an ellipsis.
        lines << (i == 1 ? metrics.elidedText(title.mid(line.textStart()).simplified(), Qt::ElideRight, lineWidth)
                         : title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void paintWardrobeTitle(QPainter &painter, const QRectF &box, const QString &title, double frameWidth, bool centred)
{
    const QFont font = appFont(std::max(1.0, 0.065 * frameWidth), true);
    const double lineHeight = QFontMetricsF(font).height();
    const QStringList lines = wardrobeTitleLines(title, frameWidth, box.width());
    const double block = lineHeight * double(lines.size());
    // From the box's top, raised when two lines would leave the sign; or centred in it.
    double y = centred ? box.center().y() - block / 2 : std::min(box.top(), box.bottom() - block);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (const QString &line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), Qt::AlignCenter, line);
        y += lineHeight;
    }
    painter.restore();
}

// ---- the picture look

WardrobeBinderGrid::WardrobeBinderGrid(const ShelfViewModel &shelf, double width, bool tallBinders, QWidget *parent)
    : QWidget(parent), m_tall(tallBinders)
{
    setObjectName(u"wardrobeBinderGrid"_s);
    // This covers the tiles too, so a click on a binder reaches the frame and counts as a press on
    // the whole wardrobe.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    loadAssetImage(shelfBoardImageAsset(int(shelf.shelf.type.value_or(0))), true, this, [this](const QPixmap &pixmap) {
        m_board = pixmap;
        update();
    });
    // The width passed in is the frame's, not the grid's. A frame 400 wide makes tiles for cells
    // of 85 by 204, or 212.5 when tall; their geometry is set later from cellRect.
    const double cw = 0.85 * width / 4;
    const double ch = (m_tall ? 2.5 : 2.4) * cw;
    // Binders past kMostBinders get no tile.
    const std::size_t shown = std::min<std::size_t>(shelf.binders.size(), kMostBinders);
    for (std::size_t i = 0; i < shown; ++i)
        m_tiles.push_back(makeWallTile(shelf.binders[i], cw, ch, this));
}

double WardrobeBinderGrid::cellWidth() const { return width() / 4.0; }

double WardrobeBinderGrid::cellHeight() const { return cellWidth() * (m_tall ? 2.5 : 2.4); }

// Cells fill from the right, four to a row. In a grid 400 wide with cells 100 by 240, index 5 is
// row 1, column 1, and so starts at x 200, y 240.
QRectF WardrobeBinderGrid::cellRect(int index) const
{
    const double cw = cellWidth();
    const double ch = cellHeight();
    const int row = index / 4;
    const int column = index % 4;
    return QRectF(width() - (column + 1) * cw, row * ch, cw, ch);
}

void WardrobeBinderGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setGeometry(cellRect(int(i)).toRect());
}

void WardrobeBinderGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The rounding is a tenth of the width. The clip holds for the boards painted here, not for
    // the tiles, which paint themselves.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 0.1 * width(), 0.1 * width());
    painter.setClipPath(clip);
    if (m_board.isNull())
        return;
    // Boards use the same cells as the tiles, so each lies behind its binder, and they are drawn
    // whether or not a binder stands there.
    for (int i = 0; i < kBoards; ++i)
        painter.drawPixmap(cellRect(i), m_board, QRectF(m_board.rect()));
}

// Over the binders, taking no input: the door picture.
class WardrobeFrame::Door : public QWidget {
public:
    Door(qint64 type, QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        loadAssetImage(shelfDoorImageAsset(int(type)), false, this, [this](const QPixmap &pixmap) {
            m_door = pixmap;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Until the picture has come the door paints nothing and the binders stay in view.
        if (m_door.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(rect()), m_door, QRectF(m_door.rect()));
    }

private:
    QPixmap m_door;
};

// The 6 makes the sign a sixth of the height. Sign and body pictures are requested once here and
// outlive a resize, while grid and door are made in resizeEvent because they depend on the size.
WardrobeFrame::WardrobeFrame(ShelfViewModel shelf, std::function<void()> onTap, std::function<void()> onLongPress,
                             bool tallBinders, QWidget *parent)
    : WardrobeFrameBase(std::move(shelf), std::move(onTap), std::move(onLongPress), tallBinders, 6, parent)
{
    setObjectName(u"wardrobeFrame"_s);
    const qint64 type = m_shelf.shelf.type.value_or(0);
    loadAssetImage(shelfSignImageAsset(int(m_shelf.shelf.bannerColor.value_or(0))), false, this,
                   [this](const QPixmap &pixmap) {
                       m_sign = pixmap;
                       update();
                   });
    loadAssetImage(shelfImageName(int(type)), true, this, [this](const QPixmap &pixmap) {
        m_body = pixmap;
        update();
    });
}

void WardrobeFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double w = width();
    const double h = height();
    // The grid keeps the width it was made for; a new size makes it anew.
    delete m_grid;
    delete m_door;
    m_grid = new WardrobeBinderGrid(m_shelf, w, m_tall, this);
    const QRectF body = bodyRect();
    // Insets are shares of the whole frame, not of the body. At 400 by 600 the grid starts at x
    // 56, y 124 and is 288 wide and 437 high.
    m_grid->setGeometry(QRectF(0.14 * w, body.top() + 0.04 * h, w - 0.28 * w, body.height() - 0.04 * h - 0.065 * h)
                            .toRect());
    // A child made when its parent is already visible stays hidden until it is shown.
    showChildMadeInResize(m_grid);
    // Made after the grid, because later siblings stack on top: the other order would put the
    // binders in front of the door. Each new door requests its picture again.
    m_door = new Door(m_shelf.shelf.type.value_or(0), this);
    m_door->setGeometry(body.toRect());
    showChildMadeInResize(m_door);
}

void WardrobeFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double w = width();
    const QRectF sign = signRect();
    if (!m_sign.isNull())
        painter.drawPixmap(sign, m_sign, QRectF(m_sign.rect()));
    else
        painter.fillRect(sign, shelfSignColor(m_shelf.shelf.bannerColor.value_or(0)));
    // The title gets the middle 60% of the width and the lowest 35% of the sign.
    paintWardrobeTitle(painter, QRectF(0.2 * w, sign.height() * 0.65, w - 0.4 * w, sign.height() * 0.35),
                       m_shelf.shelf.title.value_or(QString()), w, false);
    if (!m_body.isNull())
        painter.drawPixmap(bodyRect(), m_body, QRectF(m_body.rect()));
}

// ---- the drawn look

WardrobeBinderGridAlt::WardrobeBinderGridAlt(const ShelfViewModel &shelf, double width, bool tallBinders,
                                             QWidget *parent)
    : QWidget(parent), m_tall(tallBinders)
{
    // Mouse input stays on here, unlike in the picture grid, so that each tile can answer its own
    // tap.
    setObjectName(u"wardrobeBinderGridAlt"_s);
    const double cw = 0.85 * width / 3;
    const double ch = (m_tall ? 2.2 : 2.4) * cw;
    const std::size_t shown = std::min<std::size_t>(shelf.binders.size(), kMostBinders);
    for (std::size_t i = 0; i < shown; ++i) {
        // Kept in step with m_tiles: the index caught by the tile's callback is the one openBinder
        // looks up here.
        m_binders.push_back(shelf.binders[i]);
        QWidget *tile = makeDrawnWallTile(shelf.binders[i], cw, ch, this, [this, i] { openBinder(int(i)); });
        m_tiles.push_back(tile);
    }
}

QRectF WardrobeBinderGridAlt::cellRect(int index) const
{
    // Three columns 6 apart, rows 10 apart, each cell in the ratio of its binder.
    const double cw = (width() - 2 * 6) / 3.0;
    // A grid 312 wide has cells 100 wide and 240 high, or 220 when tall. At 240, index 4 is row 1,
    // column 1 and starts at x 106, y 250, filling from the right.
    const double ch = cw * (m_tall ? 2.2 : 2.4);
    const int row = index / 3;
    const int column = index % 3;
    return QRectF(width() - (column + 1) * cw - column * 6, row * (ch + 10), cw, ch);
}

void WardrobeBinderGridAlt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setGeometry(cellRect(int(i)).toRect());
}

void WardrobeBinderGridAlt::openBinder(int index)
{
    if (index < 0 || std::size_t(index) >= m_binders.size())
        return;
    const Dravonel &binder = m_binders[std::size_t(index)].binder();
    // A binder with colour 0 or less does not open; from 1 up, the number is also handed to the
    // tab below.
    if (binder.color < 1)
        return;
    // The arguments are built from the session's store, so without a session the tap does nothing.
    auto *session = DependencyScope::find<SessionManager>(this);
    if (!session)
        return;
    const FileListArgs args = binderFileListArgs(session->store(), binder);
    // Tab and pushed route get the same query, so the file list is opened with equal arguments
    // either way.
    const RouteArguments query = queryArguments(args.toJson());
    if (AppGlobals::multiWindowMode())
        openRouteInTab(this, args.pageTitle, u"file_list"_s, u"image"_s, QString::number(binder.color), query);
    else
        pushRoute(this, u"file_list"_s, query);
}

// With 13 parts the sign is a thin strip, a thirteenth of the height. No pictures are loaded for
// this frame itself.
WardrobeFrameAlt::WardrobeFrameAlt(ShelfViewModel shelf, std::function<void()> onTap, std::function<void()> onLongPress,
                                   bool tallBinders, QWidget *parent)
    : WardrobeFrameBase(std::move(shelf), std::move(onTap), std::move(onLongPress), tallBinders, 13, parent)
{
    setObjectName(u"wardrobeFrameAlt"_s);
}

QColor WardrobeFrameAlt::signColor() const
{
    QColor color = shelfSignColor(m_shelf.shelf.bannerColor.value_or(0));
    // 220 of 255 is about 86% opaque, so a little of what lies behind shows through the sign.
    color.setAlpha(220);
    return color;
}

QColor WardrobeFrameAlt::bodyColor() const { return shelfBodyColor(m_shelf.shelf.type.value_or(0)).resolve(); }

void WardrobeFrameAlt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double w = width();
    const double h = height();
    delete m_grid;
    m_grid = new WardrobeBinderGridAlt(m_shelf, w, m_tall, this);
    const QRectF body = bodyRect();
    // At 300 by 650 the grid starts at x 15, y 76 and is 270 wide and 548 high.
    m_grid->setGeometry(
        QRectF(0.05 * w, body.top() + 0.04 * h, w - 0.1 * w, body.height() - 0.08 * h).toRect());
    showChildMadeInResize(m_grid);
}

void WardrobeFrameAlt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const QRectF sign = signRect();
    painter.fillRect(sign, signColor());
    paintWardrobeTitle(painter, QRectF(0.2 * w, sign.top(), w - 0.4 * w, sign.height()),
                       m_shelf.shelf.title.value_or(QString()), w, true);
    // The bottom corners rounded by 8.
    const QRectF body = bodyRect();
    QPainterPath shape;
    shape.moveTo(body.topLeft());
    shape.lineTo(body.topRight());
    shape.lineTo(body.right(), body.bottom() - 8);
    // The corner itself is the control point, so the edge bends from 8 above it to 8 beside it.
    shape.quadTo(body.bottomRight(), QPointF(body.right() - 8, body.bottom()));
    shape.lineTo(body.left() + 8, body.bottom());
    shape.quadTo(body.bottomLeft(), QPointF(body.left(), body.bottom() - 8));
    shape.closeSubpath();
    painter.fillPath(shape, bodyColor());
}

} // namespace dv
