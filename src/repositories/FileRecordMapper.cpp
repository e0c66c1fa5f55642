/*
 * Copies the parts of a server file record onto a File in memory; nothing here writes to the
 * store. The functions rely on fields set earlier: the trade type before the prices, the owner
 * before the status, and the server id and property type before the match tags. Media links, pins
 * and feature toggles are added to what the file holds, while visit hours and location are
 * replaced by new rows. A value of the wrong type mostly raises JsonTypeError, and by then earlier
 * values may already be on the file.
 */
#include "repositories/FileRecordMapper.h"

#include "server/JsonFields.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/Location.h"
#include "store/entities/Tenant.h"
#include "store/entities/TradeTypes.h"
#include "store/entities/User.h"
#include "store/entities/Visit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace json = boost::json;

namespace dv {

namespace {

// Group and key are joined with a dot, so an "info" value under "room" is reported as "info.room".
// Being noreturn, it lets the readers below end without a return value.
[[noreturn]] void typeFailure(std::string_view group, std::string_view key, const char *expected)
{
    std::string text = "file record value \"";
    text.append(group);
    text.append(".");
    text.append(key);
    text.append("\" is not ");
    text.append(expected);
    throw JsonTypeError(text);
}

// JSON tells 5 from 5.0 by type, so signed, unsigned and floating values are each accepted; null
// and the rest raise. Integers beyond 2^53 may lose their last digits in the double.
double numberOf(const json::value &value, std::string_view group, std::string_view key)
{
    if (value.is_double())
        return value.get_double();
    if (value.is_int64())
        return double(value.get_int64());
    if (value.is_uint64())
        return double(value.get_uint64());
    typeFailure(group, key, "a number");
}

qint64 integerValueOf(const json::value &value, std::string_view group, std::string_view key)
{
    if (const auto integer = integerOf(value))
        return *integer;
    typeFailure(group, key, "an integer");
}

// Null is a valid answer here and clears the field, whereas integerValueOf is for fields that must
// have a number.
std::optional<qint64> integerOrNullOf(const json::value &value, std::string_view group, std::string_view key)
{
    if (value.is_null())
        return std::nullopt;
    return integerValueOf(value, group, key);
}

std::optional<QString> textOrNullOf(const json::value &value, std::string_view group, std::string_view key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        typeFailure(group, key, "a text");
    return toQString(value.get_string());
}

// Gives the related row for editing, creating and linking an empty one if there is none. The
// pointer is shared with the relation, so changes made through it need no second setTarget.
template <class T>
std::shared_ptr<T> attachedRow(ToOne<T> &relation)
{
    if (auto row = relation.target())
        return row;
    auto row = std::make_shared<T>();
    relation.setTarget(row);
    return row;
}

void updateTotalPrice(File &file)
{
    // Other trades keep their total untouched. The trade type must therefore be on the file before
    // its prices are read.
    if (!isRentTrade(file.tradeType))
        return;
    // The total is 3 percent of price 1 plus price 2, a missing price counting as 0, with the
    // fraction cut off. For 1050 and 200 that is 31.5 + 200 = 231.5, stored as 231.
    const double total = double(file.price1.value_or(0)) * 0.03 + double(file.price2.value_or(0));
    file.totalPrice = qint64(std::trunc(total));
}

void infoDetail(File &file, std::string_view key, const json::value &value)
{
    constexpr std::string_view group = "info";
    // These three keys belong to the file itself and return early, so a record with only them does
    // not attach an info row.
    if (key == "desc") {
        file.description = textOrNullOf(value, group, key);
        return;
    }
    if (key == "address") {
        file.address = textOrNullOf(value, group, key);
        return;
    }
    if (key == "room") {
        file.room = integerValueOf(value, group, key);
        return;
    }
    const auto info = attachedRow(file.info);
    // The readers are lambdas so that the value is checked only once its key is matched, and
    // against that key's type. An unknown key is ignored whatever its value.
    const auto integer = [&] { return integerValueOf(value, group, key); };
    const auto real = [&] { return numberOf(value, group, key); };
    if (key == "sahm")
        info->percentageFromArea = real();
    else if (key == "floor_one")
        info->floor = integer();
    else if (key == "floor_all")
        info->totalFloors = integer();
    else if (key == "unit_one")
        info->unit = integer();
    else if (key == "unit_all")
        info->totalUnits = integer();
    else if (key == "build_year")
        info->buildYear = integer();
    else if (key == "num_parking")
        info->numberOfParking = integer();
    else if (key == "floor_space")
        info->floorSpace = real();
    else if (key == "dahane")
        info->frontOfStore = real();
    else if (key == "balcony")
        info->balcony = real();
    else if (key == "warehouse")
        info->warehouse = real();
    else if (key == "number_of_owners")
        info->numberOfOwners = integer();
    else if (key == "manufacturer_share")
        info->manufacturerShare = real();
    else if (key == "grant_amount")
        info->grantAmount = integer();
    else if (key == "amount_of_interest")
        info->amountOfInterest = integer();
    else if (key == "delivery")
        info->deliveryPeriod = integer();
    else if (key == "num_person")
        info->numberOfPersons = integer();
}

void meterDetail(File &file, std::string_view key, const json::value &value)
{
    // The number is read before the key is looked at, so null or text raises here even under a key
    // that none of the branches knows.
    const double number = numberOf(value, "meter", key);
    if (key == "area") {
        file.area = number;
        return;
    }
    if (key == "home") {
        file.home = number;
        return;
    }
    const auto meter = attachedRow(file.meter);
    if (key == "crossing")
        meter->crossing = number;
    else if (key == "building")
        meter->building = number;
    else if (key == "corrective")
        meter->corrective = number;
    else if (key == "after_corrective")
        meter->afterCorrective = number;
}

void priceDetail(File &file, std::string_view key, const json::value &value)
{
    // As with the meters, the type check comes before the key, so an unknown price key must still
    // hold an integer.
    const qint64 amount = integerValueOf(value, "price", key);
    if (key == "price_1") {
        file.price1 = amount;
        // The total is worked out after either price, so it comes out right in whichever order the
        // two keys arrive.
        updateTotalPrice(file);
    } else if (key == "price_2") {
        file.price2 = amount;
        updateTotalPrice(file);
    } else if (key == "price_3") {
        file.price3 = amount;
    } else if (key == "price_4") {
        file.price4 = amount;
    } else if (key == "loan") {
        file.loan = amount;
    }
}

void tenantDetail(File &file, std::string_view key, const json::value &value)
{
    constexpr std::string_view group = "tenant";
    // Any key of this group attaches a tenant row, even an unknown one. Null is allowed for every
    // field here and clears it.
    const auto tenant = attachedRow(file.tenant);
    if (key == "name")
        tenant->name = textOrNullOf(value, group, key);
    else if (key == "phone")
        tenant->phone = textOrNullOf(value, group, key);
    else if (key == "rent")
        tenant->rent = integerOrNullOf(value, group, key);
    else if (key == "mortgage")
        tenant->mortgage = integerOrNullOf(value, group, key);
    else if (key == "due_date")
        tenant->dueDate = integerOrNullOf(value, group, key);
}

void codeDetail(File &file, std::string_view key, const json::value &value)
{
    if (key == "auto") {
        // A code of another type is left out rather than failing the whole record.
        if (const auto code = integerOf(value))
            file.autoCode = *code;
    } else if (key == "manual") {
        file.manualCode = textOrNullOf(value, "code", key);
    }
}

} // namespace

// Adds the text unless it is already there, creating the list if the file has none. Repeating a
// call changes nothing.
void appendOnce(std::optional<QStringList> &list, const QString &text)
{
    if (!list)
        list = QStringList();
    if (!list->contains(text))
        list->append(text);
}

// A missing code means unknown here, while adStatusOfCode takes it as unpublished.
MatchTagType matchTagTypeOfCode(std::optional<qint64> code)
{
    if (!code)
        return MatchTagType::unknown;
    return valueOfCode<MatchTagType>(*code);
}

AdStatus adStatusOfCode(std::optional<qint64> code)
{
    if (!code)
        return AdStatus::unpublished;
    return valueOfCode<AdStatus>(*code);
}

// An absent key and null both give none; any other value that is not a number raises
// JsonTypeError. The group is empty, so the message names the key as ".lat", for instance.
std::optional<double> jsonDoubleOrNull(const json::object &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->value().is_null())
        return std::nullopt;
    return numberOf(it->value(), "", key);
}

