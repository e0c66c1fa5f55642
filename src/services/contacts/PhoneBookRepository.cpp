/*
 * Sends contact saves and deletions to the server and carries each successful answer into the
 * store. Both coroutines read the tokens and start the request before the wait, then write through
 * a local source made on the spot. Without an answer they end early and leave the store unchanged.
 */
#include "services/contacts/PhoneBookRepository.h"

#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "sync/SessionTokens.h"

#include <QtCore/QDebug>

namespace dv {

QCoro::Task<std::optional<Contact>> PhoneBookRepository::saveContact(ContactFields fields, std::optional<QString> serverId)
{
    // Only the session and the hub are used after the wait: they outlive the facade.
    ApiClient &client = m_session.client();
    LocalStore &hub = m_hub;
    ContactApi api(client);
    const TokenPair tokens = currentTokenPair(hub);
    ContactApi::Answer call = serverId ? api.update(tokens, *serverId, std::move(fields)) : api.create(tokens, std::move(fields));
    const std::optional<Envelope> answer = co_await call;
    if (!answer)
        co_return std::nullopt;
    // The record can fail in two ways: "data" may be absent or no object, or the store write may
    // raise JsonTypeError. Both fall through to the one message below.
    const boost::json::value *data = answer->if_contains("data");
    try {
        if (data && data->is_object())
            co_return PhoneBookLocalSource(hub).upsertFromJson(data->as_object());
        qWarning() << "a saved contact came back without its record";
    } catch (const JsonTypeError &error) {
        qWarning() << "a saved contact's record is broken:" << error.what();
    }
    if (client.onMessage)
        client.onMessage(ApiClient::kConnectionErrorText.toString());
    co_return std::nullopt;
}

QCoro::Task<bool> PhoneBookRepository::deleteContact(QString serverId, qint64 roleCode)
{
    // Taken as a local because m_hub is reached through this facade, which may be gone after the
    // wait.
    LocalStore &hub = m_hub;
    ContactApi::Answer call = ContactApi(m_session.client()).remove(currentTokenPair(hub), serverId, roleCode);
    const std::optional<Envelope> answer = co_await call;
    if (!answer)
        co_return false;
    co_return PhoneBookLocalSource(hub).removeContact(serverId, roleCode);
}

} // namespace dv
