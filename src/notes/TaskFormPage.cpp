/*
 * Builds the task form and connects it to its state holder. Taps become events, and every state
 * change the holder reports is drawn again from the whole state, chips included, so the widgets
 * keep no assignee list of their own. Two statuses make the page act beyond drawing: assign opens
 * the agents picker, whose answer returns as an event, and close ends the form. The load event
 * must be added before the heading is chosen, because the heading depends on the loaded task id.
 */
#include "notes/TaskFormPage.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/ListDialogs.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PendingRouteResult.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "notes/NoteColors.h"
#include "notes/NoteFormParts.h"
#include "notes/NotesTexts.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Three chips and two gaps fill the band: (120 - 2 * 3) / 3 = 38 px for a chip, with tops at 0, 41
// and 82. AssigneeChip::sizeHint and AssigneeBand::show both work this out and must agree.
constexpr int kBandHeight = 120;
constexpr int kRows = 3;
constexpr int kRowGap = 3;
constexpr int kBadge = 30;

// The chip's round close badge: the close icon in white on the chip's text colour.
class CloseBadge : public TapArea {
public:
    CloseBadge(const QColor &color, QWidget *parent) : TapArea(parent), m_color(color)
    {
        // The square size is what makes the ellipse below a circle.
        setFixedSize(kBadge, kBadge);
        setAccessibleName(u"close"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addEllipse(QRectF(rect()));
        painter.fillPath(shape, m_color);
        // The ink takes the circle as its shape and is painted over the fill but under the icon,
        // so the cross stays on top.
        paintInk(painter, shape);
        AppIcon::mdi(u"close"_s).paint(painter, QRectF(rect()), 18, Qt::white);
    }

private:
    QColor m_color;
};

} // namespace

// ---- AssigneeChip

AssigneeChip::AssigneeChip(const User &agent, const QColor &taskColor, QWidget *parent)
    : QWidget(parent), m_agent(agent), m_fill(scaleColor(taskColor, 0.9)), m_text(chipContrastColor(taskColor))
{
    m_close = new CloseBadge(m_text, this);
    connect(m_close, &TapArea::tapped, this, &AssigneeChip::removeTapped);
    // The size must be fixed before the badge is placed, as its position is counted from width()
    // and height(). A name 100 px wide gives a chip of 158 by 38 and puts the badge at (124, 4).
    setFixedSize(sizeHint());
    // The badge first, at the start (right) of the chip.
    m_close->move(width() - 4 - kBadge, (height() - kBadge) / 2);
}

QSize AssigneeChip::sizeHint() const
{
    // Measured in the font paintEvent draws with; if the two differ, the name is cut off or leaves
    // a gap. A missing name counts as empty, leaving a chip 58 px wide.
    const double name = QFontMetricsF(appFont(20)).horizontalAdvance(m_agent.fullName.value_or(QString()));
    return QSize(int(std::ceil(4 + kBadge + 10 + name + 14)), (kBandHeight - (kRows - 1) * kRowGap) / kRows);
}

void AssigneeChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurface(painter, QRectF(rect()).adjusted(1, 1, -1, -2), CornerRadii::all(15), m_fill, 1);
    painter.setFont(appFont(20));
    painter.setPen(m_text);
    // The name's area stops 10 px before the badge. In a chip 158 px wide it runs from 4 to 114,
    // which is 110 px for a 100 px name. AlignAbsolute keeps the text at the right even in a
    // right-to-left layout, where Qt would otherwise mirror AlignRight.
    const QRectF name(0, 0, width() - 4 - kBadge - 10, height());
    painter.drawText(name.adjusted(4, 0, 0, 0), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
                     m_agent.fullName.value_or(QString()));
}

// ---- AssigneeBand

