/*
 * Shows the inside of one wardrobe as three stacked scroll areas (wall, boards, binders) under a
 * header with two buttons. State travels one way: the bloc's changed signal runs draw(), which
 * hands the state to the body or brings in the colour picker, while taps and drags only add events
 * to the bloc and become visible with its next state. In the body, setState() picks the pictures,
 * rebuild() remakes the binder widgets and place() gives all layers their geometry. Painting,
 * placing and rebuilding each ask grid() afresh, so boards and binders agree as long as size and
 * state are the same.
 */
#include "binders/BindersScreen.h"

#include "binders/BinderLabel.h"
#include "binders/BinderOnShelf.h"
#include "binders/BindersBloc.h"
#include "binders/WardrobeWall.h"
#include "common/assets/AssetImage.h"
#include "common/controls/Buttons.h"
#include "common/controls/QuickActionBar.h"
#include "common/controls/ReorderableGrid.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/icons/AppIcon.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/RouteHelpers.h"
#include "common/routing/UiRefreshNotifier.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "services/files/QuickActions.h"
#include "repositories/AccessRights.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace dv {

bool runBinderCommand(QWidget *context, const QString &text, const std::optional<AccessRights> &rights)
{
    // Absent rights count as no right to the phone book, so the command is read without it until
    // the first load.
    const BinderCommand command = binderCommandOf(text, rights && rights->canOpenPhoneBook());
    switch (command.kind) {
    case BinderCommandKind::openByCode: openFileByCode(context, command.code); return true;
    case BinderCommandKind::newFile: openNewFileForm(context, rights, 0, false); return true;
    case BinderCommandKind::newRequest: openNewFileForm(context, rights, 1, false); return true;
    case BinderCommandKind::filter: pushRoute(context, u"filter"_s); return true;
    case BinderCommandKind::search: showFileCodeSearchDialog(context); return true;
    case BinderCommandKind::map: openMapPage(context, false); return true;
    case BinderCommandKind::phoneBook: pushRoute(context, u"contact_list"_s); return true;
    case BinderCommandKind::none: break;
    }
    return false;
}

namespace {

// The board picture of a wardrobe design: the back wall's numbering.
QString boardPicture(qint64 shelfType)
{
    // Takes the last two characters of the back wall's name, so a name ending in "07" gives
    // "shelf/img_shelf_07". The name must therefore end in its number, with no file extension
    // after it.
    const QString back = wardrobeBackgroundAsset(shelfType);
    return u"shelf/img_shelf_"_s + back.right(2);
}

QScrollArea *layerScroll(QWidget *parent, bool leads)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The wheel still scrolls the leading layer; a bar would narrow it off its boards.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // place() sizes the content by hand. A resizable content would be fitted to the viewport
    // instead and leave nothing to scroll.
    scroll->setWidgetResizable(false);
    // Every layer lets the ones behind it show through.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Only the leading layer takes the mouse; clicks and wheel turns pass through the others,
    // which move by code alone.
    if (!leads)
        scroll->setAttribute(Qt::WA_TransparentForMouseEvents);
    return scroll;
}

// A canvas that paints itself with a function.
class Painted : public QWidget {
public:
    Painted(std::function<void(QPainter &, const QWidget &)> paint, QWidget *parent)
        : QWidget(parent), m_paint(std::move(paint))
    {
        // The canvases are scenery; the mouse passes through them as through their scroll areas.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_paint(painter, *this);
    }

private:
    std::function<void(QPainter &, const QWidget &)> m_paint;
};

} // namespace

