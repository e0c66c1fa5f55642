/*
 * Serves the account screens by joining server calls with the local store. A call sends its
 * request, waits for the answer and only then writes, so no answer leaves the stored user as it
 * was; where the reply's data is used, it is checked before the write. The profile's calls send
 * the token pair of the current user, and what they store goes through the local source. Since the
 * signed-in user may change during a wait, the calls that merge a reply into the account read that
 * user again afterwards.
 */
#include "repositories/AccountRepository.h"

#include "repositories/CityRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiClient.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "store/entities/City.h"
#include "store/entities/Location.h"
#include "store/entities/PersonalInfo.h"

#include <boost/json/value.hpp>

namespace dv {

std::optional<QString> AccountRepository::storedAccessToken(const QString &serverId, UserType type,
                                                            const QString &parentServerId) const
{
    return m_local.findAccessToken(serverId, type, parentServerId);
}

std::optional<QString> AccountRepository::storedRefreshToken(const QString &serverId, UserType type,
                                                             const QString &parentServerId) const
{
    return m_local.findRefreshToken(serverId, type, parentServerId);
}

std::vector<City> AccountRepository::loadCities() const
{
    return ServiceLocator::get<CityRepository>(m_hub)->getAll<City>();
}

AccessRights AccountRepository::accessRights() const
{
    auto users = ServiceLocator::get<UserRepository>(m_hub);
    return AccessRights(users->currentUser(), users);
}

AccessRights AccountRepository::accessRights(bool allowCached) const
{
    if (allowCached)
        return accessRights();
    auto users = ServiceLocator::get<UserRepository>(m_hub);
    // With nobody signed in a default-built User stands in, so the rights are still built on a
    // user.
    return AccessRights(users->findCurrentUser().value_or(User{}), users);
}

std::optional<User> AccountRepository::userById(std::optional<qint64> localId) const
{
    auto users = ServiceLocator::get<UserRepository>(m_hub);
    // No id and an unusable id are different cases: without one the signed-in user is meant, while
    // 0 or a negative number names no stored row and gives nothing, not the signed-in user.
    if (!localId)
        return users->currentUser();
    if (*localId <= 0)
        return std::nullopt;
    return users->getById<User>(ObjectId(*localId));
}

std::vector<User> AccountRepository::agencyMembers(const std::optional<User> &owner) const
{
    const auto account = owner ? owner : accessRights().accountOwner();
    if (!account)
        return {};
    return ServiceLocator::get<UserRepository>(m_hub)->agentsOf(ObjectId(account->id));
}

QCoro::Task<bool> AccountRepository::downloadProvinces()
{
    // This request carries no token pair, unlike the profile's calls, so it does not depend on a
    // current user.
    const auto answer = co_await m_session.client().request(ApiRequest(QStringLiteral("province")).withMethod(QStringLiteral("GET")));
    if (!answer)
        co_return false;
    const auto *records = jsonListOrNull(*answer, "data");
    if (!records)
        throw JsonTypeError("the province answer holds no list");
    m_local.saveProvincesAndCities(*records);
    co_return true;
}

namespace {

namespace json = boost::json;

// With nobody signed in the pair is empty, and a missing token becomes an empty text. The pair is
// read while a request is being built, so a call sends the tokens held at that moment.
TokenPair cachedTokens(LocalStore &hub)
{
    const auto user = ServiceLocator::get<UserRepository>(hub)->currentUser();
    if (!user)
        return {};
    return TokenPair(user->accessToken.value_or(QString()), user->refreshToken.value_or(QString()));
}

json::value numberOrNull(const std::optional<double> &value)
{
    return value ? json::value(*value) : json::value(nullptr);
}

// A confirmation reply must carry an account: its id and number as texts.
void checkAccountRecord(const json::object &record)
{
    const auto id = jsonStringOrNull(record, "_id");
    const auto mobile = jsonStringOrNull(record, "mobile");
    if (!id || !mobile)
        throw JsonTypeError("the reply holds no account record");
}

} // namespace

// Every key is present in the body: a value the user lacks goes out as null instead of being left
// out. For a user with a city but no location and no info record, "city_id" comes from the city,
// while "lat", "lng" and the eight entries of "info" are null.
json::object AccountRepository::profileBody(const User &user)
{
    const auto city = user.city.target();
    const auto location = user.location.target();
    const auto info = user.info.target();
    // Takes a pointer to a member, so one lambda reads any optional text of PersonalInfo and gives
    // null for it when the user has no such record.
    const auto infoText = [&info](std::optional<QString> PersonalInfo::*field) {
        return info ? toJsonValue((*info).*field) : json::value(nullptr);
    };
    json::object map;
    map["lat"] = location ? numberOrNull(location->lat) : json::value(nullptr);
    map["lng"] = location ? numberOrNull(location->lng) : json::value(nullptr);
    json::object details;
    details["site"] = infoText(&PersonalInfo::site);
    details["address"] = infoText(&PersonalInfo::address);
    details["phone_1"] = infoText(&PersonalInfo::phone1);
    details["phone_2"] = infoText(&PersonalInfo::phone2);
    details["mobile_1"] = infoText(&PersonalInfo::mobile1);
    details["mobile_2"] = infoText(&PersonalInfo::mobile2);
    details["telegram"] = infoText(&PersonalInfo::telegram);
    details["instagram"] = infoText(&PersonalInfo::instagram);
    json::object body;
    body["name_family"] = toJsonValue(user.fullName);
    body["city_id"] = city ? toJsonValue(city->serverId) : json::value(nullptr);
    body["business_name"] = toJsonValue(user.businessName);
    body["union_code"] = toJsonValue(user.unionCode);
    body["map"] = std::move(map);
    body["info"] = std::move(details);
    body["desc"] = toJsonValue(user.description);
    return body;
}

// What is stored after the answer is the user passed in; the reply's data is not read. The user is
// taken by value so that the coroutine owns its copy across the wait.
QCoro::Task<bool> AccountRepository::updateProfile(User user)
{
    const auto answer = co_await m_session.client().request(ApiRequest(QStringLiteral("account"), cachedTokens(m_hub))
                                                                 .withVersion(2)
                                                                 .withMethod(QStringLiteral("PUT"))
                                                                 .withData(profileBody(user)));
    if (!answer)
        co_return false;
    m_local.saveUser(user);
    co_return true;
}

QCoro::Task<bool> AccountRepository::requestEmailVerification(QString email)
{
    if (!m_local.currentUser())
        co_return false;
    json::object body;
    body["email"] = toJsonString(email);
    const auto answer = co_await m_session.client().request(
        ApiRequest(QStringLiteral("account/verify_email"), cachedTokens(m_hub))
            .withMethod(QStringLiteral("PUT"))
            .withData(std::move(body)));
    if (!answer)
        co_return false;
    static const json::object kNone;
    const json::object *record = jsonMapOrNull(*answer, "data");
    // A reply without "data" is checked as an empty object, which has no "_id" and therefore
    // throws. Past this line record is not null, and the dereferences below depend on that.
    checkAccountRecord(record ? *record : kNone);
    const auto verified = jsonIntOrNull(*record, "email_verified");
    const json::object *info = jsonMapOrNull(*record, "info");
    const auto address = info ? jsonStringOrNull(*info, "email") : std::nullopt;
    auto user = m_local.currentUser();
    // The user may have signed out during the wait; the reply then has no account to be stored on.
    if (!user)
        co_return false;
    // The user is read again from the store: only the two e-mail fields change, so
    // whatever else the screen holds unsaved stays its own.
    user->email_verified = verified;
    // The address belongs to the user's info record and is dropped when there is none; the status
    // is saved either way.
    if (const auto details = user->info.target())
        details->email = address;
    m_local.saveUser(*user);
    co_return true;
}

QCoro::Task<std::optional<QString>> AccountRepository::changeProfileImage(QString method, json::object body)
{
    const auto answer = co_await m_session.client().request(
        ApiRequest(QStringLiteral("account/profile"), cachedTokens(m_hub)).withMethod(method).withData(std::move(body)));
    if (!answer)
        co_return std::nullopt;
    const json::object *data = jsonMapOrNull(*answer, "data");
    // The key's presence is tested apart from its value. Without the key nothing is stored and
    // nothing is returned; with a null value the stored picture is cleared and the caller gets the
    // empty text, which tells a removed picture from a failed call.
    if (!data || !data->contains("profile_image"))
        co_return std::nullopt;
    const auto image = jsonStringOrNull(*data, "profile_image");
    auto user = m_local.currentUser();
    if (!user)
        co_return std::nullopt;
    user->image = image;
    m_local.saveUser(*user);
    co_return image.value_or(QString());
}

QCoro::Task<std::optional<QString>> AccountRepository::setProfileImage(QString location)
{
    json::object body;
    body["image"] = toJsonString(location);
    co_return co_await changeProfileImage(QStringLiteral("PUT"), std::move(body));
}

QCoro::Task<std::optional<QString>> AccountRepository::removeProfileImage()
{
    co_return co_await changeProfileImage(QStringLiteral("DELETE"), {});
}

QCoro::Task<int> AccountRepository::verifyNationalCode(QString mobile, QString nationalCode)
{
    json::object body;
    body["national_code"] = toJsonString(nationalCode);
    body["mobile"] = toJsonString(mobile);
    const auto answer = co_await m_session.client().request(
        ApiRequest(QStringLiteral("jibit/set_national_code"), cachedTokens(m_hub))
            .withMethod(QStringLiteral("PUT"))
            .withData(std::move(body)));
    if (!answer)
        co_return -1;
    // A reply without its data is broken, not a refusal: the caller says so.
    const json::object *data = jsonMapOrNull(*answer, "data");
    if (!data)
        throw JsonTypeError("the national-code reply holds no data");
    // A missing "match" counts as a refusal and gives 0; only a true value marks the user and
    // gives 1.
    if (jsonBoolOrNull(*data, "match").value_or(false)) {
        m_local.markIdentityVerified();
        co_return 1;
    }
    co_return 0;
}

} // namespace dv
