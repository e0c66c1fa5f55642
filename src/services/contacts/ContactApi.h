#pragma once

#include "server/ApiClient.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// What the phone book sends of a contact; an absent value goes as JSON null.
struct ContactFields {
    std::optional<QString> fullName;
    std::optional<QString> mobile;
    std::optional<QString> mobile2;
    std::optional<QString> phone;
    std::optional<QString> phone2;
    std::optional<QString> address;
    std::optional<QString> job;
};

// The phone book's calls of the agency server. An id travels as one percent-encoded path
// segment; a call without a usable id is not sent (it would name the collection) and
// ends with nothing.
class ContactApi {
public:
    using Answer = QCoro::Task<std::optional<Envelope>>;
    // Every contact made in the phone book itself has the role "other".
    static constexpr qint64 kCreatedRole = 18;

    explicit ContactApi(ApiClient &client) : m_client(client) {}

    // POST "contact": the seven values and "type" 18; the answer's data is the record.
    Answer create(TokenPair tokens, ContactFields fields);
    // PUT "contact/<id>" with the seven values.
    Answer update(TokenPair tokens, QString serverId, ContactFields fields);
    // DELETE "contact/<id>" with {"type": role}: the server drops that role only.
    Answer remove(TokenPair tokens, QString serverId, qint64 roleCode);

    // The bodies, keys in the order the server reads them.
    static boost::json::object updateBody(const ContactFields &fields);
    static boost::json::object createBody(const ContactFields &fields);

private:
    ApiClient &m_client;
};

} // namespace dv
