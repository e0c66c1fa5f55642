/*
 * Turns note records into local notes and answers the counts and the list of the signed-in user's
 * notes. upsertFromJson looks up, fills and puts a note inside one write transaction, with
 * noteFromJson doing the reading. The counts and the list start from ofCurrentUser, and whatever
 * concerns today takes its range from todayBounds, so both agree on which reminders are due.
 */
#include "repositories/NoteRepository.h"

#include "server/JsonFields.h"
#include "store/entities/User.h"

#include <QtCore/QDateTime>

namespace dv {

std::optional<Note> NoteRepository::findByServerId(const QString &serverId) const
{
    return box<Note>().query(Note_::serverId.equals(serverId)).build().findFirst();
}

bool NoteRepository::removeByServerId(const QString &serverId)
{
    return box<Note>().query(Note_::serverId.equals(serverId)).build().remove() > 0;
}

Note NoteRepository::noteFromJson(const boost::json::object &record, bool dateMayBeAbsent) const
{
    const QString serverId = jsonString(record, "_id");
    const auto userServerId = jsonStringOrNull(record, "user_ref");
    const auto title = jsonStringOrNull(record, "title");
    const auto body = jsonStringOrNull(record, "body");
    const auto color = jsonStringOrNull(record, "color");
    std::optional<qint64> alarm;
    // An absent date that is allowed leaves alarm empty, and that empty value then also clears the
    // reminder of a note already stored.
    if (!dateMayBeAbsent || record.contains("date"))
        alarm = jsonIntOrNull(jsonMap(record, "date"), "alarm");
    const auto updatedAt = jsonIntOrNull(record, "updated_at");

    Note note = findByServerId(serverId).value_or(Note{});
    const auto user = currentUser();
    note.serverId = serverId;
    note.user.setTargetId(user ? user->id : 0);
    note.userServerId = userServerId;
    note.title = title;
    note.body = body;
    note.color = color;
    note.alarmDate = alarm;
    note.createDate = updatedAt;
    return note;
}

Note NoteRepository::upsertFromJson(const boost::json::object &record)
{
    return inWriteTransaction([&] {
        Note note = noteFromJson(record);
        put(note);
        return note;
    });
}

namespace {

// Matches the user_ref text taken from the record, not the local user link that noteFromJson sets,
// so a note whose user_ref names someone else is stored but neither counted nor listed.
Condition<Note> ofCurrentUser(const std::optional<User> &user)
{
    return Note_::userServerId.equals(user ? user->serverId.value_or(QString()) : QString());
}

} // namespace

qint64 NoteRepository::countAllNotes() const
{
    return qint64(box<Note>().query(ofCurrentUser(currentUser())).build().count());
}

std::pair<qint64, qint64> NoteRepository::todayBounds(qint64 now)
{
    // Both ends come from the local calendar date. With UTC as local time, now = 90000000 (01:00
    // on 2 January 1970) gives 86400000 and 172740000.
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
    return {QDateTime(today, QTime(0, 0, 0)).toMSecsSinceEpoch(), QDateTime(today, QTime(23, 59, 0)).toMSecsSinceEpoch()};
}

qint64 NoteRepository::countNotesDueToday(qint64 now) const
{
    const auto [from, to] = todayBounds(now);
    return qint64(
        box<Note>().query(ofCurrentUser(currentUser()) & Note_::alarmDate.between(from, to)).build().count());
}

std::vector<Note> NoteRepository::notesForPage(bool todayOnly, const std::optional<QString> &search, qint64 now) const
{
    Condition<Note> condition = ofCurrentUser(currentUser());
    // An emptied search box filters nothing, also not the notes without title and body.
    if (search && !search->isEmpty()) {
        const QString text = normaliseDigits(*search);
        condition = condition & (Note_::body.contains(text) | Note_::title.contains(text));
    }
    if (todayOnly) {
        const auto [from, to] = todayBounds(now);
        condition = condition & Note_::alarmDate.between(from, to);
    }
    auto query = box<Note>().query(condition).order(Note_::alarmDate, OrderFlag::descending).build();
    // The limit cuts after sorting: of 350 matches, the last 50 in that order are left out.
    query.limit(kPageLimit);
    return query.find();
}

} // namespace dv