// The scroll areas are made back to front, which is also their stacking order as siblings. The
// bloc is held by a guarded pointer, so the handlers here test it before adding an event.
BindersScreenBody::BindersScreenBody(LocalStore &hub, BindersBloc *bloc, QWidget *parent)
    : QWidget(parent), m_hub(hub), m_bloc(bloc), m_wallScroll(layerScroll(this, false)),
      m_boardScroll(layerScroll(this, false)), m_binderScroll(layerScroll(this, true))
{
    setObjectName(u"bindersScreenBody"_s);
    setLayoutDirection(Qt::RightToLeft);
    m_dark = isDarkMode();
    // The tile is null until its picture arrives, and a flat brown for the current theme fills the
    // wall meanwhile.
    m_wall = new Painted([this](QPainter &painter, const QWidget &canvas) {
        if (m_wallTile.isNull())
            painter.fillRect(canvas.rect(), isDarkMode() ? QColor(0x3E, 0x27, 0x23) : QColor(0xD7, 0xCC, 0xC8));
        else
            painter.drawTiledPixmap(canvas.rect(), m_wallTile);
    }, nullptr);
    m_wallScroll->setWidget(m_wall);
    m_wall->setAutoFillBackground(false);
    m_boards = new Painted([this](QPainter &painter, const QWidget &canvas) {
        // The grid is worked out again at each paint, so a changed size or list size needs only an
        // update() to move the boards.
        const WallGrid g = grid();
        for (int i = 0; i < g.slots; ++i) {
            // Slots fill row by row. With 3 columns, slot 4 is in row 1, column 1, and its left
            // edge lies two slot widths from the right side.
            const int row = i / g.columns;
            const int column = i % g.columns;
            // Slots stand from the right.
            const QRectF cell(canvas.width() - (column + 1) * g.slotWidth, row * g.slotHeight, g.slotWidth, g.slotHeight);
            if (m_boardTile.isNull())
                paintWardrobeCompartment(painter, cell, 8);
            else
                painter.drawPixmap(cell.toRect(), m_boardTile);
        }
    }, nullptr);
    m_boardScroll->setWidget(m_boards);
    // setWidget fills the widget's background: the layers behind would not show.
    m_boards->setAutoFillBackground(false);
    // The binders lead: the wall and the boards follow their offset.
    connect(m_binderScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_wallScroll->verticalScrollBar()->setValue(value);
        m_boardScroll->verticalScrollBar()->setValue(value);
    });
    // The rights are handed over as a function because m_state is still empty here; each call
    // reads those of the latest setState().
    m_quickBar = makeWardrobeQuickBar(this, [this] { return m_state.accessRights; });
}

WallGrid BindersScreenBody::grid() const
{
    // Uses the size of the whole body, which place() also gives to each scroll area, so the result
    // does not depend on the scroll offset.
    return wardrobeWallGrid(QSizeF(size()), int(m_state.listSize), int(m_state.binders.size()));
}

void BindersScreenBody::setState(const BindersState &state)
{
    // An empty picture name means that nothing was asked for yet, or that event() cleared it to
    // force new pictures for the same wardrobe type.
    const bool newLook = state.shelfType != m_state.shelfType || m_wallPicture.isEmpty();
    m_state = state;
    if (newLook || m_dark != isDarkMode()) {
        m_dark = isDarkMode();
        m_wallPicture = wardrobeBackgroundAsset(state.shelfType);
        m_boardPicture = boardPicture(state.shelfType);
        m_wallTile = m_boardTile = QPixmap();
        const QString wall = m_wallPicture;
        loadAssetImage(wall, true, this, [this, wall](const QPixmap &picture) {
            // An answer may come after a later setState() has asked for another picture. Comparing
            // the names drops it: if A was asked for and then B, a late A no longer equals
            // m_wallPicture.
            if (wall == m_wallPicture) {
                m_wallTile = picture;
                m_wall->update();
            }
        });
        const QString board = m_boardPicture;
        loadAssetImage(board, true, this, [this, board](const QPixmap &picture) {
            if (board == m_boardPicture) {
                m_boardTile = picture;
                m_boards->update();
            }
        });
    }
    rebuild();
}