void fileStatusFromJson(File &file, const json::object &status)
{
    // The pin is recorded under the server id of the file's owner, so the user relation must be
    // set before this call. A false or missing pin does not take an existing one away.
    if (jsonBoolOrNull(status, "pin").value_or(false)) {
        const auto owner = file.user.target();
        appendOnce(file.pin, owner ? owner->serverId.value_or(QString()) : QString());
    }
    // These three are set on every call: a missing flag becomes false and a missing ad code
    // unpublished, whatever the file held before. A partial status object would therefore reset
    // the rest.
    file.recycleBin = jsonBoolOrNull(status, "delete").value_or(false);
    file.isPrivate = jsonBoolOrNull(status, "is_private").value_or(false);
    file.adStatus = adStatusOfCode(jsonIntOrNull(status, "ad"));
}

void fileVisitHoursFromJson(File &file, const json::object &visitHour)
{
    // A new row is filled rather than the old one changed, so hours missing from the record do not
    // survive from earlier. It is linked last, so a value that does not read leaves the old visit
    // in place.
    auto visit = std::make_shared<Visit>();
    visit->days = jsonIntOrNull(visitHour, "days").value_or(0);
    visit->morningFrom = jsonStringOrNull(visitHour, "morning_from");
    visit->morningTo = jsonStringOrNull(visitHour, "morning_to");
    visit->eveningFrom = jsonStringOrNull(visitHour, "evening_from");
    visit->eveningTo = jsonStringOrNull(visitHour, "evening_to");
    visit->free = jsonBoolOrNull(visitHour, "free");
    file.visit.setTarget(std::move(visit));
}

