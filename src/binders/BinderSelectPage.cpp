/*
 * Runs the screen on which the user picks the binders that stand in one wardrobe. Tab changes,
 * search text, tile taps and the save button become events for the BinderMoveBloc, and its changed
 * signal leads back to draw(), which closes the screen or hands the shown binders to the wall. The
 * wall rebuilds its tiles from that list and lays them out right to left on a scrolling canvas.
 * Tiles are known by their place in the shown list, so an index has meaning only together with the
 * list it came from.
 */
#include "binders/BinderSelectPage.h"

#include "binders/BinderSlots.h"
#include "binders/BinderTile.h"
#include "services/wardrobes/BinderTexts.h"
#include "binders/WardrobeTiles.h"
#include "common/assets/AssetImage.h"
#include "common/clock/KitTimer.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/SegmentedTabBar.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/icons/AppIcon.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/TabActions.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// ---- SelectWallTile

SelectWallTile::SelectWallTile(LocalStore &hub, const BinderViewModel &binder, QWidget *parent)
    : QWidget(parent), m_binder(binder), m_tile(new BinderTile(hub, binder, false, this))
{
    setObjectName(u"selectWallTile"_s);
    setCursor(Qt::PointingHandCursor);
    // The tile leaves its own copy of the binder as it is: a tap only sends the signal upwards,
    // and a changed tick arrives with the new tile that setBinders() builds.
    connect(m_tile, &BinderTile::tapped, this, [this] {
        if (!m_binder.binder().isBroken)
            Q_EMIT toggled();
    });
    connect(m_tile, &BinderTile::longPressed, this, &SelectWallTile::removeAsked);
}

void SelectWallTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the inner tile, so it has to follow each resize by hand.
    m_tile->setGeometry(rect());
}

// ---- BinderSelectWall

class BinderSelectWall::Canvas : public QWidget {
public:
    Canvas() : QWidget(nullptr)
    {
        // Both pictures arrive through callbacks, each asking for a repaint. Until then
        // paintEvent() fills the wall with a plain colour and leaves out the boards.
        loadAssetImage(u"general/img_wall_brick"_s, true, this, [this](const QPixmap &pixmap) {
            m_brick = pixmap;
            update();
        });
        loadAssetImage(u"shelf/img_shelf_01"_s, true, this, [this](const QPixmap &pixmap) {
            m_board = pixmap;
            update();
        });
    }
    // place() sets these four together. Starting with one column keeps the divisions in cellRect()
    // valid before the first layout.
    int columns = 1;
    double cellWidth = 100;
    double rowHeight = 220;
    int cells = 0;

    // Cells are counted from the right edge, row by row. With a width of 400, 4 columns of 100 and
    // rows of 220, index 5 is row 1, column 1, and its left edge is 400 - 2 * 100 = 200, its top
    // 220. The result depends on the canvas width, so the canvas must be sized first.
    QRectF cellRect(int index) const
    {
        const int row = index / columns;
        const int column = index % columns;
        return QRectF(width() - (column + 1) * cellWidth, row * rowHeight, cellWidth, rowHeight);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_brick.isNull())
            painter.drawTiledPixmap(rect(), m_brick);
        else
            painter.fillRect(rect(), QColor(0x8D, 0x6E, 0x63));
        if (m_board.isNull())
            return;
        for (int i = 0; i < cells; ++i) {
            const QRectF cell = cellRect(i);
            // Only boards that touch the exposed area are drawn, which keeps scrolling cheap on a
            // long wall.
            if (cell.intersects(QRectF(event->rect())))
                painter.drawPixmap(cell, m_board, QRectF(m_board.rect()));
        }
    }

private:
    QPixmap m_brick;
    QPixmap m_board;
};

BinderSelectWall::BinderSelectWall(LocalStore &hub, QWidget *parent)
    : QWidget(parent), m_hub(hub), m_scroll(new QScrollArea(this)), m_canvas(new Canvas)
{
    setObjectName(u"binderSelectWall"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // place() alone decides the size of the canvas; the scroll area must not stretch it to the
    // viewport.
    m_scroll->setWidgetResizable(false);
    // The canvas was made without a parent; from here the scroll area owns it.
    m_scroll->setWidget(m_canvas);
}

int BinderSelectWall::columns() const { return m_canvas->columns; }

int BinderSelectWall::cellCount() const { return m_canvas->cells; }

void BinderSelectWall::setBinders(const std::vector<BinderViewModel> &binders)
{
    m_binders = binders;
    for (SelectWallTile *tile : m_tiles)
        delete tile;
    m_tiles.clear();
    for (std::size_t i = 0; i < m_binders.size(); ++i) {
        auto *tile = new SelectWallTile(m_hub, m_binders[i], m_canvas);
        // The captured index is the tile's place in this very list. It stays right because tiles
        // and list are replaced together.
        const int index = int(i);
        connect(tile, &SelectWallTile::toggled, this, [this, index] { Q_EMIT toggled(index); });
        connect(tile, &SelectWallTile::removeAsked, this, [this, index] { Q_EMIT removeAsked(index); });
        m_tiles.push_back(tile);
    }
    place();
}

void BinderSelectWall::setBottomBar(QWidget *bar)
{
    m_bottom = bar;
    // The bar becomes a child of the wall, not of the canvas, so it stays put while the binders
    // scroll. Changing the parent hides a widget, which is why place() shows it again. The bar
    // must not be null.
    bar->setParent(this);
    place();
}

void BinderSelectWall::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    place();
}

