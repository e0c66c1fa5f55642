#include "WardrobeWall.h"

#include "common/assets/AssetImage.h"
#include "common/assets/AssetPictures.h"
#include "common/controls/Buttons.h"
#include "common/controls/QuickActionBar.h"
#include "common/desktop/AppGlobals.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "services/files/QuickActions.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <cmath>

using namespace Qt::StringLiterals;

namespace dv {

int wardrobeWallColumns(double width, int listSize)
{
    int most = 10;
    double narrowest = 100;
    if (listSize == 1) {
        most = 8;
        narrowest = 120;
    } else if (listSize == 2) {
        most = 6;
        narrowest = 150;
    }
    if (width / most >= narrowest)
        return most;
    return std::max(1, int(std::floor(width / narrowest)));
}

int wardrobeWallSlots(int columns, double height, double slotHeight, int binderCount)
{
    columns = std::max(1, columns);
    const int visible = (int(std::floor(height / slotHeight)) + 1) * columns;
    if (binderCount < visible)
        return visible;
    return (binderCount + columns - 1) / columns * columns;
}

QString wardrobeBackgroundAsset(qint64 wardrobeType)
{
    int picture = 1;
    switch (wardrobeType) {
    case 1: picture = 2; break;
    case 2: case 13: picture = 3; break;
    case 3: case 10: case 12: picture = 7; break;
    case 4: case 7: picture = 5; break;
    case 5: case 8: picture = 6; break;
    case 6: case 9: picture = 4; break;
    default: picture = 1; break;
    }
    return u"shelves_back/img_back0"_s + QString::number(picture);
}

WallGrid wardrobeWallGrid(QSizeF size, int listSize, int binderCount)
{
    WallGrid g;
    const double w = std::max(100.0, size.width());
    g.columns = wardrobeWallColumns(w, listSize);
    g.slotWidth = w / g.columns;
    g.slotHeight = 2.2 * g.slotWidth;
    g.slots = wardrobeWallSlots(g.columns, size.height(), g.slotHeight, binderCount);
    return g;
}

void paintWardrobeCompartment(QPainter &painter, const QRectF &slot, double boardHeight)
{
    const QColor wood = isDarkMode() ? QColor(0x4E, 0x34, 0x2E) : QColor(0x8D, 0x6E, 0x63);
    painter.setPen(QPen(wood.darker(130), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(slot.adjusted(1, 1, -1, -1));
    painter.fillRect(QRectF(slot.left(), slot.bottom() - boardHeight, slot.width(), boardHeight), wood);
}

AppButton *makeWardrobeConfirmButton(QWidget *owner)
{
    return new AppButton({.height = 45, .label = u"تایید"_s, .radii = CornerRadii::all(22.5)}, owner);
}

QuickActionBar *makeWardrobeQuickBar(QWidget *owner, std::function<std::optional<AccessRights>()> rights)
{
    if (AppGlobals::multiWindowMode())
        return nullptr;
    auto *bar = new QuickActionBar({{u"ملک"_s, AppIcon::mdi(u"notePlus"_s)},
                                    {u"متقاضی"_s, AppIcon::mdi(u"accountPlus"_s)},
                                    {u"جستجو"_s, AppIcon::mdi(u"magnify"_s)},
                                    {u"نقشه"_s, AppIcon::mdi(u"map"_s)}},
                                   owner);
    QObject::connect(bar, &QuickActionBar::actionTriggered, owner, [owner, rights = std::move(rights)](int index) {
        switch (index) {
        case 0: case 1: openNewFileForm(owner, rights(), index, false); break;
        case 2: showFileCodeSearchDialog(owner); break;
        case 3: openMapPage(owner, false); break;
        default: break;
        }
    });
    QObject::connect(bar, &QuickActionBar::submitted, owner,
                     [owner](const QString &text) { openQuickSearchResults(owner, text, false); });
    return bar;
}

void placeWardrobeControls(QSize area, int layerWidth, QWidget *confirm, QuickActionBar *quickBar)
{
    if (confirm) {
        const int side = layerWidth > 700 ? (layerWidth - 700) / 2 : 40;
        confirm->setGeometry(side, area.height() - 15 - 45, layerWidth - 2 * side, 45);
        confirm->raise();
    }
    if (quickBar) {
        const QSize hint = quickBar->sizeHint();
        const int w = std::min(area.width() - 20, hint.width());
        quickBar->setGeometry(area.width() - 10 - w, area.height() - 10 - hint.height(), w, hint.height());
        quickBar->raise();
    }
}

QRectF WallGrid::slotRect(int index) const
{
    const int row = index / columns;
    const int column = index % columns;
    return QRectF(column * slotWidth, row * slotHeight, slotWidth, slotHeight);
}

int WallGrid::slotAt(QPointF point) const
{
    if (point.x() < 0 || point.y() < 0 || slotWidth <= 0 || slotHeight <= 0)
        return -1;
    const int column = int(point.x() / slotWidth);
    const int row = int(point.y() / slotHeight);
    if (column >= columns)
        return -1;
    const int index = row * columns + column;
    return index < slots ? index : -1;
}

namespace {

// A picture of the asset folder, read once and again on a change of appearance.
class AssetPicture {
public:
    void load(const QString &name, QWidget *owner)
    {
        m_name = name;
        m_dark = isDarkMode();
        loadAssetImage(name, true, owner, [this, owner](const QPixmap &pixmap) {
            m_pixmap = pixmap;
            owner->update();
        });
    }
    const QPixmap &get(QWidget *owner)
    {
        if (m_dark != isDarkMode() && !m_name.isEmpty())
            load(m_name, owner);
        return m_pixmap;
    }

private:
    QString m_name;
    QPixmap m_pixmap;
    bool m_dark = false;
};

// The slots are drawn from the start side: cell i of a row stands i cells from the right.
QRectF visualSlot(const WallGrid &grid, int index, double width)
{
    QRectF rect = grid.slotRect(index);
    rect.moveLeft(width - rect.right());
    return rect;
}

int visualSlotAt(const WallGrid &grid, QPointF point, double width)
{
    return grid.slotAt(QPointF(width - point.x(), point.y()));
}

void paintBinder(QPainter &painter, const QRectF &slot, const QPixmap &look, const QString &title)
{
    const QRectF body = slot.adjusted(slot.width() * 0.18, slot.height() * 0.08, -slot.width() * 0.18, -12);
    if (!look.isNull())
        painter.drawPixmap(body.toRect(), look);
    else
        painter.fillRect(body, QColor(0x78, 0x90, 0x9C));
    if (title.isEmpty())
        return;
    // The title reads down the spine.
    painter.save();
    painter.translate(body.center());
    painter.rotate(90);
    painter.setPen(Qt::white);
    painter.setFont(appFont(14));
    const QRectF spine(-body.height() / 2 + 8, -body.width() / 2, body.height() - 16, body.width());
    painter.drawText(spine, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(title, Qt::ElideRight, int(spine.width())));
    painter.restore();
}

// One layer of a wall: it draws over the whole canvas and passes taps through unless it
// answers them.
class Layer : public QWidget {
public:
    Layer(const QString &name, std::function<void(QPainter &, Layer &)> paint, QWidget *parent)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setObjectName(name);
    }
    std::function<void(QMouseEvent *)> pressed;
    std::function<void(QMouseEvent *)> released;
    std::function<void(QMouseEvent *)> moved;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_paint(painter, *this);
    }
    void mousePressEvent(QMouseEvent *event) override { pressed ? pressed(event) : event->ignore(); }
    void mouseReleaseEvent(QMouseEvent *event) override { released ? released(event) : event->ignore(); }
    void mouseMoveEvent(QMouseEvent *event) override { moved ? moved(event) : event->ignore(); }

private:
    std::function<void(QPainter &, Layer &)> m_paint;
};

QScrollArea *wallScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    return scroll;
}

} // namespace

