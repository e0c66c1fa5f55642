/*
 * Shows the notes and tasks with their tabs, search and new-item buttons, in a wide layout with a
 * side column or a narrow one with a header above the list. Taps and typing become events on the
 * bloc, and each change it reports runs draw. That passes the state to the controls and the list
 * to the board, then calls place, which picks the layout, sets the geometry and hands columns,
 * width and margin to the board. Resizes of the body and the marker's slide also end in place, so
 * it runs often and must be cheap to repeat.
 */
#include "notes/NotesTasksPage.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/SegmentedTabBar.h"
#include "common/desktop/AppGlobals.h"
#include "common/frames/PageFrame.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "notes/NoteCard.h"
#include "notes/NoteFormBloc.h"
#include "notes/NotesBoard.h"
#include "notes/NotesTexts.h"
#include "notes/SavedItems.h"
#include "notes/TaskFormBloc.h"
#include "shell/DesktopTaskbar.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QEasingCurve>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kSlideMs = 100;
constexpr int kFadeMs = 200;
constexpr int kButtonHeight = 55;

struct TabOfRow {
    int mainTab;
    int subTab;
};
// The tabs behind each row of the side column, top to bottom; rowOf is the way back. Row 2, for
// example, is {1, 0}, the open tasks, and 1 * 2 + 0 gives 2 again. Labels, icons and counts are
// listed in this same order.
constexpr TabOfRow kTabOfRow[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

int rowOf(int mainTab, int subTab) { return std::clamp(mainTab * 2 + subTab, 0, 3); }

// The box behind the selected tab row.
class TabMarker : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The insets are those of the ink shape in NotesTabRow::paintEvent, so the two boxes have the
    // same height and corners.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSurface(painter, QRectF(rect()).adjusted(2, 4, -2, -6), CornerRadii::all(12), AppPalette::chipBackground(), 2);
    }
};

// The picture of the list as it was, fading out over the new one.
class FadeOver : public QWidget {
public:
    // Clicks pass through to the new cards below while the picture fades. The widget removes
    // itself at the end, so its holder needs a pointer that notices this. deleteLater waits until
    // the animation, a member of this widget, has finished sending its signal.
    FadeOver(const QPixmap &picture, QWidget *parent) : QWidget(parent), m_picture(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_fade.setDuration(kFadeMs);
        m_fade.setStartValue(1.0);
        m_fade.setEndValue(0.0);
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toDouble();
            update();
        });
        connect(&m_fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
        m_fade.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    QVariantAnimation m_fade;
    double m_opacity = 1;
};

} // namespace

// ---- NotesTabRow

NotesTabRow::NotesTabRow(const AppIcon &icon, const QString &label, bool alertBadge, QWidget *parent)
    : TapArea(parent), m_icon(icon), m_label(label), m_alert(alertBadge)
{
    setAccessibleName(label);
    setFixedHeight(kHeight);
}

// Takes the row's figures and repaints only when one of them differs, as draw calls this for all
// four rows on every state. It hides QWidget's show(), so visibility goes through setVisible.
void NotesTabRow::show(qint64 count, bool selected)
{
    if (count == m_count && selected == m_selected)
        return;
    m_count = count;
    m_selected = selected;
    update();
}

// Only an alert row with something to count turns red; at 0 it is as grey as the others.
QColor NotesTabRow::badgeColor() const
{
    return m_alert && m_count > 0 ? QColor(0xE5, 0x39, 0x35) : AppPalette::textSecondary();
}

void NotesTabRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -6), 12, 12);
    paintInk(painter, shape);
    // Right to left: the icon at the right, the label after it, the badge at the left.
    const QRectF inner = QRectF(rect()).adjusted(16, 0, -16, -2);
    // In a row 300 wide the inner box runs from 16 to 284: the icon takes 256 to 284, the badge 16
    // to 46, and the label what lies between, 54 to 246.
    const QRectF icon(inner.right() - 28, inner.center().y() - 14, 28, 28);
    m_icon.paint(painter, icon, 28, m_selected ? AppPalette::accent() : AppPalette::textSecondary());
    const QRectF badge(inner.left(), inner.center().y() - 15, 30, 30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeColor());
    painter.drawEllipse(badge);
    // From 100 on the number has three digits and needs the smaller font to fit the circle of 30.
    painter.setFont(appFont(m_count > 99 ? 11 : 14, true));
    painter.setPen(m_selected || (m_alert && m_count > 0) ? QColor(Qt::white) : AppPalette::background());
    painter.drawText(badge, Qt::AlignCenter, QString::number(m_count));
    painter.setFont(appFont(18, m_selected));
    painter.setPen(AppPalette::text());
    const QRectF label(badge.right() + 8, inner.top(), icon.left() - 10 - badge.right() - 8, inner.height());
    // AlignAbsolute keeps the label at the right, beside its icon; under a right-to-left layout
    // AlignRight alone would be mirrored to the left.
    painter.drawText(label, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_label, Qt::ElideRight, int(label.width())));
}

