/*
 * Holds the state of the note form and carries its argument to and from JSON. Loading reads the
 * argument into the state and creates the two text controllers; later events each publish a
 * changed copy of a few fields. Typed text lives in the controllers, which states share by
 * pointer, and is read only on submit. Submitting passes the gathered values to the note service
 * and ends in the close status.
 */
#include "notes/NoteFormBloc.h"

#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"
#include "notes/NoteColors.h"
#include "notes/SavedItems.h"
#include "server/JsonFields.h"

#include <QtCore/QDateTime>

#include <boost/json/parse.hpp>

namespace dv {

namespace json = boost::json;

json::object NoteFormArgs::toJson() const
{
    json::object out;
    out["color"] = toJsonString(color);
    out["date"] = date;
    if (noteId)
        out["note_id"] = *noteId;
    if (title)
        out["title"] = toJsonString(*title);
    if (body)
        out["body"] = toJsonString(*body);
    return out;
}

std::optional<NoteFormArgs> NoteFormArgs::fromJson(const QString &text)
{
    boost::system::error_code error;
    // With the error code passed in, malformed text is reported through it rather than thrown; the
    // object check then turns away arrays and plain values.
    const json::value value = json::parse(text.toStdString(), error);
    if (error || !value.is_object())
        return std::nullopt;
    const json::object &object = value.as_object();
    // One key of the wrong type discards the whole argument, so a form is never filled from part
    // of it.
    try {
        NoteFormArgs args;
        args.color = jsonString(object, "color");
        args.date = jsonInt(object, "date");
        args.noteId = jsonIntOrNull(object, "note_id");
        args.title = jsonStringOrNull(object, "title");
        args.body = jsonStringOrNull(object, "body");
        return args;
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
}

NoteFormArgs NoteFormArgs::forNewNote(qint64 now)
{
    return NoteFormArgs{colorToHex(paletteColorForCode(1)), now, std::nullopt, std::nullopt, std::nullopt};
}

NoteFormArgs NoteFormArgs::forNote(const Note &note, qint64 now)
{
    // Migration comes first because noteColorForTheme knows only the present palette: "#b2ebf2"
    // must become "#b4ded4" before its pair can be found.
    return NoteFormArgs{colorToHex(noteColorForTheme(migrateNoteColor(note.color))), note.alarmDate.value_or(now),
                        note.id, note.title, note.body};
}

NoteFormBloc::NoteFormBloc(NoteService service, std::optional<PendingRouteResult> result, QObject *parent)
    : SavingFormBloc(std::move(result), parent), m_notes(std::move(service))
{
    on(&NoteFormBloc::onLoad);
    on(&NoteFormBloc::onLabel);
    on(&NoteFormBloc::onColor);
    on(&NoteFormBloc::onDatePicker);
    on(&NoteFormBloc::onDate);
    on(&NoteFormBloc::onTimePicker);
    on(&NoteFormBloc::onTime);
    on(&NoteFormBloc::onSubmit);
}

QCoro::Task<> NoteFormBloc::onLoad(NoteFormLoaded event)
{
    // An argument that does not read opens a new note rather than an empty page.
    const NoteFormArgs args = NoteFormArgs::fromJson(event.argument).value_or(NoteFormArgs::forNewNote(m_notes.now()));
    publishWith([&](NoteFormState &next) {
        next.status = NoteCreateStatus::normal;
        next.noteId = args.noteId;
        // A colour that does not read falls back to code 1, while the other fields of the argument
        // are still used.
        next.color = colorFromHex(args.color).value_or(paletteColorForCode(1));
        next.alarm = args.date;
        next.titleController = std::make_shared<TextController>(args.title.value_or(QString()));
        next.bodyController = std::make_shared<TextController>(args.body.value_or(QString()));
    });
    co_return;
}

QCoro::Task<> NoteFormBloc::onLabel(NoteLabelChosen event)
{
    // Before onLoad there is no controller; the label's text is then dropped, but its index and
    // colour are still published.
    if (state().titleController)
        state().titleController->setText(event.label);
    publishWith([&](NoteFormState &next) {
        next.status = NoteCreateStatus::normal;
        next.labelIndex = event.index;
        next.color = paletteColorForCode(event.index);
    });
    co_return;
}

QCoro::Task<> NoteFormBloc::onColor(NoteColorChosen event)
{
    publishWith([&](NoteFormState &next) {
        next.status = NoteCreateStatus::normal;
        next.color = event.color;
    });
    co_return;
}

QCoro::Task<> NoteFormBloc::onDatePicker(NoteDatePickerRequested)
{
    // Only the status changes here; onDate sets it back to normal together with the moved alarm.
    publishWith([](NoteFormState &next) { next.status = NoteCreateStatus::date; });
    co_return;
}

QCoro::Task<> NoteFormBloc::onDate(NoteDateChosen event)
{
    // The day changes; the time of day, to the millisecond, stays.
    const QDateTime alarm = QDateTime::fromMSecsSinceEpoch(state().alarm);
    const QDate day = QDateTime::fromMSecsSinceEpoch(event.millis).date();
    // Only the local day of the event counts, not its time: an alarm on the 3rd at 14:30:05.250,
    // with the 9th chosen, moves to the 9th at 14:30:05.250.
    const qint64 moved = QDateTime(day, alarm.time()).toMSecsSinceEpoch();
    publishWith([&](NoteFormState &next) {
        next.status = NoteCreateStatus::normal;
        next.alarm = moved;
    });
    co_return;
}

QCoro::Task<> NoteFormBloc::onTimePicker(NoteTimePickerRequested)
{
    publishWith([](NoteFormState &next) { next.status = NoteCreateStatus::time; });
    co_return;
}

QCoro::Task<> NoteFormBloc::onTime(NoteTimeChosen event)
{
    // Hour and minute change; the day, the seconds and the milliseconds stay.
    const QDateTime alarm = QDateTime::fromMSecsSinceEpoch(state().alarm);
    const QTime old = alarm.time();
    // An alarm at 14:30:05.250 with 9 and 15 chosen becomes 09:15:05.250 on the same day. The hour
    // must be 0 to 23 and the minute 0 to 59, since QTime is invalid outside them.
    const qint64 moved =
        QDateTime(alarm.date(), QTime(event.hour, event.minute, old.second(), old.msec())).toMSecsSinceEpoch();
    publishWith([&](NoteFormState &next) {
        next.status = NoteCreateStatus::normal;
        next.alarm = moved;
    });
    co_return;
}

QCoro::Task<> NoteFormBloc::onSubmit(NoteFormSubmitted)
{
    if (!maySubmit())
        co_return;
    const NoteFormState &now = state();
    // The values are copied out before the save starts, because the state may be replaced while it
    // runs; the lambda captures these copies, not the reference.
    const QString title = now.titleController ? now.titleController->text() : QString();
    const QString body = now.bodyController ? now.bodyController->text() : QString();
    // Sent without alpha, unlike the form's argument, so that the stored text can match a palette
    // tone again.
    const QString color = colorToHex(now.color, false);
    const qint64 alarm = now.alarm;
    // Empty for a new note and set for an existing one, as forNewNote and forNote fill it.
    const std::optional<qint64> noteId = now.noteId;
    // Named: g++ 12 destroys the temporaries of an awaited expression twice.
    QCoro::Task<> submitting = submitWith<Note>([=, this] { return m_notes.save(title, body, color, alarm, noteId); },
                                                 NoteCreateStatus::close);
    co_await submitting;
}

} // namespace dv