// Takes one value by its group and key; the helper of the group picks the field and checks the
// type. An unknown group is ignored without an error.
void fileDetailFromJson(File &file, std::string_view group, std::string_view key, const json::value &value)
{
    if (group == "code")
        codeDetail(file, key, value);
    else if (group == "info")
        infoDetail(file, key, value);
    else if (group == "meter")
        meterDetail(file, key, value);
    else if (group == "price")
        priceDetail(file, key, value);
    else if (group == "tenant")
        tenantDetail(file, key, value);
}

// Groups and keys missing from the record leave their fields as they are, so this merges into the
// file rather than resetting it. If a value raises, the ones before it have already been set.
void fileDetailGroupsFromJson(File &file, const json::object &record)
{
    for (const std::string_view group : {"code", "info", "meter", "price", "tenant"}) {
        const json::object *values = jsonMapOrNull(record, group);
        if (!values)
            continue;
        for (const auto &entry : *values)
            fileDetailFromJson(file, group, entry.key(), entry.value());
    }
}

void fileLocationFromJson(File &file, const json::object &record)
{
    const auto it = record.find("map");
    // Without a map object the file keeps its present location. With one, the location is replaced
    // as a whole, so a map holding only "lat" leaves "lng" as none.
    if (it == record.end() || !it->value().is_object())
        return;
    const json::object &map = it->value().get_object();
    auto location = std::make_shared<Location>();
    location->lat = jsonDoubleOrNull(map, "lat");
    location->lng = jsonDoubleOrNull(map, "lng");
    file.location.setTarget(std::move(location));
}