// ---- NotesTasksPage

NotesTasksPage::NotesTasksPage(SessionManager &session, QWidget *parent, NotesClock clock) : QWidget(parent)
{
    m_bloc = new NotesTasksBloc(session, std::move(clock), this);
    m_body = new QWidget;
    m_body->installEventFilter(this);

    m_marker = new TabMarker(m_body);
    const AppIcon icons[] = {AppIcon::mdi(u"calendarText"_s), AppIcon::mdi(u"calendarText"_s),
                             AppIcon::mdi(u"calendarBlank"_s), AppIcon::mdi(u"calendarCheck"_s)};
    const QStringView labels[] = {notes_texts::kTodayNotes, notes_texts::kAllNotes, notes_texts::kOpenTasks,
                                  notes_texts::kDoneTasks};
    for (int i = 0; i < 4; ++i) {
        // The index ties each row to kTabOfRow and to the counts in draw. Rows 0 and 2, today's
        // notes and open tasks, are the ones whose badge raises an alert.
        m_rows[std::size_t(i)] = new NotesTabRow(icons[i], labels[i].toString(), i == 0 || i == 2, m_body);
        connect(m_rows[std::size_t(i)], &TapArea::tapped, this,
                [this, i] { m_bloc->add(NotesTasksTabChosen{kTabOfRow[i].mainTab, kTabOfRow[i].subTab}); });
    }
    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(QEasingCurve::InOutQuad);
    // The slide moves only m_markerTop; place turns it into geometry, so a resize in the middle of
    // a slide keeps the marker where it is.
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_markerTop = value.toDouble();
        place();
    });

    m_wideSearch = new AppSearchField({.hint = notes_texts::kSearchHint.toString()}, m_body);
    m_view = new AppIconButton({.radius = 10, .background = PaletteSlot::card, .icon = AppIcon::mdi(u"viewList"_s),
                                .iconSize = 26, .elevation = 1, .width = 55, .height = 55},
                               m_body);
    connect(m_view, &TapArea::tapped, this, [this] { m_bloc->add(NotesTasksViewToggled{}); });
    m_newNote = new AppButton({.height = kButtonHeight, .label = notes_texts::kNewNote.toString()}, m_body);
    m_newTask = new AppButton({.height = kButtonHeight, .label = notes_texts::kNewTask.toString()}, m_body);
    connect(m_newNote, &TapArea::tapped, this, &NotesTasksPage::openNewNote);
    connect(m_newTask, &TapArea::tapped, this, &NotesTasksPage::openNewTask);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleKitScrollBars(m_scroll);
    fillBackground(m_scroll->viewport(), PaletteSlot::background);
    m_board = new NotesBoard(m_bloc);
    // The scroll area is not made to resize its widget, so the board sets its own height as it
    // places cards.
    m_scroll->setWidget(m_board);
    // The scroll area fills its widget; the page's background behind the cards is the viewport's.
    m_board->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);

    // The narrow layout's tabs and search box live on the board, so they scroll away with the
    // cards; arrangeBoard hands them over as its header.
    m_narrowHead = new QWidget(m_board);
    m_narrowHead->setAttribute(Qt::WA_TranslucentBackground);
    auto *head = new QVBoxLayout(m_narrowHead);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(5);
    m_mainBar = new SegmentedTabBar({.labels = {notes_texts::kPageTitle.toString(), notes_texts::kTasks.toString()}});
    m_subBar = new SegmentedTabBar({.labels = {notes_texts::kTodayNotes.toString(), notes_texts::kAllNotes.toString()}});
    m_narrowSearch = new AppSearchField({.hint = notes_texts::kSearchHint.toString()});
    head->addWidget(m_mainBar);
    head->addWidget(m_subBar);
    head->addWidget(m_narrowSearch);
    // Each bar changes its own half of the tab pair and keeps the other: from all notes (0, 1),
    // the tasks tab leads to the done tasks (1, 1).
    connect(m_mainBar, &SegmentedTabBar::changed, this,
            [this](int index) { m_bloc->add(NotesTasksTabChosen{index, m_bloc->state().subTab}); });
    connect(m_subBar, &SegmentedTabBar::changed, this,
            [this](int index) { m_bloc->add(NotesTasksTabChosen{m_bloc->state().mainTab, index}); });
    for (AppSearchField *field : {m_wideSearch, m_narrowSearch})
        connect(field, &AppSearchField::changed, this, [this] { m_bloc->add(NotesTasksSearchChanged{}); });

    m_plus = new AppIconButton({.radius = 28, .background = PaletteSlot::accent, .icon = AppIcon::mdi(u"plus"_s),
                                .iconSize = 30, .iconColor = QColor(0xFF, 0xFF, 0xFF), .elevation = 3},
                               m_body);
    connect(m_plus, &TapArea::tapped, this, [this] {
        if (m_bloc->state().mainTab == 1)
            openNewTask();
        else
            openNewNote();
    });

    PageFrame::Options frame;
    frame.header.title = notes_texts::kPageTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"noteTextOutline"_s);
    frame.body = m_body;
    m_frame = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    fillBackground(this, PaletteSlot::background);

    // The state is also drawn once by hand, so the page does not wait for the first change. This
    // comes last because draw calls place, which needs all the widgets built above.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
}

