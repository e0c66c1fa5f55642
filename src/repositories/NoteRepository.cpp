#include "repositories/NoteRepository.h"

#include "server/JsonFields.h"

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

} // namespace dv