void BinderSelectWall::place()
{
    // Before the first layout the width can be 0; at least 1 keeps the cell size above zero.
    const double w = std::max(1, width());
    const int c = selectWallColumns(w);
    const double cw = w / c;
    const double rh = 2.2 * cw;
    // The slot count also depends on the wall's height, so a change of height alone calls for a
    // new layout too.
    const int n = selectWallSlotCount(c, height(), rh, int(m_binders.size()));
    m_canvas->columns = c;
    m_canvas->cellWidth = cw;
    m_canvas->rowHeight = rh;
    m_canvas->cells = n;
    // Rounds up to whole rows: 10 cells in 4 columns give (10 + 3) / 4 = 3 rows.
    const int rows = (n + c - 1) / c;
    // This has to come before the tiles are placed, because cellRect() measures from the canvas
    // width.
    m_canvas->setFixedSize(int(w), int(std::ceil(rows * rh)));
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->setGeometry(m_canvas->cellRect(int(i)).toRect());
        // Children added to a parent that is already visible stay hidden until they are shown.
        m_tiles[i]->show();
    }
    m_canvas->update();
    if (m_bottom) {
        // Above 700 the bar stays 700 wide and centred: a width of 1000 gives an inset of 150. At
        // 710 the side is only 5, so the minimum of 10 applies and the bar is 690 wide.
        const int side = width() > 700 ? (width() - 700) / 2 : 0;
        const int inset = std::max(side, 10);
        m_bottom->setGeometry(inset, height() - 15 - 50, width() - 2 * inset, 50);
        m_bottom->raise();
        m_bottom->show();
    }
}

// ---- BinderSelectPage

BinderSelectPage::BinderSelectPage(SessionManager &session, const QString &shelfId, BinderSelectActions actions,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"binderSelectPage"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The places of the labels are the tab numbers sent to the bloc, in the same order that
    // selectableBinderIndexes() uses.
    m_tabs = new SegmentedTabBar({.labels = {u"ملکی"_s, u"متقاضی"_s, u"بایگانی"_s, u"شخصی"_s},
                                  .selectedIndex = 0,
                                  .width = 700,
                                  .margin = QMargins(10, 10, 10, 5)},
                                 body);
    column->addWidget(m_tabs);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 5, 10, 10);
    m_search = new AppSearchField({.hint = u"جستجو"_s}, body);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    m_wall = new BinderSelectWall(session.store(), body);
    // The stretch gives the wall all the height that the tabs and the search row leave.
    column->addWidget(m_wall, 1);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"wardrobe"_s);
    frame.body = body;
    auto *scaffold = new PageScaffold({.key = u"dravonel_select"_s, .body = new PageFrame(std::move(frame))}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    fillBackground(this, PaletteSlot::background);

    // Over the wall, 15 above its bottom.
    m_save = new AppButton({.height = 50, .label = kSaveLabel.toString(), .radii = CornerRadii::all(25)});
    m_save->setObjectName(u"binderSelectSave"_s);
    m_wall->setBottomBar(m_save);

    m_bloc = new BinderMoveBloc(session, std::move(actions), this);
    connect(m_tabs, &SegmentedTabBar::changed, this, [this](int index) { m_bloc->add(SelectBinderTab{index}); });
    connect(m_search, &AppSearchField::changed, this, [this](const QString &text) { m_bloc->add(BinderSearchChanged{text}); });
    connect(m_wall, &BinderSelectWall::toggled, this, [this](int index) { m_bloc->add(ToggleSelectableBinder{index}); });
    connect(m_wall, &BinderSelectWall::removeAsked, this, &BinderSelectPage::confirmRemove);
    connect(m_save, &TapArea::tapped, this, [this] { m_bloc->add(SaveShelfBinders{}); });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    // Loading starts last, so that even a state change that comes at once finds the widgets built
    // and draw() connected.
    m_bloc->add(LoadBinderSelection{shelfId});
}

void BinderSelectPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // As wide as the window.
    SegmentedTabBar::Options options = m_tabs->options();
    // The 20 are the tab bar's left and right margins of 10 each. The other options are copied
    // from the bar, so the selected tab survives a resize.
    options.width = std::max(100, width() - 20);
    m_tabs->setOptions(options);
}

void BinderSelectPage::draw(const BinderSelectState &state)
{
    // A closing screen is not drawn again, hence the early return.
    if (state.status == DravonelSelectStatus::close) {
        closeScreen(this);
        return;
    }
    // The options are set again only when the tab differs, so typing in the search field leaves
    // the tab bar alone.
    if (m_tabs->selectedIndex() != state.tab) {
        SegmentedTabBar::Options options = m_tabs->options();
        options.selectedIndex = state.tab;
        m_tabs->setOptions(options);
    }
    m_wall->setBinders(state.shownBinders);
}

void BinderSelectPage::confirmRemove(int shownIndex)
{
    const auto &shown = m_bloc->state().shownBinders;
    if (shownIndex < 0 || std::size_t(shownIndex) >= shown.size())
        return;
    const Dravonel &binder = shown[std::size_t(shownIndex)].binder();
    // The wall reports a long press on plain binders too; those end here without a question.
    if (!binderHasFilters(binder))
        return;
    MessageSheet sheet = MessageSheet::confirmation(
        u"بعد از حذف دراونل ،قادر به برگرداندن آن نخواهید بود!"_s,
        [bloc = QPointer<BinderMoveBloc>(m_bloc), serverId = binder.serverId.value_or(QString())] {
            if (bloc)
                bloc->add(DeleteSelectableBinder{serverId});
        },
        AppGlobals::assetsDirectory() + u"/lottie/anim_delete_from_shelf.json"_s);
    MessageSheetRoute::present(std::move(sheet), this);
}

QWidget *buildBinderSelectPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session in scope the route still gets a widget, an empty one.
    if (!session)
        return new QWidget(parent);
    return new BinderSelectPage(*session, routeText(request.value), BinderSelectActions::ofShell(), parent);
}

} // namespace dv