// Both fields exist all the time; this is the one the present layout shows.
AppSearchField *NotesTasksPage::searchField() const { return m_wide ? m_wideSearch : m_narrowSearch; }

// The width is that of the whole body, not of the card area, and the bounds belong to the smaller
// count: 1000 gives 2 columns, 1001 gives 3, and 1501 gives 4.
int NotesTasksPage::gridColumns(int width)
{
    if (width > 1500)
        return 4;
    if (width > 1000)
        return 3;
    return 2;
}

void NotesTasksPage::draw(const NotesTasksState &state)
{
    const int key = int(std::pow(10, state.mainTab)) + state.subTab + state.viewMode;
    QPixmap before;
    // The fade still running lets go of the board's picture, which is drawn again here.
    delete m_fade;
    // The picture has to be taken before the board gets the new list. The board's position in the
    // viewport is the negative of the scroll offset, so scrolled down by 300 it lies at -300 and
    // the visible part starts at 300. The first draw has no earlier list to fade from.
    if (m_wide && m_listKey >= 0 && key != m_listKey && m_scroll->isVisible())
        before = m_board->picture(QRect(-m_board->pos(), m_scroll->viewport()->size()), AppPalette::background());
    m_listKey = key;

    const qint64 counts[] = {state.todayNotesCount, state.allNotesCount, state.openTasksCount, state.doneTasksCount};
    const int selected = rowOf(state.mainTab, state.subTab);
    for (int i = 0; i < 4; ++i)
        m_rows[std::size_t(i)]->show(counts[i], i == selected);
    // The rows start one row height below the top, as in place, so row 2 puts the marker at three
    // heights.
    const double target = NotesTabRow::kHeight * (selected + 1);
    // A state that arrives during a slide to the same row leaves it running; restarting it would
    // stretch the movement. A new target starts from where the marker is now, so it never jumps.
    if (std::abs(target - m_markerTop) > 0.5 && (m_slide.state() != QAbstractAnimation::Running
                                                 || m_slide.endValue().toDouble() != target)) {
        m_slide.stop();
        m_slide.setStartValue(m_markerTop);
        m_slide.setEndValue(target);
        m_slide.start();
    }

    // Both fields share the state's controller, so a text typed in one layout is still there in
    // the other. They get a plain pointer, while the state keeps the controller alive; a field
    // that has it already is not configured again.
    for (AppSearchField *field : {m_wideSearch, m_narrowSearch}) {
        if (state.searchController && field->controller() != state.searchController.get())
            field->setConfiguration({.hint = notes_texts::kSearchHint.toString(), .controller = state.searchController.get()});
    }
    // The icon shows what a tap leads to: the list icon while the grid is shown, and the other way
    // round.
    m_view->setIcon(AppIcon::mdi(state.viewMode == 1 ? u"viewList"_s : u"apps"_s));
    // Until the access rights are loaded nobody counts as a manager, so the task buttons stay
    // hidden.
    const bool manager = state.accessRights && state.accessRights->isManager();
    m_newTask->setVisible(m_wide && manager);
    m_plus->setVisible(!m_wide && (state.mainTab == 0 || manager));

    // setOptions takes a whole new set, so the labels and the width that place worked out are
    // carried over by hand.
    m_mainBar->setOptions({.labels = m_mainBar->options().labels, .selectedIndex = state.mainTab,
                           .width = m_mainBar->options().width});
    const QStringList subLabels = state.mainTab == 1
        ? QStringList{notes_texts::kOpenTasks.toString(), notes_texts::kDoneTasks.toString()}
        : QStringList{notes_texts::kTodayNotes.toString(), notes_texts::kAllNotes.toString()};
    m_subBar->setOptions({.labels = subLabels, .selectedIndex = state.subTab, .width = m_subBar->options().width});

    // Another tab's list starts at its top.
    const int tab = rowOf(state.mainTab, state.subTab);
    if (tab != m_tabShown) {
        m_tabShown = tab;
        m_scroll->verticalScrollBar()->setValue(0);
    }
    if (state.mainTab == 1)
        m_board->setTasks(state.tasks, state.accessRights);
    else
        m_board->setNotes(state.notes);
    // The view mode may have changed, and with it the board's columns. The fade comes after this
    // because it covers the viewport where it now lies.
    place();
    if (!before.isNull())
        fadeFrom(before);
}

