/*
 * Shows one task as a card that paints its texts and pills itself and uses child widgets only for
 * the parts that can be tapped. A rebuild derives the paragraphs, the people and those children
 * from the stored task, and must follow every change of it. Measuring, painting, child placement
 * and link hit-testing repeat the same vertical sums, so a changed gap has to be changed in all of
 * them. Menu choices, edits, deletions and completions leave the card as events for the bloc, sent
 * from callbacks that can outlive the card.
 */
#include "notes/TaskCard.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/Routes.h"
#include "common/dialogs/Sheets.h"
#include "common/dialogs/TextInputDialog.h"
#include "common/media/AppImage.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "notes/NotesTasksBloc.h"
#include "notes/NotesTexts.h"
#include "notes/SavedItems.h"
#include "notes/TaskFormBloc.h"
#include "notes/TaskPeopleDialog.h"
#include "shell/SessionManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr double kTaskPad = 10;
constexpr int kPicture = 30;
constexpr int kPictureStep = 20;
constexpr int kMenuButton = 24;
constexpr int kCompleterButton = 32;
const QColor kTaskLinkColor(0x21, 0x96, 0xF3);

// The green tick on the picture of who completed the task.
class CheckBadge : public QWidget {
public:
    explicit CheckBadge(QWidget *parent) : QWidget(parent)
    {
        // The badge covers part of the tappable picture area; without this a tap on the tick would
        // not reach that area.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(AppPalette::green());
        // Inset by half of the 1.5 pen, so the outline is not cut off: in the 14 wide badge the
        // ellipse runs from 0.75 to 13.25.
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        AppIcon::mdi(u"check"_s).paint(painter, QRectF(rect()), 11, Qt::white);
    }
};

// A tappable area that holds pictures and draws nothing of its own but the press ink.
class PictureArea : public TapArea {
public:
    using TapArea::TapArea;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath shape;
        // A radius of half the height makes the ink a circle on the square completer area and a
        // pill on the wider strip of assignees.
        shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        paintInk(painter, shape);
    }
};

// One entry of the task menu: 48 high, its label at the start edge.
class MenuRow : public TapArea {
public:
    MenuRow(const QString &label, QWidget *parent) : TapArea(parent), m_label(label)
    {
        setFixedSize(TaskCard::kMenuWidth, TaskCard::kMenuEntryHeight);
        // The label is painted, not held by a child widget, so assistive tools learn it only from
        // here.
        setAccessibleName(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath shape;
        shape.addRect(QRectF(rect()));
        paintInk(painter, shape);
        painter.setFont(appFont(16));
        painter.setPen(AppPalette::text());
        // The panel is laid out right to left, where Qt mirrors a plain AlignRight to the left
        // edge; AlignAbsolute keeps it on the right.
        painter.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, m_label);
    }

private:
    QString m_label;
};

class MenuPanel : public QWidget {
public:
    MenuPanel(int rows, QWidget *parent = nullptr) : QWidget(parent), m_rows(rows)
    {
        setLayoutDirection(Qt::RightToLeft);
    }
    // The extra 16 is 8 above the first row and 8 below the last, matching the offset at which the
    // route starts placing rows. At 48 a row, three entries need 3 * 48 + 16 = 160.
    QSize sizeHint() const override { return QSize(TaskCard::kMenuWidth, TaskCard::kMenuEntryHeight * m_rows + 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSurface(painter, QRectF(rect()).adjusted(0, 0, 0, -4), CornerRadii::all(4), AppPalette::card(), 4);
    }

private:
    int m_rows;
};

// The menu of an open task, at the place the card asks for; it closes with the chosen
// entry's number.
class TaskMenuRoute : public PopupRoute {
public:
    TaskMenuRoute(QWidget *context, const QList<TaskCard::MenuEntry> &entries, QPoint bottomLeft)
        : PopupRoute(context, new MenuPanel(int(entries.size())), bottomLeft)
    {
        int y = 8;
        for (const TaskCard::MenuEntry entry : entries) {
            auto *row = new MenuRow(TaskCard::labelOf(entry), content());
            row->move(0, y);
            y += TaskCard::kMenuEntryHeight;
            // The entry is captured by value because the loop variable is gone by the time of the
            // tap. Its number is turned back into a MenuEntry in openMenu().
            connect(row, &TapArea::tapped, this, [this, entry] { close(int(entry)); });
        }
    }
};

} // namespace

TaskCard::TaskCard(const Task &task, std::optional<AccessRights> rights, NotesTasksBloc *bloc, QWidget *parent)
    : QWidget(parent), m_task(task), m_rights(std::move(rights)), m_bloc(bloc)
{
    // Move events then arrive with no button pressed, which the hand cursor over a link depends
    // on.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_hold.setSingleShot(true);
    m_hold.setInterval(500);
    // Setting the flag before the long press lets the later release know that this press has been
    // used up and must not open a link.
    connect(&m_hold, &KitTimer::timeout, this, [this] {
        m_held = true;
        longPress();
    });
    rebuild();
}