AssigneeBand::AssigneeBand(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kBandHeight);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_strip = new QWidget;
    // The scroll area takes ownership of the strip here and also switches its background fill on,
    // so the fill can be turned off only after this call.
    m_scroll->setWidget(m_strip);
    // The scroll area fills its widget: the colour behind is the parent's.
    m_strip->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

// Read from the strip's children at each call, so there is no second list to keep in step.
QList<AssigneeChip *> AssigneeBand::chips() const { return m_strip->findChildren<AssigneeChip *>(); }

// Rebuilds the chips from nothing at each call, as both the agents and the colour may have
// changed.
void AssigneeBand::show(const std::vector<User> &assignees, const QColor &taskColor)
{
    for (AssigneeChip *chip : chips())
        delete chip;
    // Column by column, three chips each, the first column at the right.
    std::vector<AssigneeChip *> made;
    for (const User &agent : assignees) {
        auto *chip = new AssigneeChip(agent, taskColor, m_strip);
        // The agent is captured by value because the caller's vector need not outlive this call,
        // while the chip does.
        connect(chip, &AssigneeChip::removeTapped, this, [this, agent] { Q_EMIT removeTapped(agent); });
        made.push_back(chip);
    }
    // A column is as wide as its widest chip. Chips of 100, 140, 90, 120 and 80 px give columns of
    // 140 and 120, the second holding two chips; with 6 px added to each, the total is 272.
    std::vector<int> widths;
    for (std::size_t i = 0; i < made.size(); i += kRows) {
        int width = 0;
        for (std::size_t j = i; j < std::min(made.size(), i + kRows); ++j)
            width = std::max(width, made[j]->width());
        widths.push_back(width);
    }
    int total = 0;
    for (const int w : widths)
        total += w + 6;
    // Never narrower than the viewport, so that a few chips still sit at the right edge. With a
    // total of 272 in a viewport of 300, the first column ends at x = 300 and the second at 300 -
    // 146 = 154.
    const int stripWidth = std::max(total, m_scroll->viewport()->width());
    const int rowHeight = (kBandHeight - (kRows - 1) * kRowGap) / kRows;
    m_strip->setFixedSize(stripWidth, kBandHeight - 2);
    int right = stripWidth;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        for (int row = 0; row < kRows; ++row) {
            const std::size_t i = column * kRows + std::size_t(row);
            if (i >= made.size())
                break;
            made[i]->move(right - made[i]->width(), row * (rowHeight + kRowGap));
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            made[i]->show();
        }
        right -= widths[column] + 6;
    }
    // The first column is at the right, so the band starts scrolled to its far end; the maximum is
    // read after the strip has its new size.
    m_scroll->horizontalScrollBar()->setValue(m_scroll->horizontalScrollBar()->maximum());
}

// ---- the picker

std::shared_ptr<CheckListDialog> assigneePicker(const TaskFormState &state, std::function<void(std::vector<User>)> chosen)
{
    auto dialog = std::make_shared<CheckListDialog>();
    dialog->title = notes_texts::kChooseAgent.toString();
    dialog->icon = AppIcon::mdi(u"accountMultiple"_s);
    dialog->showSelectAll = true;
    // A copy, because the state may be replaced while the dialog is open; the payload of an entry
    // is an index into this very list.
    const std::vector<User> agents = state.agents;
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const User &agent = agents[i];
        const bool ticked = std::any_of(state.assignees.begin(), state.assignees.end(),
                                        [&](const User &assignee) { return assignee.id == agent.id; });
        dialog->entries.append(SelectableItem{agent.fullName.value_or(QString()), ticked, QVariant(qint64(i)), {}});
    }
    // The dialog stores this callback, so a strong pointer captured in it would form a cycle and
    // the dialog would not be freed.
    const std::weak_ptr<CheckListDialog> weak = dialog;
    dialog->onConfirm = [weak, agents, chosen = std::move(chosen)] {
        const auto shown = weak.lock();
        if (!shown)
            return;
        // In the agents' order, whatever the former order of the chips.
        std::vector<User> picked;
        // Ticks are read back from the entries on confirmation. With agents A, B and C, ticking C
        // and then A gives A, C.
        for (const SelectableItem &entry : shown->entries) {
            const qint64 at = entry.payload.toLongLong();
            if (entry.selected && at >= 0 && at < qint64(agents.size()))
                picked.push_back(agents[std::size_t(at)]);
        }
        chosen(std::move(picked));
    };
    return dialog;
}