// The picture lies on the body, over the viewport, so the viewport's corner is mapped to the
// body's coordinates. A child added to a visible parent stays hidden until it is shown.
void NotesTasksPage::fadeFrom(const QPixmap &before)
{
    delete m_fade;
    auto *fade = new FadeOver(before, m_body);
    fade->setGeometry(QRect(m_scroll->viewport()->mapTo(m_body, QPoint(0, 0)), m_scroll->viewport()->size()));
    fade->show();
    fade->raise();
    m_fade = fade;
}

void NotesTasksPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool NotesTasksPage::eventFilter(QObject *watched, QEvent *event)
{
    // Children join the body while the page is still being built: nothing to place then.
    if (event->type() != QEvent::Resize || !m_frame)
        return QWidget::eventFilter(watched, event);
    if (watched == m_body)
        place();
    else if (watched == m_scroll->viewport())
        arrangeBoard();
    return QWidget::eventFilter(watched, event);
}

void NotesTasksPage::place()
{
    const int w = m_body->width();
    const int h = m_body->height();
    // draw, searchField and arrangeBoard read this flag, so between two calls they go by the
    // layout last placed.
    m_wide = w >= kWideFrom;
    const NotesTasksState &state = m_bloc->state();
    const bool manager = state.accessRights && state.accessRights->isManager();
    // The desktop's taskbar lies over the bottom of the tabs: the buttons stay above it.
    const int bottom = AppGlobals::multiWindowMode() && window() != this ? DesktopTaskbar::kHeight : 0;

    for (NotesTabRow *row : m_rows)
        row->setVisible(m_wide);
    m_marker->setVisible(m_wide);
    m_wideSearch->setVisible(m_wide);
    m_view->setVisible(m_wide);
    m_newNote->setVisible(m_wide);
    m_newTask->setVisible(m_wide && manager);
    m_narrowHead->setVisible(!m_wide);
    m_plus->setVisible(!m_wide && (state.mainTab == 0 || manager));

    if (m_wide) {
        // The side column on the right from 0.7 of the width less 40, 20 short of the edge.
        const int sideLeft = int(w * 0.7) - 40;
        // For a body 1200 wide the side column runs from 800 to 1180, the buttons from 840 to
        // 1180, and the content ends at 795.
        const int sideWidth = w - 20 - sideLeft;
        for (int i = 0; i < 4; ++i)
            m_rows[std::size_t(i)]->setGeometry(sideLeft, NotesTabRow::kHeight * (i + 1), sideWidth, NotesTabRow::kHeight);
        const int markerLeft = int(w * 0.7) - 50;
        // The marker reaches 10 further left than the rows and ends at the same right edge. It is
        // lowered so that the rows' icons and text are drawn over it.
        m_marker->setGeometry(markerLeft, int(std::lround(m_markerTop)), w - 20 - markerLeft, NotesTabRow::kHeight);
        m_marker->lower();

        const int buttonsLeft = int(w * 0.7);
        const int buttonsWidth = w - 20 - buttonsLeft;
        // True from a width of 1600. There the buttons share 460: each gets 225, the task's from
        // 1120 and the note's from 1355, with 10 between them.
        const bool sideBySide = w * 0.25 >= 400;
        if (sideBySide && manager) {
            const int half = (buttonsWidth - 10) / 2;
            // Right to left: the note's button first, at the right.
            m_newNote->setGeometry(buttonsLeft + buttonsWidth - half, h - bottom - 20 - kButtonHeight, half, kButtonHeight);
            m_newTask->setGeometry(buttonsLeft, h - bottom - 20 - kButtonHeight, half, kButtonHeight);
        } else {
            // Stacked, the note's button stands above the task's. Without a manager only one
            // height is kept free, so the note's button sits at the bottom and the hidden task
            // button's place does not matter.
            const int top = h - bottom - 20 - (manager ? 2 * kButtonHeight : kButtonHeight);
            m_newNote->setGeometry(buttonsLeft, top, buttonsWidth, kButtonHeight);
            m_newTask->setGeometry(buttonsLeft, top + kButtonHeight, buttonsWidth, kButtonHeight);
        }

        // The content: the left 70%, clear of the side column that overlaps its edge.
        const int contentRight = sideLeft - 5;
        const int margin = 15;
        m_view->setGeometry(margin, 15, 55, 55);
        m_wideSearch->setGeometry(margin + 55 + 10, 15 + (55 - m_wideSearch->sizeHint().height()) / 2,
                                  std::max(100, contentRight - margin - 55 - 10), m_wideSearch->sizeHint().height());
        // The top of 80 is the view button's 15 and 55 with 10 below it.
        m_scroll->setGeometry(0, 80, std::max(1, contentRight), std::max(1, h - bottom - 80));
        m_boardColumns = state.viewMode == 1 ? gridColumns(w) : 0;
        m_boardMargin = margin;
    } else {
        // Past 700 the narrow content stops growing and is centred. At 900, side is 100, the bars
        // are 690 wide and the board's margin is 105, which leaves the cards the same 690.
        const int side = w > 700 ? (w - 700) / 2 : 0;
        m_scroll->setGeometry(0, 0, w, std::max(1, h - bottom));
        const int inner = std::max(1, w - 2 * side - 10);
        // place runs on every step of the slide and every draw, so the bars are set again only
        // when their width really changed.
        if (std::abs(m_mainBar->options().width - inner) > 0.5) {
            SegmentedTabBar::Options main = m_mainBar->options();
            main.width = inner;
            m_mainBar->setOptions(main);
            SegmentedTabBar::Options sub = m_subBar->options();
            sub.width = inner;
            m_subBar->setOptions(sub);
        }
        m_boardColumns = 0;
        m_boardMargin = side + 5;
        m_plus->setGeometry(15, h - bottom - 15 - 56, 56, 56);
        m_plus->raise();
    }
    // Resizing the scroll area above may already have reached arrangeBoard through the event
    // filter, still with the former columns and margin; this call settles it with the new ones.
    arrangeBoard();
}

