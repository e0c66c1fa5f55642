/*
 * Stores accounts and their agents as rows of one box, fills them from server records, and looks
 * up who is signed in, who works for whom and which tokens a person has. Record writers go through
 * writeUsers, fill a User in memory with the read helpers and save it as the last step. setCurrent
 * and logoutCurrentAccount move the current flag from one row to another. Sync times are guarded
 * by m_syncHolds, which maps an account id to the earliest failed change: while an entry stands,
 * saveSyncTime stores earlier times alone, and saveSyncTimeOfSync can lift it.
 */
#include "repositories/UserRepository.h"

#include "platform/DeviceInfo.h"
#include "repositories/CityRepository.h"
#include "repositories/FileRecordMapper.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"
#include "store/entities/City.h"
#include "store/entities/FormToggle.h"

#include <QtCore/QDateTime>
#include <QtCore/QLoggingCategory>

#include <boost/json/parse.hpp>

#include <utility>

namespace json = boost::json;

Q_LOGGING_CATEGORY(lcSyncTime, "dv.repositories.synctime", QtInfoMsg)

namespace dv {

namespace {

// The sync time a server gave, checked once where it would be stored.
std::optional<qint64> possibleSyncTime(qint64 timestamp)
{
    // An impossible time is logged and becomes nullopt, which lets callers still mark the account
    // as synced without storing a time.
    if (isPossibleSyncTime(timestamp, QDateTime::currentSecsSinceEpoch()))
        return timestamp;
    qCWarning(lcSyncTime).nospace() << "sync time " << timestamp << " not stored: "
                                    << (timestamp < 0 ? "it lies before 1970"
                                                      : "it lies more than a day ahead of this device's clock");
    return std::nullopt;
}

} // namespace

// Past times of any age pass, since the difference is then negative; the lead matters for times
// ahead of now. Testing the sign first also keeps a hugely negative timestamp out of the
// subtraction, where it could overflow.
bool isPossibleSyncTime(qint64 timestamp, qint64 now)
{
    return timestamp >= 0 && timestamp - now <= kLargestSyncTimeLead;
}

// Asks the store for the flagged row and does not consult the hub's cached user.
std::optional<User> UserRepository::findCurrentUser() const
{
    return box<User>().query(User_::current.equals(true)).build().findFirst();
}

bool UserRepository::markCurrentIdentityVerified()
{
    auto user = currentUser();
    if (!user)
        return false;
    user->identityVerified = true;
    save(*user);
    return true;
}

void UserRepository::saveSyncTime(qint64 timestamp, bool markSynced)
{
    auto account = currentAccount();
    if (!account)
        return;
    storeSyncTime(*account, possibleSyncTime(timestamp), markSynced);
}

// Writes the time, the synced flag or both, and skips the save when neither applies. With a hold
// at 500, a time of 499 is stored but 500 is not; markSynced still sets the flag in that case.
void UserRepository::storeSyncTime(User &account, std::optional<qint64> timestamp, bool markSynced)
{
    // A later time would skip the change that failed: the next sync starts from before it.
    const auto hold = m_syncHolds.constFind(account.id);
    const bool kept = timestamp && (hold == m_syncHolds.cend() || *timestamp < *hold);
    if (!kept && !markSynced)
        return;
    if (kept)
        account.updatedDate = *timestamp;
    if (markSynced)
        account.syncData = true;
    save(account);
}

// Records where the next sync must start from and tells the caller whether to ask for one. The
// return value is true for the first failure since noteSyncStarted and false for those after it,
// so a burst of failures asks once.
bool UserRepository::holdSyncTime(std::optional<qint64> failedAt)
{
    if (const auto account = currentAccount()) {
        // A failure of unknown time holds from the last stored sync time, the latest point known
        // to be covered.
        const qint64 from = failedAt.value_or(account->updatedDate);
        const auto hold = m_syncHolds.constFind(account->id);
        // The earliest failure wins: with a hold at 500, a failure at 450 lowers it to 450, and a
        // later one at 600 changes nothing.
        if (hold == m_syncHolds.cend() || from < *hold)
            m_syncHolds.insert(account->id, from);
    }
    return !std::exchange(m_syncAsked, true);
}

// Lets the next failure ask for a sync again; the holds themselves stay until a sync's answer
// lifts them.
void UserRepository::noteSyncStarted() { m_syncAsked = false; }

void UserRepository::saveSyncTimeOfSync(qint64 timestamp)
{
    auto account = currentAccount();
    if (!account)
        return;
    const std::optional<qint64> possible = possibleSyncTime(timestamp);
    // An answer of an unknown time may not have covered the change that failed.
    const auto hold = m_syncHolds.constFind(account->id);
    // The hold must go before storeSyncTime runs, which would otherwise refuse this very time.
    // With a hold at 500, an answer of 500 lifts it and is stored; an answer of 499 is stored too
    // but leaves the hold standing.
    if (possible && hold != m_syncHolds.cend() && *possible >= *hold)
        m_syncHolds.remove(account->id);
    // The account is marked synced even if the time was impossible; its stored time then stays as
    // it was.
    storeSyncTime(*account, possible, true);
}

std::optional<qint64> UserRepository::syncTimeHeldAt() const
{
    const auto account = currentAccount();
    if (!account)
        return std::nullopt;
    const auto hold = m_syncHolds.constFind(account->id);
    return hold == m_syncHolds.cend() ? std::nullopt : std::optional<qint64>(*hold);
}

// Marks the given user in memory alone, so the caller has to save it afterwards. The previous
// current row is cleared and saved here, unless it is the same row, whose separate copy must not
// be written over the caller's.
void UserRepository::setCurrent(User &user)
{
    user.current = true;
    auto previous = findCurrentUser();
    if (previous && previous->id != user.id) {
        previous->current = false;
        save(*previous);
    }
}

void UserRepository::logoutCurrentAccount()
{
    auto current = findCurrentUser();
    if (!current)
        return;
    current->loggedIn = false;
    current->current = false;
    // Saved before the search for a successor, so the query sees this account as signed out and
    // cannot pick it again.
    save(*current);
    auto next = box<User>()
                      .query(User_::current.equals(false) & User_::loggedIn.equals(true))
                      .order(User_::id)
                      .build()
                      .findFirst();
    // With no other signed-in account there is no row left to save as current, so the hub is told
    // to reload directly.
    if (!next) {
        hub().reloadCurrentUser();
        return;
    }
    next->current = true;
    save(*next);
}

std::vector<User> UserRepository::agentsOf(ObjectId accountId) const
{
    // An id of 0 stands for no account, which has no agents; the query is skipped.
    if (accountId == 0)
        return {};
    return box<User>().query(User_::parentId.equals(accountId)).order(User_::id).build().find();
}

quint64 UserRepository::countAgentsOf(ObjectId accountId) const
{
    if (accountId == 0)
        return 0;
    return box<User>().query(User_::parentId.equals(accountId)).build().count();
}

std::vector<User> UserRepository::searchAgents(ObjectId accountId, const QString &text, int sortKey) const
{
    if (accountId == 0)
        return {};
    Condition<User> condition = User_::parentId.equals(accountId);
    const QString needle = normaliseDigits(text);
    // An empty text adds no condition, so the search then returns the account's whole set of
    // agents.
    if (!needle.isEmpty())
        condition &= User_::fullName.contains(needle);
    // Any sortKey outside 1 to 4 falls back to the order of ids.
    auto query = box<User>().query(condition);
    switch (sortKey) {
    case 1: query.order(User_::fullName); break;
    case 2: query.order(User_::fullName, OrderFlag::descending); break;
    case 3: query.order(User_::dbAgentType); break;
    case 4: query.order(User_::dbAgentType, OrderFlag::descending); break;
    default: query.order(User_::id); break;
    }
    return query.build().find();
}

// One person can have several rows, for instance as an agent under different accounts. The order
// by id makes the first match in findToken predictable.
std::vector<User> UserRepository::findAllByServerId(const QString &serverId) const
{
    return box<User>().query(User_::serverId.equals(serverId)).order(User_::id).build().find();
}

void UserRepository::removeMediaLink(const QString &serverId, const QString &address)
{
    std::vector<User> changed;
    for (User &user : findAllByServerId(serverId)) {
        // The picture is cleared only where it still is the given address, so a newer one set in
        // the meantime survives.
        if (user.image == address) {
            user.image = QString();
            changed.push_back(std::move(user));
        }
    }
    if (changed.empty())
        return;
    box<User>().putMany(changed);
    // The rows were written straight through the box, so the hub's cached user is refreshed here
    // if one of them is current. One reload is enough however many rows changed.
    const auto &current = hub().currentUser();
    for (const User &user : changed) {
        if (user.current || (current && current->id == user.id)) {
            hub().reloadCurrentUser();
            break;
        }
    }
}

namespace {

using TokenOf = std::optional<QString> User::*;

// Tries candidates in order of preference and returns the first token found. An agent's own row
// under the given parent comes first, then the person's account row, then an agent row that has a
// token. For an account the list starts at the account row. The first two kinds are picked by role
// alone, so a picked row without a token passes the search on to the next step.
std::optional<QString> findToken(const std::vector<User> &users, UserType type, const QString &parentServerId,
                                 TokenOf token)
{
    const auto firstOf = [&users](auto &&matches) -> const User * {
        for (const User &user : users) {
            if (matches(user))
                return &user;
        }
        return nullptr;
    };
    const auto ofType = [](UserType wanted) {
        return [wanted](const User &user) { return user.dbUserType() == codeOf(wanted); };
    };
    const auto agentWithToken = [&](const User &user) { return ofType(UserType::agent)(user) && (user.*token).has_value(); };

    // The steps point into users, which the caller keeps alive for the whole call; a step without
    // a match is a null pointer and is skipped below.
    std::vector<const User *> steps;
    switch (type) {
    case UserType::unknown:
        return std::nullopt;
    case UserType::agent:
        steps.push_back(firstOf([&](const User &user) {
            if (!ofType(UserType::agent)(user))
                return false;
            const auto parent = user.parent.target();
            return parent && parent->serverId == parentServerId;
        }));
        steps.push_back(firstOf(ofType(UserType::user)));
        break;
    case UserType::user:
        steps.push_back(firstOf(ofType(UserType::user)));
        break;
    }
    steps.push_back(firstOf(agentWithToken));
    for (const User *user : steps) {
        if (user && (user->*token).has_value())
            return user->*token;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> UserRepository::findAccessToken(const QString &serverId, UserType type,
                                                       const QString &parentServerId) const
{
    if (type == UserType::unknown)
        return std::nullopt;
    return findToken(findAllByServerId(serverId), type, parentServerId, &User::accessToken);
}

std::optional<QString> UserRepository::findRefreshToken(const QString &serverId, UserType type,
                                                        const QString &parentServerId) const
{
    if (type == UserType::unknown)
        return std::nullopt;
    return findToken(findAllByServerId(serverId), type, parentServerId, &User::refreshToken);
}

namespace {

// Codes outside 0 to 2 give unknown, so a role added by the server later does not raise an error
// here.
AgentType agentTypeOfCode(qint64 code)
{
    switch (code) {
    case 0:
        return AgentType::agent;
    case 1:
        return AgentType::secretary;
    case 2:
        return AgentType::viceManager;
    default:
        return AgentType::unknown;
    }
}

// "status" is an object whose "type" is the status code; absent or null changes nothing.
void readPersonStatus(User &user, const json::object &record)
{
    if (const json::object *status = jsonMapOrNull(record, "status"))
        user.status = jsonInt(*status, "type");
}

// What every record of a person carries, the same for an account, an agent and an edit.
void readPersonFields(User &user, const json::object &record, const CityRepository &cities)
{
    user.mobile = jsonString(record, "mobile");
    user.serverId = jsonString(record, "_id");
    // Having a national code at all counts as verified; its value is not kept. An absent or null
    // one turns the mark off again.
    const auto nationalCode = record.find("national_code");
    user.identityVerified = nationalCode != record.end() && !nationalCode->value().is_null();
    const auto smsActive = record.find("sms_active");
    // Requires the JSON value true itself: a number 1 or a text leaves it off.
    user.sms_active = smsActive != record.end() && smsActive->value() == true;
    user.email_verified = jsonIntOrNull(record, "email_verified");
    user.fullName = jsonStringOrNull(record, "name_family");
    user.businessName = jsonStringOrNull(record, "business_name");
    // Three cases differ: without the key the stored city stays, with null or the id of a city not
    // stored it is cleared, and with a known id it is replaced.
    if (record.contains("city_ref")) {
        const auto cityId = jsonStringOrNull(record, "city_ref");
        const auto city = cityId ? cities.findByServerId(*cityId) : std::nullopt;
        if (city)
            user.city.setTarget(*city);
        else
            user.city.clear();
    }
    user.unionCode = jsonStringOrNull(record, "union_code");
    // A record without a position means the person removed it.
    if (const json::object *map = jsonMapOrNull(record, "map")) {
        Location location;
        location.lat = jsonDoubleOrNull(*map, "lat");
        location.lng = jsonDoubleOrNull(*map, "lng");
        user.location.setTarget(location);
    } else {
        user.location.clear();
    }
    // Without "info" the stored contact details stay.
    if (const json::object *info = jsonMapOrNull(record, "info")) {
        // The details are built from scratch, so a field that "info" leaves out becomes unset
        // instead of keeping its old value.
        PersonalInfo details;
        details.email = jsonStringOrNull(*info, "email");
        details.site = jsonStringOrNull(*info, "site");
        details.address = jsonStringOrNull(*info, "address");
        details.mobile1 = jsonStringOrNull(*info, "mobile_1");
        details.mobile2 = jsonStringOrNull(*info, "mobile_2");
        details.phone1 = jsonStringOrNull(*info, "phone_1");
        details.phone2 = jsonStringOrNull(*info, "phone_2");
        details.telegram = jsonStringOrNull(*info, "telegram");
        details.instagram = jsonStringOrNull(*info, "instagram");
        details.whatsapp = jsonStringOrNull(*info, "whatsapp");
        user.info.setTarget(details);
    }
    user.description = jsonStringOrNull(record, "description");
    user.image = jsonStringOrNull(record, "profile_image");
}

// An agent's access and role, each only when the record gives it.
void readAgentRole(User &user, const json::object &record)
{
    if (const auto access = jsonIntOrNull(record, "access"))
        user.access = *access;
    if (const auto type = jsonIntOrNull(record, "type"))
        user.agentType = agentTypeOfCode(*type);
}

// "reset" lists the platforms whose local data must be downloaded again.
bool resetsThisPlatform(const json::object &record)
{
    const json::array *platforms = jsonListOrNull(record, "reset");
    if (!platforms)
        return false;
    for (const json::value &platform : *platforms) {
        // One matching entry is enough; the other platforms in the list do not matter here.
        if (integerOf(platform) == kPlatformCode)
            return true;
    }
    return false;
}

} // namespace

// Runs the work in one write transaction. If it throws, the hub's cached user is reloaded once the
// transaction has been left, so it does not keep values from the failed work, and the error goes
// on to the caller.
template <class F>
auto UserRepository::writeUsers(F &&work)
{
    try {
        return inWriteTransaction(std::forward<F>(work));
    } catch (...) {
        hub().reloadCurrentUser();
        throw;
    }
}

// Rebuilds the hidden toggles in memory; the caller saves the user. "form" is JSON carried as
// text, such as [{"key": 3, "parent_key": "a"}], so it is decoded a second time. Without a setting
// the list ends up empty.
void UserRepository::fillInvisibleToggles(User &user, const json::object *setting) const
{
    user.invisibleToggles.clear();
    if (!setting)
        return;
    // The bytes need a name of their own, because the string_view passed to the parser points into
    // them.
    const QByteArray form = jsonString(*setting, "form").toUtf8();
    json::value decoded;
    try {
        decoded = json::parse(std::string_view(form.constData(), std::size_t(form.size())));
    } catch (const std::exception &) {
        // Parser errors become JsonTypeError, the type the other checks of a record raise, so
        // callers handle one kind of failure.
        throw JsonTypeError("the setting's \"form\" is not JSON");
    }
    if (!decoded.is_array())
        throw JsonTypeError("the setting's \"form\" is not a list");
    for (const json::value &element : decoded.get_array()) {
        if (!element.is_object())
            throw JsonTypeError("an entry of the setting's \"form\" is not an object");
        const qint64 key = jsonInt(element.get_object(), "key");
        const QString parentKey = jsonString(element.get_object(), "parent_key");
        const auto toggle = box<FormToggle>()
                                .query(FormToggle_::key.equals(key) & FormToggle_::parentKey.equals(parentKey))
                                .build()
                                .findFirst();
        // A pair of key and parent key that matches no stored toggle is passed over.
        if (toggle)
            user.invisibleToggles.add(*toggle);
    }
}

void UserRepository::setInvisibleToggles(const json::object &setting, User &user)
{
    writeUsers([&] {
        fillInvisibleToggles(user, &setting);
        put(user);
    });
    // Reloaded after the transaction has ended, so the hub reads the toggles as they were finally
    // stored.
    hub().reloadCurrentUser();
}

User UserRepository::upsertAgentFromJson(const json::object &record)
{
    return writeUsers([&] {
        const auto account = currentAccount();
        const ObjectId accountId = account ? ObjectId(account->id) : ObjectId(0);
        // The lookup is tied to the current account, since the same person may also have an agent
        // row under another one.
        User agent = findUser(jsonString(record, "_id"), UserType::agent, accountId).value_or(User{});
        readPersonFields(agent, record, *ServiceLocator::get<CityRepository>(hub()));
        if (account)
            agent.parent.setTarget(*account);
        else
            agent.parent.clear();
        agent.userType = UserType::agent;
        readAgentRole(agent, record);
        readPersonStatus(agent, record);
        fillInvisibleToggles(agent, jsonMapOrNull(record, "setting"));
        save(agent);
        return agent;
    });
}

User UserRepository::upsertFromJson(const json::object &record, const QString &refreshToken,
                                    const QString &accessToken, bool login)
{
    // The transaction is opened here and not in upsertAccountRecord, which calls itself for the
    // owner; agent and owner are thus stored together or not at all.
    return writeUsers([&] { return upsertAccountRecord(record, refreshToken, accessToken, login); });
}

User UserRepository::upsertAccountRecord(const json::object &record, const QString &refreshToken,
                                         const QString &accessToken, bool login)
{
    // An agent's record carries its account in "user_ref". The owner is stored first because its
    // id is needed for finding the agent and for setting the parent. It is passed with login
    // false, so its tokens and its current flag stay as they are.
    std::optional<User> owner;
    if (const json::object *ownerRecord = jsonMapOrNull(record, "user_ref"))
        owner = upsertAccountRecord(*ownerRecord, QString(), QString(), false);

    const QString serverId = jsonString(record, "_id");
    // The presence of an owner decides the role: with one, the agent row under that owner is
    // sought, otherwise the account row.
    User user = (owner ? findUser(serverId, UserType::agent, ObjectId(owner->id)) : findUser(serverId, UserType::user))
                    .value_or(User{});
    // Outside a login the stored tokens are kept and the arguments ignored.
    if (login) {
        user.refreshToken = refreshToken;
        user.accessToken = accessToken;
    }
    readPersonFields(user, record, *ServiceLocator::get<CityRepository>(hub()));
    if (owner) {
        user.parent.setTarget(*owner);
        user.userType = UserType::agent;
        readAgentRole(user, record);
    } else {
        user.userType = UserType::user;
    }
    if (login) {
        user.loggedIn = true;
        // Clears the flag on the previous user's row; this user's own flag reaches the store with
        // the save at the end.
        setCurrent(user);
    }
    // The flag is only ever taken away here; a record without a reset for this platform leaves it
    // as it was.
    if (resetsThisPlatform(record))
        user.syncData = false;

    // Another stored copy of this person (under another signed-in account) shows the
    // same picture.
    std::vector<User> copies;
    for (User &copy : findAllByServerId(serverId)) {
        // The id check leaves out the row being filled, which is saved below, and copies that
        // already show this picture are not rewritten.
        if (copy.id != user.id && copy.image != user.image) {
            copy.image = user.image;
            copies.push_back(std::move(copy));
        }
    }
    putMany(copies);

    readPersonStatus(user, record);
    // A record without "setting" leaves the user without hidden toggles.
    fillInvisibleToggles(user, jsonMapOrNull(record, "setting"));
    save(user);
    return user;
}

// Changes the role, access and status of an agent already stored and creates none: an unknown one
// gives nullopt. The person's id sits in "agent_ref", while the other values are at the top level
// of the record.
std::optional<User> UserRepository::updateAgentFromJson(const json::object &record)
{
    return writeUsers([&]() -> std::optional<User> {
        const QString serverId = jsonString(jsonMap(record, "agent_ref"), "_id");
        auto agent = findUser(serverId, UserType::agent);
        if (!agent)
            return std::nullopt;
        // Unlike in readAgentRole, a missing access clears the stored one, and a missing type
        // raises an error.
        agent->access = jsonIntOrNull(record, "access");
        agent->agentType = agentTypeOfCode(jsonInt(record, "type"));
        const json::object *status = jsonMapOrNull(record, "status");
        // A missing status resets it to 0, where readPersonStatus would keep the old one.
        agent->status = status ? jsonIntOrNull(*status, "type").value_or(0) : 0;
        save(*agent);
        return agent;
    });
}

void UserRepository::updateFromJson(const json::object &record)
{
    writeUsers([&] {
        const CityRepository &cities = *ServiceLocator::get<CityRepository>(hub());
        // Updates each stored row of the person, whichever account it belongs to. Role, parent,
        // tokens and hidden toggles are not touched, as they can differ from row to row.
        for (User &user : findAllByServerId(jsonString(record, "_id"))) {
            readPersonFields(user, record, cities);
            readPersonStatus(user, record);
            save(user);
        }
    });
}

} // namespace dv