// ---- TaskFormPage

TaskFormPage::TaskFormPage(SessionManager &session, const QString &argument, QWidget *parent) : NoteFormFrame(parent)
{
    std::optional<PendingRouteResult> result = takePendingRouteResult();
    m_bloc = new TaskFormBloc(session, std::move(result), this);
    // The id is read straight after this call, which relies on onLoad publishing without
    // suspending first. An await before its publish could give an edited task the heading of a new
    // one.
    m_bloc->add(TaskFormLoaded{argument});
    const bool editing = m_bloc->state().taskId.has_value();

    addTextFields(notes_texts::kTaskTitleHint.toString(), notes_texts::kTaskBodyHint.toString());
    connect(colorRow(), &NoteColorRow::chosen, this,
            [this](const QColor &color) { m_bloc->add(TaskColorChosen{color}); });
    column()->addWidget(
        new AppText(notes_texts::kAssignTo.toString(),
                    {.color = ThemeColor(PaletteSlot::textSecondary), .size = 20, .align = Qt::AlignHCenter}));
    m_band = new AssigneeBand;
    connect(m_band, &AssigneeBand::removeTapped, this, [this](const User &agent) { m_bloc->add(TaskAssigneeRemoved{agent}); });
    column()->addWidget(m_band);
    m_pick = new AppButton({.height = 55, .label = notes_texts::kChooseAgent.toString(), .labelSize = 22});
    connect(m_pick, &TapArea::tapped, this, [this] { m_bloc->add(TaskAssigneePickerRequested{}); });
    column()->addWidget(m_pick);
    addSubmit();
    connect(submitButton(), &TapArea::tapped, this, [this] { m_bloc->add(TaskFormSubmitted{}); });

    frameWith((editing ? notes_texts::kEditTask : notes_texts::kNewTask).toString(), AppIcon::mdi(u"notebookCheck"_s));

    connect(m_bloc, &BlocBase::changed, this, [this] {
        const TaskFormState &state = m_bloc->state();
        if (state.status == TaskCreateStatus::assign) {
            // The picker's answer may come after the page and its holder are gone; the guarded
            // pointer then drops it.
            const QPointer<TaskFormBloc> bloc(m_bloc);
            m_picker = CheckListDialog::show(assigneePicker(state, [bloc](std::vector<User> picked) {
                                                 if (bloc)
                                                     bloc->add(TaskAssigneesChosen{std::move(picked)});
                                             }),
                                             this);
        } else if (state.status == TaskCreateStatus::close) {
            // Nothing is drawn once the form closes, whereas after opening the picker the state is
            // still drawn.
            closeOnce();
            return;
        }
        draw(state);
    });
    // The load was published before the connection above existed, so the first drawing is made by
    // hand.
    draw(m_bloc->state());
}

void TaskFormPage::draw(const TaskFormState &state)
{
    drawForm(state.color, state.titleController, state.bodyController, state.submitting);
    m_band->show(state.assignees, state.color);
    // Both buttons are hidden, not disabled, for a done task, for a user who is no manager and
    // while the rights are unknown.
    const bool buttons = state.canEdit();
    m_pick->setVisible(buttons);
    submitButton()->setVisible(buttons);
}

QWidget *buildTaskFormPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session around the parent the route still gets a widget, an empty one, instead of
    // null.
    if (!session)
        return new QWidget(parent);
    return new TaskFormPage(*session, routeText(request.value), parent);
}

} // namespace dv