void fileFeaturesFromJson(File &file, const json::object &record, const std::vector<std::string> &moreGroups)
{
    // Each number in a group's array becomes the toggle "group.number": 3 in a group "x" gives
    // "x.3". Toggles are appended without a check for duplicates, so reading a record twice into
    // the same file lists them twice.
    const auto read = [&](std::string_view group, bool strict) {
        const auto it = record.find(group);
        if (it == record.end() || !it->value().is_array())
            return;
        const QString prefix = QString::fromUtf8(group.data(), qsizetype(group.size())) + QLatin1Char('.');
        for (const json::value &element : it->value().get_array()) {
            // In the fixed groups an element that is not an integer fails the record. The
            // additional groups come from outside this code, so there such an element is just
            // skipped.
            const std::optional<qint64> key = strict ? integerValueOf(element, group, "[]") : integerOf(element);
            if (!key)
                continue;
            // The list is created at the first key, so a record with empty groups leaves the
            // toggles as none.
            if (!file.toggles)
                file.toggles = QStringList();
            file.toggles->append(prefix + QString::number(*key));
        }
    };
    for (const std::string_view group : kFeatureGroups)
        read(group, true);
    for (const std::string &group : moreGroups)
        read(group, false);
}

std::vector<std::string> moreFeatureGroups(const std::vector<QString> &structureGroups)
{
    // The keys a file record uses for something else, and the groups that set the file's
    // trade and property type.
    static constexpr std::string_view kTaken[] = {
        "_id",  "type",     "label",      "trade_ref", "view",     "cover",    "created_at", "seen",  "user_ref",
        "city_ref", "status", "customer_ref", "guard", "visit_hour", "agent_ref", "dates", "district", "hashtag",
        "code", "info",     "meter",      "price",     "tenant",   "tag_file", "map",        "media_links", "pins",
        "trade", "property",
    };
    std::vector<std::string> out;
    for (const QString &group : structureGroups) {
        const std::string name = group.toStdString();
        const auto among = [&](const auto &list) { return std::find(std::begin(list), std::end(list), name) != std::end(list); };
        // A fixed group let through would be read twice, and a taken key such as "pins" would have
        // its array read as features. Checking out as well drops repeats: "view", "x", "x" gives
        // just "x", in the order of the input.
        if (name.empty() || among(kFeatureGroups) || among(kTaken) || among(out))
            continue;
        out.push_back(name);
    }
    return out;
}

void fileMediaLinksFromJson(File &file, const json::object &record)
{
    const auto links = jsonStringListOrNull(record, "media_links");
    // A missing list changes nothing, while an empty one still turns absent documents into an
    // empty list. Links are appended, unlike those of a note, so a file that already has them
    // would hold them twice.
    if (!links)
        return;
    if (!file.documents)
        file.documents = QStringList();
    file.documents->append(*links);
}

void filePinsFromJson(File &file, const json::object &record)
{
    const auto pins = jsonStringListOrNull(record, "pins");
    if (!pins)
        return;
    if (!file.pin)
        file.pin = QStringList();
    // Pins are merged with those on the file, including one set from the status, and a user
    // already listed is not added again. Users missing from the record stay pinned.
    for (const QString &userId : *pins)
        appendOnce(file.pin, userId);
}

// Builds the tags without storing them. The file always takes the property side and each entry's
// "file_ref" the request side, so this suits records of property files, with server id and
// property type already set.
std::vector<MatchTag> fileMatchTagsFromJson(const File &file, const json::object &record)
{
    std::vector<MatchTag> tags;
    const json::array *list = jsonListOrNull(record, "tag_file");
    if (!list)
        return tags;
    for (const json::value &entry : *list) {
        // One entry that is not an object fails the whole list, so the caller gets either all tags
        // or none.
        if (!entry.is_object())
            throw JsonTypeError("an entry of \"tag_file\" is not an object");
        const json::object &object = entry.get_object();
        MatchTag tag;
        tag.propertyFileId = file.serverId;
        tag.requestFileId = jsonStringOrNull(object, "file_ref");
        tag.propertyType = file.propertyType;
        tag.tag = matchTagTypeOfCode(jsonIntOrNull(object, "status"));
        tags.push_back(std::move(tag));
    }
    return tags;
}

} // namespace dv