// The scrolled content of the picker: its layers stacked over one height.
class BinderColorPicker::Canvas : public QWidget {
public:
    explicit Canvas(QWidget *parent) : QWidget(parent) {}
    std::vector<QWidget *> layers;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        for (QWidget *layer : layers)
            layer->setGeometry(rect());
    }
};

BinderColorPicker::BinderColorPicker(std::function<void(int)> picked, QWidget *parent)
    : QWidget(parent), m_picked(std::move(picked)), m_scroll(wallScrollArea(this)), m_canvas(new Canvas(m_scroll))
{
    setLayoutDirection(Qt::RightToLeft);
    m_scroll->setWidget(m_canvas);
    auto brick = std::make_shared<AssetPicture>();
    auto looks = std::make_shared<std::vector<AssetPicture>>(kLookCount);
    auto *back = new Layer(u"background"_s, [brick](QPainter &painter, Layer &layer) {
        const QPixmap &tile = brick->get(&layer);
        if (tile.isNull())
            painter.fillRect(layer.rect(), QColor(0xA1, 0x4A, 0x3A));
        else
            painter.drawTiledPixmap(layer.rect(), tile);
    }, m_canvas);
    brick->load(u"general/img_wall_brick"_s, back);
    // The boards: one shelf picture per cell, drawn compartments until it has loaded.
    auto board = std::make_shared<AssetPicture>();
    auto *slotsLayer = new Layer(u"ShelfSlotsLayer"_s, [this, board](QPainter &painter, Layer &layer) {
        const WallGrid g = grid();
        const QPixmap &picture = board->get(&layer);
        for (int i = 0; i < g.slots; ++i) {
            const QRectF slot = visualSlot(g, i, layer.width());
            if (picture.isNull())
                paintWardrobeCompartment(painter, slot, 10);
            else
                painter.drawPixmap(slot.toRect(), picture);
        }
    }, m_canvas);
    board->load(u"shelf/img_shelf_01"_s, slotsLayer);
    auto *numbers = new Layer(u"ShelfSlotNumbersLayer"_s, [this, looks](QPainter &painter, Layer &layer) {
        const WallGrid g = grid();
        for (int look = 1; look <= kLookCount; ++look) {
            AssetPicture &picture = (*looks)[size_t(look - 1)];
            if (picture.get(&layer).isNull())
                picture.load(u"dravonel/img_dravonel_"_s + QString::number(look).rightJustified(2, u'0'), &layer);
            const QRectF slot = visualSlot(g, look - 1, layer.width());
            paintBinder(painter, slot, picture.get(&layer), QString());
            painter.setPen(Qt::white);
            painter.setFont(appFont(16, true));
            painter.drawText(slot.adjusted(0, 0, 0, -slot.height() * 0.6), Qt::AlignCenter, QString::number(look));
        }
    }, m_canvas);
    numbers->released = [this](QMouseEvent *event) {
        if (const auto look = lookAt(event->position()); look && m_picked)
            m_picked(*look);
    };
    numbers->pressed = [](QMouseEvent *) {};
    m_canvas->layers = {back, slotsLayer, numbers};
}

int BinderColorPicker::columnsFor(double width)
{
    return width >= 1200 ? 12 : std::max(1, int(std::floor(width / 100)));
}

int BinderColorPicker::cellsFor(int columns)
{
    return (kLookCount + columns - 1) / columns * columns;
}

WallGrid BinderColorPicker::grid() const
{
    WallGrid g;
    const double w = std::max(width(), 100);
    g.columns = columnsFor(w);
    g.slotWidth = w / g.columns;
    g.slotHeight = 2.2 * g.slotWidth;
    g.slots = cellsFor(g.columns);
    return g;
}

std::optional<int> BinderColorPicker::lookAt(QPointF point) const
{
    const int index = visualSlotAt(grid(), point, width());
    if (index < 0 || index >= kLookCount)
        return std::nullopt;
    return index + 1;
}

void BinderColorPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const WallGrid g = grid();
    m_scroll->setGeometry(rect());
    m_canvas->resize(width(), int(std::ceil(g.slots / g.columns * g.slotHeight)));
}

} // namespace dv
