/*
 * Builds the note form's page around a NoteFormBloc: taps become events added to the bloc, and
 * each change of the bloc comes back through one slot that opens a picker or closes the page, then
 * redraws from the state. The chosen label, the colour and the reminder are read from that state,
 * not kept in the page. The constructor's order matters: the pending result is taken and the load
 * event added before the widgets are built, and one draw by hand ends it.
 */
#include "notes/NoteFormPage.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/AppDialog.h"
#include "common/pickers/DatePickerSheet.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "notes/NoteColors.h"
#include "notes/NoteFormParts.h"
#include "notes/NoteTimeDialog.h"
#include "notes/NotesTexts.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtCore/QDateTime>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// ---- QuickLabelButton

QuickLabelButton::QuickLabelButton(const QString &text, QWidget *parent) : TapArea(parent), m_text(text)
{
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text);
}

// Takes arguments, so it hides QWidget's own show() for callers that hold a QuickLabelButton. It
// changes only the look, not the visibility; a selected label scales the note's colour by 0.7 in
// place of 0.9 and turns its text white.
void QuickLabelButton::show(const QColor &noteColor, bool selected)
{
    m_fill = scaleColor(noteColor, selected ? 0.7 : 0.9);
    m_selected = selected;
    update();
}

QColor QuickLabelButton::textColor() const { return m_selected ? QColor(Qt::white) : AppPalette::textSecondary(); }

void QuickLabelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, m_fill);
    paintInk(painter, shape);
    // Fitted: the size steps down until the label takes one line of the box.
    double size = 18;
    QFont font = appFont(size);
    // Steps from 18 down by 1 and stops at 8 even if the text is still too wide. A button 150 wide
    // has a box of 144, so the label must fit in 132.
    while (size > 8 && QFontMetricsF(font).horizontalAdvance(m_text) > box.width() - 12) {
        size -= 1;
        font = appFont(size);
    }
    painter.setFont(font);
    painter.setPen(textColor());
    painter.drawText(box, Qt::AlignCenter, m_text);
}

// ---- NoteFormPage

NoteFormPage::NoteFormPage(SessionManager &session, const QString &argument, QWidget *parent, NotesClock clock)
    : NoteFormFrame(parent)
{
    // Taken now: the slot is empty again before anything else can open.
    std::optional<PendingRouteResult> result = takePendingRouteResult();
    m_bloc = new NoteFormBloc(NoteService(session.apiSession(), session.store(), std::move(clock)), std::move(result),
                              this);
    // The next line reads noteId from the state, so the choice between a new and an edited note
    // rests on the load having set it by the time add returns.
    m_bloc->add(NoteFormLoaded{argument});
    const bool editing = m_bloc->state().noteId.has_value();

    auto *labels = new QGridLayout;
    labels->setSpacing(6);
    for (int i = 0; i < int(std::size(kQuickNoteLabels)); ++i) {
        const QString text = kQuickNoteLabels[i].text.toString();
        auto *button = new QuickLabelButton(text);
        // The index and text are captured by value, as both are gone from the loop when the tap
        // comes.
        connect(button, &TapArea::tapped, this, [this, i, text] { m_bloc->add(NoteLabelChosen{i, text}); });
        // Three labels to a row: index 4 lands in row 1, column 1.
        labels->addWidget(button, i / 3, i % 3);
        m_labels.push_back(button);
    }
    column()->addLayout(labels);

    addTextFields(notes_texts::kNoteTitleHint.toString(), notes_texts::kNoteBodyHint.toString());
    connect(colorRow(), &NoteColorRow::chosen, this,
            [this](const QColor &color) { m_bloc->add(NoteColorChosen{color}); });
    column()->addWidget(
        new AppText(notes_texts::kReminderText.toString(),
                    {.color = ThemeColor(PaletteSlot::textSecondary), .size = 18, .align = Qt::AlignHCenter}));

    // Date and time read left to right.
    auto *when = new QWidget;
    when->setLayoutDirection(Qt::LeftToRight);
    auto *whenRow = new QHBoxLayout(when);
    whenRow->setContentsMargins(0, 0, 0, 0);
    whenRow->setSpacing(10);
    m_date = new AppButton({.height = 55, .labelSize = 22});
    m_time = new AppButton({.height = 55, .labelSize = 22});
    m_date->setObjectName(u"noteDate"_s);
    m_time->setObjectName(u"noteTime"_s);
    whenRow->addWidget(m_date, 1);
    whenRow->addWidget(m_time, 1);
    connect(m_date, &TapArea::tapped, this, [this] { m_bloc->add(NoteDatePickerRequested{}); });
    connect(m_time, &TapArea::tapped, this, [this] { m_bloc->add(NoteTimePickerRequested{}); });
    column()->addWidget(when);
    addSubmit();
    connect(submitButton(), &TapArea::tapped, this, [this] { m_bloc->add(NoteFormSubmitted{}); });

    frameWith((editing ? notes_texts::kEditNote : notes_texts::kNewNote).toString(),
              AppIcon::mdi(editing ? u"notebookEdit"_s : u"notebook"_s));

    // Every change acts on the status anew, with no check for a picker already open. The bloc
    // therefore has to leave the date or time status before its next change, or a second picker
    // opens over the first.
    connect(m_bloc, &BlocBase::changed, this, [this] {
        const NoteFormState &state = m_bloc->state();
        react(state);
        draw(state);
    });
    // The load event went in before the slot above was connected, so whatever it changed is shown
    // by this call.
    draw(m_bloc->state());
}

