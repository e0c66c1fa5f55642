/*
 * Brings account data from the server into the local store and answers questions about the users
 * signed in here. Most calls go straight to the UserRepository that the service locator gives for
 * the hub. The longer work is done here: turning an agency event into an agent record, handing one
 * agent's files and access to another, and filling in provinces and cities. The last two each
 * write inside a single write transaction.
 */
#include "repositories/AccountLocalSource.h"

#include "repositories/BinderRepository.h"
#include "repositories/CityRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"
#include "store/entities/File.h"
#include "store/entities/Province.h"

#include <QtCore/QHash>

namespace json = boost::json;

namespace dv {

namespace {

// An agency event's agent record: "agent_ref" with the event's own facts about the
// membership copied in, so that the agent reader finds them where the download puts them.
json::object agentRecordOfEvent(const json::object &event, bool userRefRequired)
{
    json::object record = jsonMap(event, "agent_ref");
    // A required user_ref is read from the event through jsonMap. Otherwise an absent or text one
    // leaves what agent_ref holds, an object replaces it, and anything else, null included,
    // throws.
    if (userRefRequired) {
        record["user_ref"] = jsonMap(event, "user_ref");
    } else if (const auto userRef = event.find("user_ref"); userRef != event.end() && !userRef->value().is_string()) {
        if (!userRef->value().is_object())
            throw JsonTypeError("the event's \"user_ref\" is neither a text nor an object");
        record["user_ref"] = userRef->value();
    }
    if (const auto device = event.find("device"); device != event.end() && !device->value().is_null())
        record["device"] = device->value();
    // Unlike device, which is copied only when it has a value, these keys are overwritten in each
    // case. If agent_ref has a status and the event has none, the record's status becomes null, so
    // an old value does not pass for the event's.
    for (const char *key : {"reset", "access", "type", "date", "status"}) {
        const auto value = event.find(key);
        record[key] = value != event.end() ? value->value() : json::value();
    }
    return record;
}

} // namespace

UserRepository &AccountLocalSource::users() const
{
    return *ServiceLocator::get<UserRepository>(m_hub);
}

void AccountLocalSource::reloadCurrentUser()
{
    m_hub.reloadCurrentUser();
}

void AccountLocalSource::logoutCurrent()
{
    users().logoutCurrentAccount();
}

std::optional<User> AccountLocalSource::currentUser() const
{
    return users().currentUser();
}

QStringList AccountLocalSource::loggedInMobiles() const
{
    QStringList mobiles;
    for (const auto &user : users().box<User>().query(User_::loggedIn.equals(true)).order(User_::id).build().find()) {
        // Users without a mobile share one empty entry in the list. Ordering by id keeps the
        // sequence the same from call to call.
        const QString mobile = user.mobile.value_or(QString());
        if (!mobiles.contains(mobile))
            mobiles.append(mobile);
    }
    return mobiles;
}

std::vector<User> AccountLocalSource::findUsersByServerId(const QString &serverId) const
{
    return users().findAllByServerId(serverId);
}

std::optional<User> AccountLocalSource::findSignedInByRefreshToken(const QString &refreshToken) const
{
    // An empty token identifies nobody, and searching for it could match a user stored with an
    // empty one.
    if (refreshToken.isEmpty())
        return std::nullopt;
    // Tokens are sealed in the store, so they are compared as read rather than queried.
    const std::vector<User> signedIn = users().box<User>().query(User_::loggedIn.equals(true)).order(User_::id).build().find();
    for (const User &user : signedIn) {
        if (user.refreshToken == refreshToken)
            return user;
    }
    return std::nullopt;
}

void AccountLocalSource::saveLastSyncTime(qint64 timestamp)
{
    users().saveSyncTime(timestamp);
}

void AccountLocalSource::saveUser(User &user)
{
    users().save(user);
}

bool AccountLocalSource::markIdentityVerified()
{
    return users().markCurrentIdentityVerified();
}

User AccountLocalSource::upsertAgent(const json::object &data)
{
    return users().upsertAgentFromJson(agentRecordOfEvent(data, false));
}

// Removes an agent and, when append is given, first makes the successor and hands the files and
// the binder and shelf access over. The old row goes last, because the files are found by its id
// and the access lists are changed by comparing both agents. With append null the agent is removed
// without a handover.
void AccountLocalSource::replaceAgent(const json::object *append, const json::object &remove)
{
    UserRepository &people = users();
    try {
        people.inWriteTransaction([&] {
            const auto removed = people.updateAgentFromJson(remove);
            // When the leaving agent is not found, the successor is not added either.
            if (!removed)
                return;
            if (append) {
                const User added = people.upsertAgentFromJson(agentRecordOfEvent(*append, true));
                auto &files = *ServiceLocator::get<FileRepository>(m_hub);
                std::vector<File> handedOver = files.findByAgent(ObjectId(removed->id));
                // Only the copies in memory change here; putMany() below stores the new agent for
                // all of them together.
                for (File &file : handedOver)
                    file.agent.setTarget(added);
                files.putMany(handedOver);
                ServiceLocator::get<BinderRepository>(m_hub)->replaceAgentAccess(*removed, added);
                ServiceLocator::get<ShelfRepository>(m_hub)->replaceAgentAccess(*removed, added);
            }
            people.removeById<User>(ObjectId(removed->id));
        });
    } catch (...) {
        // The hub's current user is read again after a failure as well as after success, so that
        // it follows whatever the store now holds.
        m_hub.reloadCurrentUser();
        throw;
    }
    m_hub.reloadCurrentUser();
}

void AccountLocalSource::updateAccountFromJson(const json::object &record)
{
    users().updateFromJson(record);
}

void AccountLocalSource::applySetting(const json::object &data)
{
    auto user = users().currentUser();
    // Settings that arrive while no user is current are dropped.
    if (!user)
        return;
    users().setInvisibleToggles(jsonMap(data, "setting"), *user);
}

std::optional<QString> AccountLocalSource::findAccessToken(const QString &serverId, UserType type,
                                                           const QString &parentServerId) const
{
    return users().findAccessToken(serverId, type, parentServerId);
}

std::optional<QString> AccountLocalSource::findRefreshToken(const QString &serverId, UserType type,
                                                            const QString &parentServerId) const
{
    return users().findRefreshToken(serverId, type, parentServerId);
}

// Looks at cities alone: a store with provinces but no city still counts as missing them.
bool AccountLocalSource::citiesMissing() const
{
    return ServiceLocator::get<CityRepository>(m_hub)->box<City>().isEmpty();
}

void AccountLocalSource::saveProvincesAndCities(const boost::json::array &records)
{
    // One shape serves both kinds of record: without provinceRef it is a province, with it a city
    // of that province.
    struct Record {
        QString id;
        QString name;
        std::optional<QString> provinceRef;
    };
    // All records are read before the transaction opens, so a malformed one throws before anything
    // is written.
    std::vector<Record> read;
    read.reserve(records.size());
    for (const auto &value : records) {
        if (!value.is_object())
            throw JsonTypeError("a province record is not an object");
        const auto &object = value.get_object();
        read.push_back({jsonString(object, "_id"), jsonString(object, "name"), jsonStringOrNull(object, "province_ref")});
    }
    auto cities = ServiceLocator::get<CityRepository>(m_hub);
    cities->inWriteTransaction([&] {
        // Province ids are unique in the store: the first of each id is the one kept.
        QHash<QString, std::shared_ptr<Province>> provinces;
        for (const Province &stored : cities->getAll<Province>()) {
            if (stored.serverId)
                provinces.insert(*stored.serverId, std::make_shared<Province>(stored));
        }
        std::vector<Province> newProvinces;
        // Provinces are gathered in a pass of their own, so a city may come before its province in
        // the list. For example, province A twice, city B with ref A and city C with an unknown
        // ref X give one province, B linked to A, and C without a province.
        for (const Record &record : read) {
            if (record.provinceRef || provinces.contains(record.id))
                continue;
            Province province;
            province.title = record.name;
            province.serverId = record.id;
            newProvinces.push_back(province);
            // The null entry marks the id as taken, so a second record with it is skipped. The
            // real province replaces it after putMany(), as cities link by the store's object id
            // and not by the server's.
            provinces.insert(record.id, nullptr);
        }
        cities->putMany(newProvinces);
        for (const Province &province : newProvinces)
            provinces.insert(*province.serverId, std::make_shared<Province>(province));
        std::vector<City> newCities;
        for (const Record &record : read) {
            if (!record.provinceRef)
                continue;
            City city;
            city.serverId = record.id;
            city.title = record.name;
            // value() gives a null pointer for a province that is not known, and the city is then
            // stored without one instead of being left out.
            if (const auto province = provinces.value(*record.provinceRef))
                city.province.setTargetId(ObjectId(province->id));
            newCities.push_back(std::move(city));
        }
        cities->putMany(newCities);
    });
}

void AccountLocalSource::requestFullDownload()
{
    auto account = users().currentAccount();
    if (!account)
        return;
    // Nothing is downloaded here; clearing and saving this flag is the whole request. It is set on
    // the current account, which is looked up separately from the current user.
    account->syncData = false;
    users().save(*account);
}

} // namespace dv