void BindersScreenBody::rebuild()
{
    // setWidget() puts the scroll bar back to 0, so the offset is kept here and restored at the
    // end; otherwise each new state would throw the user back to the top.
    const int offset = m_binderScroll->verticalScrollBar()->value();
    const bool reorder = m_state.status == DravonelStatus::reorder;
    const bool isManager = m_state.accessRights && m_state.accessRights->isManager();
    std::vector<QWidget *> cells;
    // These pointers do not own the binders. They are cleared before the old layer, which holds
    // the widgets, is deleted below.
    m_binders.clear();
    for (int i = 0; i < int(m_state.binders.size()); ++i) {
        BinderOnShelfInputs inputs;
        inputs.binder = m_state.binders[size_t(i)];
        inputs.shelfId = m_state.shelfId;
        inputs.canGrantAccess = m_state.canGrantAccess;
        inputs.isManager = isManager;
        inputs.slotIndex = i;
        inputs.inReorderLayer = reorder;
        auto *binder = new BinderOnShelf(m_hub, m_bloc, std::move(inputs));
        m_binders.push_back(binder);
        cells.push_back(binder);
    }
    // Taking the widget out first keeps setWidget() from deleting it, so the old layer lives until
    // the new one is in place. m_reorder may point at this same widget and is reset with it.
    QWidget *old = m_binderScroll->takeWidget();
    m_reorder = nullptr;
    if (reorder) {
        const WallGrid g = grid();
        // The column count is fixed when the grid is made, which is why resizeEvent() rebuilds
        // when the width calls for another count.
        m_reorder = new ReorderableGrid({.columns = g.columns,
                                         .heightPerWidth = 2.2,
                                         .proxyScale = 1.1,
                                         .proxyGrowMs = 100,
                                         .makeRoomMs = 200,
                                         .scrollArea = m_binderScroll});
        m_reorder->setObjectName(u"reorderLayer"_s);
        m_reorder->setLayoutDirection(Qt::RightToLeft);
        m_reorder->setCells(cells);
        // The drag only reports its two places; the order in m_state changes when the bloc
        // publishes a new state.
        connect(m_reorder, &ReorderableGrid::moved, this, [this](int from, int to) {
            if (m_bloc)
                m_bloc->add(MoveBinder{from, to});
        });
        m_layer = m_reorder;
    } else {
        m_layer = new QWidget;
        m_layer->setObjectName(u"bindersLayer"_s);
        m_layer->setLayoutDirection(Qt::RightToLeft);
        for (QWidget *cell : cells)
            cell->setParent(m_layer);
    }
    m_binderScroll->setWidget(m_layer);
    m_layer->setAutoFillBackground(false);
    delete old;
    // The button belongs to the body, not to the layer, so it survives rebuilds within the reorder
    // mode and is made or deleted only when the mode changes.
    if (reorder && !m_confirm) {
        m_confirm = makeWardrobeConfirmButton(this);
        m_confirm->setObjectName(u"reorderConfirm"_s);
        connect(m_confirm, &TapArea::tapped, this, [this] {
            if (m_bloc)
                m_bloc->add(FinishBinderMode{});
        });
    } else if (!reorder && m_confirm) {
        delete m_confirm;
        m_confirm = nullptr;
    }
    place();
    // The bar clamps to its range, and the range comes from the height place() has just given the
    // layer. Set any earlier, the offset could be cut short.
    m_binderScroll->verticalScrollBar()->setValue(offset);
    // Once the new layer is laid out, the wall and the boards line up with it again.
    QTimer::singleShot(0, this, [self = QPointer<BindersScreenBody>(this)] {
        if (!self)
            return;
        QScrollBar *bar = self->m_binderScroll->verticalScrollBar();
        self->m_wallScroll->verticalScrollBar()->setValue(bar->value());
        self->m_boardScroll->verticalScrollBar()->setValue(bar->value());
    });
}

void BindersScreenBody::place()
{
    const WallGrid g = grid();
    const QRect area = rect();
    for (QScrollArea *scroll : {m_wallScroll, m_boardScroll, m_binderScroll})
        scroll->setGeometry(area);
    // The layers are as wide as the binder layer's viewport, so a scroll bar never shifts
    // the binders off their boards.
    const int width = std::max(100, area.width());
    // Rounded up so that the last row is not cut: 3 rows of 150.4 make 451.2 and give 452.
    const int height = int(std::ceil(g.rows() * g.slotHeight));
    // The wall covers the view even under a few rows. All three layers still scroll equally far:
    // content 900 high in a view of 600 gives each a range of 300, and content lower than the view
    // gives each 0.
    m_wall->resize(width, std::max(height, area.height()));
    m_boards->resize(width, height);
    if (m_layer) {
        m_layer->resize(width, height);
        // In the reorder mode the grid places its own cells, as they move during a drag.
        if (!m_reorder) {
            for (int i = 0; i < int(m_binders.size()); ++i) {
                const int row = i / g.columns;
                const int column = i % g.columns;
                // The edges are rounded, not the widths, so neighbours meet without a gap. At
                // width 1000 with 3 columns the edges fall on 1000, 667, 333 and 0, and the cells
                // are 333, 334 and 333 wide.
                const int left = int(std::lround(width - (column + 1) * g.slotWidth));
                const int right = int(std::lround(width - column * g.slotWidth));
                const int top = int(std::lround(row * g.slotHeight));
                const int bottom = int(std::lround((row + 1) * g.slotHeight));
                m_binders[size_t(i)]->setGeometry(left, top, right - left, bottom - top);
            }
        }
    }
    m_wallScroll->lower();
    // Raising this layer puts it above all its siblings, the confirm button and the quick bar
    // included, so the call that handles those two comes after it.
    m_binderScroll->raise();
    placeWardrobeControls(area.size(), width, m_confirm, m_quickBar);
    // A new list size can change the grid while the canvas keeps its size, and then no resize
    // would cause a repaint.
    m_boards->update();
}