// Safe to repeat at each change, since it only copies state into widgets. A labelIndex equal to no
// button's index leaves all the labels unmarked.
void NoteFormPage::draw(const NoteFormState &state)
{
    drawForm(state.color, state.titleController, state.bodyController, state.submitting);
    for (int i = 0; i < int(m_labels.size()); ++i)
        m_labels[std::size_t(i)]->show(state.color, state.labelIndex == i);
    // Converted to local time, so the hour on the button is the user's own, from 0 to 23.
    const QDateTime alarm = QDateTime::fromMSecsSinceEpoch(state.alarm);
    m_date->setLabel(formatJalaliDate(state.alarm));
    m_time->setLabel(twoDigits(alarm.time().hour()) + u':' + twoDigits(alarm.time().minute()));
}

void NoteFormPage::react(const NoteFormState &state)
{
    switch (state.status) {
    case NoteCreateStatus::date: {
        DatePickerSheet::Options options;
        options.title = notes_texts::kChooseDate.toString();
        options.initialValue = state.alarm;
        options.mode = PDatePickerMode::day;
        auto *sheet = new DatePickerSheet(options);
        // With the page as context, the connection ends when the page is destroyed, and a late
        // choice reaches nobody.
        connect(sheet, &DatePickerSheet::selected, this, [this](qint64 millis) { m_bloc->add(NoteDateChosen{millis}); });
        // Held by a QPointer, which turns null by itself once the sheet is deleted.
        m_datePicker = sheet;
        sheet->show(this);
        break;
    }
    case NoteCreateStatus::time: {
        const QTime time = QDateTime::fromMSecsSinceEpoch(state.alarm).time();
        // The dialog takes a plain callback, which no connection cuts when the page goes. The
        // QPointer turns null with the bloc, and a time chosen after that is dropped.
        const QPointer<NoteFormBloc> bloc(m_bloc);
        m_timeDialog = NoteTimeDialog::show(this, time.hour(), time.minute(), [bloc](int hour, int minute) {
            if (bloc)
                bloc->add(NoteTimeChosen{hour, minute});
        });
        break;
    }
    case NoteCreateStatus::close: closeOnce(); break;
    // The other statuses open nothing; what they alter on screen is left to draw, which runs next.
    default: break;
    }
}

QWidget *buildNoteFormPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session above the parent there is nothing to load from, so an empty widget stands
    // in and the caller still gets a page.
    if (!session)
        return new QWidget(parent);
    return new NoteFormPage(*session, routeText(request.value), parent);
}

} // namespace dv