void NotesTasksPage::arrangeBoard()
{
    // The viewport's width is only right once the scroll area has taken its new size; its
    // own resize comes back here.
    m_board->setArrangement(m_boardColumns, std::max(1, m_scroll->viewport()->width()), m_boardMargin,
                            m_wide ? nullptr : m_narrowHead);
}

void NotesTasksPage::openNewNote()
{
    const QPointer<NotesTasksBloc> bloc(m_bloc);
    // The form may return its result after the page and its bloc are gone, so the callback holds a
    // guarded pointer. The event has no changed id, which makes onSaved treat the note as new.
    PendingRouteResult receive = routeResultOf<Note>([bloc](const Note &saved) {
        if (bloc)
            bloc->add(NotesTasksItemSaved{saved, std::nullopt, std::nullopt});
    });
    // The form starts from the bloc's clock, the one that also decides what counts as today.
    pushRouteForResult(this, u"note_create"_s, queryArguments(NoteFormArgs::forNewNote(m_bloc->notes().now()).toJson()),
                       std::move(receive));
}

void NotesTasksPage::openNewTask()
{
    const QPointer<NotesTasksBloc> bloc(m_bloc);
    PendingRouteResult receive = routeResultOf<Task>([bloc](const Task &saved) {
        if (bloc)
            bloc->add(NotesTasksItemSaved{std::nullopt, saved, std::nullopt});
    });
    pushRouteForResult(this, u"task_create"_s, queryArguments(TaskFormArgs{}.toJson()), std::move(receive));
}

// Without a session above the parent the route still gets a widget, an empty one. The page keeps a
// reference to the session through its bloc, so the session has to outlive the page.
QWidget *buildNotesPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new NotesTasksPage(*session, parent);
}

} // namespace dv