// The new texts may need another height, so the layout is told as well as the painting.
void TaskCard::setTask(const Task &task, std::optional<AccessRights> rights)
{
    m_task = task;
    m_rights = std::move(rights);
    rebuild();
    updateGeometry();
    update();
}

// Builds everything that depends on the task or the rights. The old children are deleted at once,
// not deferred, so this must not run from inside one of their own signals.
void TaskCard::rebuild()
{
    m_title = CardParagraph({{m_task.title.value_or(QString()), false}}, appFont(20, true));
    m_body = CardParagraph(linkifyFileCodes(m_task.body.value_or(QString())), appFont(18));
    m_assignees.clear();
    for (const auto &user : m_task.assignedTo.items())
        m_assignees.push_back(*user);
    // Only the strip is capped at kShownPictures; the dialog behind it gets the full m_assignees.
    // The minimum keeps the end iterator valid when fewer people are assigned.
    m_shown.assign(m_assignees.begin(), m_assignees.begin() + std::min<std::size_t>(kShownPictures, m_assignees.size()));
    if (const auto completer = m_task.completedBy.target())
        m_completedBy = *completer;
    else
        m_completedBy.reset();

    delete m_menuButton;
    // Each pointer is cleared because its widget may not be made again: a task has either the menu
    // button or the completer, and the strip is missing without assignees. The placing code tests
    // for null.
    m_menuButton = nullptr;
    delete m_completer;
    m_completer = nullptr;
    delete m_people;
    m_people = nullptr;
    const CardColors c = colors();
    if (!m_task.isDone) {
        m_menuButton = new AppIconButton({.radius = 12, .background = QColor(Qt::transparent),
                                          .icon = AppIcon::mdi(u"dotsVertical"_s), .iconSize = 24,
                                          .iconColor = c.foreground, .width = kMenuButton, .height = kMenuButton},
                                         this);
        m_menuButton->setAccessibleName(u"menu"_s);
        connect(m_menuButton, &TapArea::tapped, this, [this] { openMenu(); });
    } else {
        m_completer = new PictureArea(this);
        m_completer->setFixedSize(kCompleterButton, kCompleterButton);
        // A done task without a known completer still gets this area, with the default picture.
        auto *picture = AppImage::avatar(profileImageUrlOrDefault(m_completedBy ? &*m_completedBy : nullptr), kPicture,
                                         kPicture, std::nullopt, m_completer);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Centres the 30 wide picture in the 32 wide area, 1 on each side. The 14 high badge then
        // sits in the bottom left corner, at y = 32 - 14 = 18.
        picture->move(1, 1);
        auto *badge = new CheckBadge(m_completer);
        badge->move(0, kCompleterButton - badge->height());
        connect(m_completer, &TapArea::tapped, this, [this] { showCompleter(); });
    }
    if (!m_shown.empty()) {
        m_people = new PictureArea(this);
        const int count = int(m_shown.size());
        // Pictures overlap by 10, as each adds only 20 to the width: three take 30 + 20 * 2 = 70.
        m_people->setFixedSize(kPicture + kPictureStep * (count - 1), kPicture);
        // The first picture at the right edge of the strip, each next one 20 further left.
        for (int i = count - 1; i >= 0; --i) {
            // Built from the last to the first because later siblings are stacked above earlier
            // ones, which leaves the first assignee on top.
            const User &user = m_shown[std::size_t(i)];
            // The border in the card's own background colour separates the overlapping pictures.
            auto *picture = AppImage::avatar(profileImageUrlOrDefault(&user), kPicture, kPicture,
                                             AppImage::Border{c.background, 1.5}, m_people);
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            // With three pictures in a strip of 70, the first lands at x = 40, the second at 20
            // and the third at 0.
            picture->move(m_people->width() - kPicture - kPictureStep * i, 0);
        }
        connect(m_people, &TapArea::tapped, this, [this] { showAssignees(); });
    }
    for (QWidget *child : {static_cast<QWidget *>(m_menuButton), static_cast<QWidget *>(m_completer),
                           static_cast<QWidget *>(m_people)}) {
        // Qt keeps a child hidden when it is added to a parent already on screen, so after
        // setTask() the new ones would not appear without this.
        if (child)
            child->show();
    }
    placeChildren();
}

double TaskCard::headerWidth(int width) const
{
    // What the title may use after a gap of 10 and the button beside it. The floor of 1 keeps the
    // text layout from getting a zero or negative width on a very narrow card.
    return std::max(1.0, contentWidth(width) - 10 - (m_task.isDone ? kCompleterButton : kMenuButton));
}

