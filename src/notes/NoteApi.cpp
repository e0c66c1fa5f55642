/*
 * Builds the create, update and delete calls for notes and hands each to the shared client, whose
 * task is returned as it is. Update and delete first turn the id into a path; without one they
 * answer with nothing and the client is never called.
 */
#include "notes/NoteApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// A coroutine that ends at once, so update and remove, which are plain functions, can still return
// a task the caller awaits as usual.
NoteApi::Answer noNoteAnswer() { co_return std::nullopt; }

} // namespace

json::object NoteApi::bodyOf(const NoteBody &note)
{
    json::object body;
    body["title"] = toJsonString(note.title);
    body["body"] = toJsonString(note.body);
    body["color"] = toJsonString(note.color);
    body["alarm"] = note.alarm;
    return body;
}

NoteApi::Answer NoteApi::create(TokenPair tokens, NoteBody note)
{
    return m_client.request(ApiRequest(u"note"_s, std::move(tokens)).withMethod(u"POST"_s).withData(bodyOf(note)));
}

NoteApi::Answer NoteApi::update(TokenPair tokens, QString serverId, NoteBody note)
{
    const auto path = pathWithSegment(u"note/", serverId);
    if (!path)
        return noNoteAnswer();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"PUT"_s).withData(bodyOf(note)));
}

NoteApi::Answer NoteApi::remove(TokenPair tokens, QString serverId)
{
    const auto path = pathWithSegment(u"note/", serverId);
    if (!path)
        return noNoteAnswer();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"DELETE"_s).withData(json::object()));
}

} // namespace dv
