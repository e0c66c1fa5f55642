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

Condition<Note> ofCurrentUser(const std::optional<User> &user)
{
    return Note_::userServerId.equals(user ? user->serverId.value_or(QString()) : QString());
}

} // namespace

qint64 NoteRepository::countAllNotes() const
{
    return qint64(box<Note>().query(ofCurrentUser(currentUser())).build().count());
}

qint64 NoteRepository::countNotesDueToday(qint64 now) const
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
    const qint64 from = QDateTime(today, QTime(0, 0, 0)).toMSecsSinceEpoch();
    const qint64 to = QDateTime(today, QTime(23, 59, 0)).toMSecsSinceEpoch();
    return qint64(
        box<Note>().query(ofCurrentUser(currentUser()) & Note_::alarmDate.between(from, to)).build().count());
}

} // namespace dv