double TaskCard::headerHeight(int width) const
{
    // A short title still leaves room for the whole button, 24 high on an open task and 32 on a
    // done one.
    return std::max(m_title.heightAt(headerWidth(width)), double(m_task.isDone ? kCompleterButton : kMenuButton));
}

// Adds up the rows in the order paintFace() draws them. A done task with a header of 32 and a body
// of 50.5 gives 10 + 32 + 8 + 50.5 + 10 + 10 + 5 = 125.5 plus two pills. Rounding up keeps a
// fractional text height from clipping the bottom.
int TaskCard::heightForWidth(int width) const
{
    double h = kTaskPad + headerHeight(width) + 8 + m_body.heightAt(contentWidth(width)) + 10 + kPillHeight + kTaskPad;
    if (m_task.isDone)
        h += 5 + kPillHeight;
    return int(std::ceil(h));
}

QSize TaskCard::sizeHint() const { return QSize(300, heightForWidth(300)); }

void TaskCard::resizeEvent(QResizeEvent *) { placeChildren(); }

// Runs after a rebuild and on each resize, since the wrapped title and body decide where the strip
// goes. The buttons take the top left corner, opposite the title.
void TaskCard::placeChildren()
{
    const double header = headerHeight(width());
    if (m_menuButton)
        m_menuButton->move(int(kTaskPad), int(kTaskPad));
    if (m_completer)
        m_completer->move(int(kTaskPad), int(kTaskPad));
    if (m_people) {
        // The same y as the creation pill in paintFace(), so the pictures lie over the right end
        // of that pill.
        const double rowTop = kTaskPad + header + 8 + m_body.heightAt(contentWidth(width())) + 10;
        m_people->move(int(width() - kTaskPad - m_people->width()), int(rowTop));
    }
}

void TaskCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFace(painter);
}

// Paints what the child widgets do not show, going down the card with a running y that must agree
// with heightForWidth().
void TaskCard::paintFace(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const CardColors c = colors();
    paintCardSurface(painter, QRectF(rect()).adjusted(1, 1, -1, -2), c.background);
    const double inner = contentWidth(width());
    const double titleWidth = headerWidth(width());
    // The title takes the free width at the start (right) of the header.
    m_title.draw(painter, QPointF(width() - kTaskPad - titleWidth, kTaskPad), titleWidth, c.foreground, c.foreground);
    double y = kTaskPad + headerHeight(width()) + 8;
    m_body.draw(painter, QPointF(kTaskPad, y), inner, AppPalette::text(), kTaskLinkColor);
    y += m_body.heightAt(inner) + 10;
    paintPill(painter, QRectF(kTaskPad, y, inner, kPillHeight), creationText(), c, AppIcon::mdi(u"clockOutline"_s));
    if (m_task.isDone)
        paintPill(painter, QRectF(kTaskPad, y + kPillHeight + 5, inner, kPillHeight), completionText(), c,
                  AppIcon::mdi(u"checkAll"_s));
}

// Takes the body's drawing offset off the point, so the paragraph is asked in its own coordinates
// and at the width it was drawn with. An empty result means no link.
QString TaskCard::linkAt(const QPoint &point) const
{
    const double top = kTaskPad + headerHeight(width()) + 8;
    return m_body.linkAt(QPointF(point) - QPointF(kTaskPad, top), contentWidth(width()));
}

void TaskCard::mousePressEvent(QMouseEvent *event)
{
    // A right click acts as a long press at once, without starting the hold timer.
    if (event->button() == Qt::RightButton) {
        longPress();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_held = false;
        m_hold.start();
    }
}

void TaskCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The timer test also catches a release whose press never started the timer, for example one
    // that follows a right press alone.
    const bool held = m_held || !m_hold.isActive();
    m_hold.stop();
    if (held)
        return;
    // A tap on the card does nothing but open a file code under it.
    const QString link = linkAt(event->position().toPoint());
    if (!link.isEmpty() && m_bloc)
        openFileCodeLink(this, m_bloc->session().store(), link);
}

