/*
 * Builds the phone book's create, update and delete requests and passes them to the client. Update
 * and delete first turn the id into a path and stop without sending when that gives none. Create
 * and update share one set of values, to which create adds the role.
 */
#include "services/contacts/ContactApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// A coroutine that ends at once, so that a caller awaits a call that was not sent just like one
// that was.
ContactApi::Answer nothing() { co_return std::nullopt; }

} // namespace

json::object ContactApi::updateBody(const ContactFields &fields)
{
    // Absent values are written too, so the body has the same seven keys whatever the contact
    // holds.
    json::object body;
    body["name_family"] = toJsonValue(fields.fullName);
    body["mobile_1"] = toJsonValue(fields.mobile);
    body["mobile_2"] = toJsonValue(fields.mobile2);
    body["phone_1"] = toJsonValue(fields.phone);
    body["phone_2"] = toJsonValue(fields.phone2);
    body["address"] = toJsonValue(fields.address);
    body["job"] = toJsonValue(fields.job);
    return body;
}

json::object ContactApi::createBody(const ContactFields &fields)
{
    json::object body = updateBody(fields);
    // Only creation states a role; an update sends no "type".
    body["type"] = kCreatedRole;
    return body;
}

ContactApi::Answer ContactApi::create(TokenPair tokens, ContactFields fields)
{
    return m_client.request(ApiRequest(u"contact"_s, std::move(tokens)).withMethod(u"POST"_s).withData(createBody(fields)));
}

ContactApi::Answer ContactApi::update(TokenPair tokens, QString serverId, ContactFields fields)
{
    // Without this test an unusable id would leave "contact/", which names the collection instead
    // of one contact.
    const auto path = pathWithSegment(u"contact/", serverId);
    if (!path)
        return nothing();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"PUT"_s).withData(updateBody(fields)));
}

ContactApi::Answer ContactApi::remove(TokenPair tokens, QString serverId, qint64 roleCode)
{
    const auto path = pathWithSegment(u"contact/", serverId);
    if (!path)
        return nothing();
    // The double braces make an object with the single key "type"; the role goes in the body
    // because the path names only the contact.
    return m_client.request(
        ApiRequest(*path, std::move(tokens)).withMethod(u"DELETE"_s).withData(json::object{{"type", roleCode}}));
}

} // namespace dv