// Stops at the first binder that answers false and passes that on, so one back action deals with
// one popover at most. willPop() returns this answer as its own.
bool BindersScreenBody::closePopoverOnBack()
{
    for (BinderOnShelf *binder : m_binders)
        if (!binder->closePopoverOnBack())
            return false;
    return true;
}

void BindersScreenBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column count follows the width: the reorder grid is made again for it.
    if (m_reorder && m_reorder->options().columns != grid().columns)
        rebuild();
    else
        place();
}

bool BindersScreenBody::event(QEvent *event)
{
    // Qt sends this when a child's size hint may have changed, so the quick bar is placed again
    // for its new size.
    if (event->type() == QEvent::LayoutRequest && m_quickBar)
        place();
    if (isThemeChange(event)) {
        // The type is unchanged here, so only the empty name makes setState() load the pictures
        // again.
        m_wallPicture.clear();
        setState(m_state);
    }
    return QWidget::event(event);
}

// ---- the page

BindersScreen::BindersScreen(SessionManager &session, qint64 shelfId, UiRefreshNotifier *refresh, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(u"bindersScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    // Must come before the frame and the body: title() reads the bloc's state and the body keeps a
    // pointer to it.
    m_bloc = new BindersBloc(session, shelfId, refresh, BindersActions::ofShell(), this);
    m_content = new QWidget;
    m_body = new BindersScreenBody(session.store(), m_bloc, m_content);

    PageFrame::Options frame;
    frame.header.title = title();
    frame.header.background = ThemeColor(QColor(Qt::white));
    frame.body = m_content;
    m_frame = new PageFrame(std::move(frame));
    PageScaffold::Options scaffold;
    scaffold.key = u"dravonel"_s;
    scaffold.body = m_frame;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(scaffold));

    PageHeaderBar *header = m_frame->headerBar();
    const auto headerButton = [header](const QString &icon) {
        return new AppIconButton({.radius = 22,
                                  .background = QColor(0, 0, 0, 0),
                                  .icon = AppIcon::mdi(icon),
                                  .iconSize = 22,
                                  .iconColor = QColor(0xFF, 0xFF, 0xFF)},
                                 header);
    };
    m_sizeButton = headerButton(u"dotsGrid"_s);
    m_sizeButton->setObjectName(u"binderSizeButton"_s);
    m_modeButton = headerButton(u"wardrobe"_s);
    m_modeButton->setObjectName(u"binderModeButton"_s);
    // The page does not size the header or the content itself, so it learns of their new sizes
    // through eventFilter().
    header->installEventFilter(this);
    m_content->installEventFilter(this);
    connect(m_sizeButton, &TapArea::tapped, this, [this] {
        const qint64 size = m_bloc->state().listSize;
        // The size runs 0, 1, 2 and back to 0; a stored value above 2 also returns to 0.
        m_bloc->add(ChangeBinderListSize{size >= 2 ? 0 : size + 1});
    });
    connect(m_modeButton, &TapArea::tapped, this, [this] {
        const DravonelStatus status = m_bloc->state().status;
        // In these two modes the button shows a check mark and ends the mode; otherwise it leaves
        // the page.
        if (status == DravonelStatus::color || status == DravonelStatus::reorder) {
            m_bloc->add(FinishBinderMode{});
            return;
        }
        if (PageNavigator *navigator = PageNavigator::of(this))
            navigator->goBack();
    });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    // The holder has loaded as it was made.
    draw(m_bloc->state());
}

QString BindersScreen::title() const
{
    const BindersState &state = m_bloc->state();
    switch (state.status) {
    case DravonelStatus::color: return u"انتخاب رنگ دراونل"_s;
    case DravonelStatus::reorder: return u"جابجایی دراونل ها"_s;
    default: return state.title;
    }
}