void TaskCard::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(linkAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// The number of entries also sets the menu's height: managers get three, others only the
// completion.
QList<TaskCard::MenuEntry> TaskCard::menuEntries() const
{
    QList<MenuEntry> entries;
    if (isManager())
        entries << MenuEntry::edit << MenuEntry::remove;
    entries << MenuEntry::done;
    return entries;
}

QString TaskCard::labelOf(MenuEntry entry)
{
    switch (entry) {
    case MenuEntry::edit: return notes_texts::kEdit.toString();
    case MenuEntry::remove: return notes_texts::kDelete.toString();
    case MenuEntry::done: return notes_texts::kConfirmDone.toString();
    }
    return QString();
}

ModalRoute *TaskCard::openMenu()
{
    if (m_task.isDone)
        return nullptr;
    const QList<MenuEntry> entries = menuEntries();
    // The menu is positioned in the coordinates of the whole window, so the button's corner is
    // mapped there first.
    QWidget *host = window();
    const int height = kMenuEntryHeight * int(entries.size()) + 16;
    const QRect button = m_menuButton ? QRect(m_menuButton->mapTo(host, QPoint(0, 0)), m_menuButton->size())
                                      : QRect(mapTo(host, QPoint(0, 0)), QSize(0, 0));
    // 15 right of the button's left edge and 10 below it, kept inside the window.
    const int left = std::clamp(button.left() + 15, 0, std::max(0, host->width() - kMenuWidth));
    // The menu is anchored by its bottom edge. With a button bottom of 100 and a menu height of
    // 160 it is 270, putting the top at 110; a window only 200 high limits it to 200 and the menu
    // moves up.
    const int bottom = std::min(button.bottom() + 10 + height, host->height());
    auto *menu = new TaskMenuRoute(this, entries, QPoint(left, bottom));
    const QPointer<TaskCard> self(this);
    connect(menu, &ModalRoute::finished, this, [self](const QVariant &answer) {
        // Acted on only while the card is still shown.
        if (self && answer.isValid())
            self->choose(MenuEntry(answer.toInt()));
    });
    menu->open();
    return menu;
}

// Rights are tested again here because setTask() can replace them while the menu is open.
void TaskCard::choose(MenuEntry entry)
{
    switch (entry) {
    case MenuEntry::edit:
        if (isManager())
            openEditor();
        break;
    case MenuEntry::remove:
        if (isManager())
            confirmDelete();
        break;
    case MenuEntry::done: openCompletion(); break;
    }
}

void TaskCard::openEditor()
{
    const QPointer<NotesTasksBloc> bloc = m_bloc;
    const qint64 id = m_task.id;
    // The callback holds the bloc and the id, not the card, since the card may be gone when the
    // form returns. A form closed without a save never calls it.
    PendingRouteResult receive = routeResultOf<Task>([bloc, id](const Task &saved) {
        if (bloc)
            bloc->add(NotesTasksItemSaved{std::nullopt, saved, id});
    });
    pushRouteForResult(this, u"task_create"_s, queryArguments(TaskFormArgs{m_task.id}.toJson()), std::move(receive));
}

MessageSheetRoute *TaskCard::longPress()
{
    // An open task ignores it; a done one is deleted by managers only, as the menu's
    // "حذف" is, and as the server holds.
    if (!m_task.isDone || !isManager())
        return nullptr;
    return confirmDelete();
}

// Shared by the menu's entry and the long press on a done task. Nothing is deleted here:
// confirming only sends the event, and only if the bloc still exists.
MessageSheetRoute *TaskCard::confirmDelete()
{
    const QPointer<NotesTasksBloc> bloc = m_bloc;
    const qint64 id = m_task.id;
    MessageSheet sheet = MessageSheet::confirmation(
        notes_texts::kDeleteTaskMessage.toString(),
        [bloc, id] {
            if (bloc)
                bloc->add(NotesTasksItemDeleted{id, false});
        },
        deleteAnimationFile());
    return MessageSheetRoute::present(std::move(sheet), this);
}

AppDialog *TaskCard::openCompletion()
{
    const QPointer<NotesTasksBloc> bloc = m_bloc;
    // A copy, so the description is sent with the task the dialog was opened for, even if
    // setTask() gives the card another one meanwhile.
    const Task task = m_task;
    auto dialog = std::make_shared<TextInputDialog>(
        notes_texts::kDescription.toString(),
        [bloc, task](const QString &text) {
            if (bloc)
                bloc->add(TaskDoneConfirmed{task, text});
        },
        notes_texts::kConfirmDoneTitle.toString());
    dialog->icon = HeaderIcon{AppIcon::mdi(u"checkCircle"_s)};
    dialog->keyboard = KeyboardType::multiline;
    dialog->maxLines = 5;
    return TextInputDialog::show(dialog, this);
}

AppDialog *TaskCard::showAssignees()
{
    // Lists all assignees, including those the strip has no room for.
    return TaskPeopleDialog::show(this, notes_texts::kAssignedTo.toString(), m_assignees);
}

AppDialog *TaskCard::showCompleter()
{
    // Stays empty when the completer is not known; the dialog still opens with the description
    // given at completion.
    std::vector<User> people;
    if (m_completedBy)
        people.push_back(*m_completedBy);
    return TaskPeopleDialog::show(this, notes_texts::kDoneBy.toString(), std::move(people), m_task.description);
}

} // namespace dv