void BindersScreen::draw(const BindersState &state)
{
    PageHeaderBar *header = m_frame->headerBar();
    header->titleText()->setText(title());
    header->setBackground(ThemeColor(state.shelfColor));
    const bool mode = state.status == DravonelStatus::color || state.status == DravonelStatus::reorder;
    m_modeButton->setIcon(AppIcon::mdi(mode ? u"check"_s : u"wardrobe"_s));
    // While a colour is chosen the body is not given the states; it catches up with the latest one
    // when the mode ends.
    if (state.status == DravonelStatus::color) {
        if (!m_picker) {
            m_picker = new BinderColorPicker([bloc = QPointer<BindersBloc>(m_bloc)](int look) {
                if (bloc)
                    bloc->add(BinderColorChosen{look});
            }, m_content);
            m_picker->setObjectName(u"binderColorPicker"_s);
            m_picker->setGeometry(m_content->rect());
            showBody(m_picker);
        }
    } else {
        // The body takes the new state before it fades in, so the user never sees the old binders
        // return.
        m_body->setState(state);
        if (m_picker) {
            BinderColorPicker *picker = m_picker;
            m_picker = nullptr;
            showBody(m_body);
            // Deleted later because the choice of a colour may lead here from the picker's own
            // callback, with the picker still on the call stack.
            picker->deleteLater();
        }
    }
    m_drawnStatus = state.status;
    placeHeaderButtons();
    retitleTab(state);
}

void BindersScreen::showBody(QWidget *shown)
{
    // The body that comes in fades in over the one that goes.
    shown->setGeometry(m_content->rect());
    shown->show();
    shown->raise();
    auto *effect = new QGraphicsOpacityEffect(shown);
    // Starts at zero so that the incoming body does not flash in full before the first step of the
    // fade.
    effect->setOpacity(0);
    shown->setGraphicsEffect(effect);
    auto *fade = new QVariantAnimation(shown);
    fade->setDuration(kBodySwitchMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The effect is the context of this connection, so when another effect replaces it the
    // connection ends with it and the lambda cannot touch a deleted object.
    connect(fade, &QVariantAnimation::valueChanged, effect, [effect](const QVariant &value) { effect->setOpacity(value.toDouble()); });
    connect(fade, &QVariantAnimation::finished, shown, [shown] { shown->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The tab carries the wardrobe's title even in a mode, unlike the header, and takes the wardrobe
// type as its icon text, for example "3" for type 3.
void BindersScreen::retitleTab(const BindersState &state)
{
    if (!AppGlobals::multiWindowMode())
        return;
    const QString title = state.title;
    const QString icon = QString::number(state.shelfType);
    // Title and icon are captured by value, since the state passed in need not live until the
    // timer fires.
    QTimer::singleShot(0, this, [self = QPointer<BindersScreen>(this), title, icon] {
        DesktopTab *tab = self ? DesktopTabScope::tabOf(self) : nullptr;
        auto *tabs = self ? DependencyScope::find<DesktopTabsController>(self) : nullptr;
        if (tab && tabs)
            tabs->updateTab(tab->id(), title, icon, u"shelf"_s);
    });
}

void BindersScreen::placeHeaderButtons()
{
    PageHeaderBar *header = m_frame->headerBar();
    // At the left edge, after the back button when it shows.
    int left = header->backButton() && header->backButton()->isVisible() ? header->backButton()->geometry().right() + 1 : 0;
    // The buttons stand side by side, the mode button first. With no back button they start at 0
    // and 44; with one whose right edge is 55 they start at 56 and 100.
    for (AppIconButton *button : {m_modeButton, m_sizeButton}) {
        button->setGeometry(left, (PageHeaderBar::kHeight - 44) / 2, 44, 44);
        button->raise();
        left += 44;
    }
}

bool BindersScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the header handles the event itself, so the buttons wait one turn of
    // the event loop for the back button to find its place.
    if (watched == m_frame->headerBar() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QTimer::singleShot(0, this, [this] { placeHeaderButtons(); });
    if (watched == m_content && event->type() == QEvent::Resize) {
        // The content has no layout; the body and the picker follow its size from here.
        m_body->setGeometry(m_content->rect());
        if (m_picker)
            m_picker->setGeometry(m_content->rect());
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<bool> BindersScreen::willPop()
{
    // An open popover takes the back action first.
    co_return m_body->closePopoverOnBack();
}

QWidget *buildBindersPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session in scope there is nothing to load from, and the route gets an empty
    // widget.
    if (!session)
        return new QWidget(parent);
    // A route value that is no integer gives the id 0. The refresh notifier may be null, as the
    // constructors take it by pointer.
    const qint64 shelfId = routeInteger(request.value).value_or(0);
    return new BindersScreen(*session, shelfId, DependencyScope::find<UiRefreshNotifier>(parent), parent);
}

} // namespace dv
