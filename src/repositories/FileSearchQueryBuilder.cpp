/*
 * Turns key/value filter criteria, a trade type and a property type into one condition on the
 * stored files plus a separate list of conditions on their FileInfo rows. The build step
 * normalises the bounds of each criterion, translates its key into a condition, and only after the
 * last one adds the price combination and the recycle-bin, owner and draft defaults, since a
 * criterion may have lifted these. A caller that needs the whole search as a single file condition
 * gets it from linked(). The small text helpers decide how unreadable numbers, joined id lists and
 * typed search words are understood.
 */
#include "repositories/FileSearchQueryBuilder.h"

#include "server/JsonFields.h"
#include "store/LocalRepository.h"
#include "store/entities/City.h"
#include "store/entities/Contact.h"
#include "store/entities/District.h"
#include "store/entities/Hashtag.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Text that is not a whole decimal number in range gives 0, so "12.5" and "abc" both read as 0.
// Callers cannot tell that from a real "0".
qint64 integerOfText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

double realOfText(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

// The millisecond clock is multiplied by 1000 because date bounds are compared in microseconds. It
// serves as the upper bound when a date range is left open.
QString currentTimeInMicroseconds()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
}

// A price bound from 0 also admits files that have no such price.
Condition<File> priceCondition(const IntegerProperty<File> &property, const QString &low, const QString &high)
{
    // An unreadable lower bound also becomes 0 and so takes the wider branch. For example, "0" to
    // "500" finds prices from 0 to 500 and files without the price, while "100" to "500" finds
    // only prices in that range.
    const qint64 from = integerOfText(low);
    const qint64 to = integerOfText(high);
    if (from != 0)
        return property.between(from, to);
    return property.between(0, to) | property.isNull();
}

Condition<File> anyDistrictOf(const QString &joined, bool orWithout)
{
    std::vector<Condition<File>> parts;
    for (const QString &id : splitIdList(joined))
        parts.push_back(File_::districts.containsElement(id));
    // A list without ids yields an empty condition, which the caller must test with isEmpty before
    // adding it. Returning here also keeps the "no districts" alternative from becoming the whole
    // condition.
    if (parts.empty())
        return {};
    if (orWithout)
        parts.push_back(File_::districts.isNull());
    return Condition<File>::any(parts);
}

} // namespace

// Each info condition is linked separately and joined with "and", so a file must meet the file
// condition and all of them. With no info conditions the file condition comes back unchanged.
Condition<File> FileSearchQuery::linked() const
{
    Condition<File> out = condition;
    for (const auto &info : infoConditions)
        out &= File_::infoId.link(info);
    return out;
}

QStringList splitIdList(const QString &joined)
{
    QStringList parts = joined.split(kNameSeparator.toString());
    // Doubled, leading or trailing separators leave empty parts, which are dropped here. An empty
    // input therefore gives an empty list instead of a list with one empty id.
    parts.removeAll(QString());
    return parts;
}

bool isNumericText(const QString &text)
{
    // Digits are required on at least one side of the point: "12", "12.", ".5" and "-3" pass,
    // while "", "." and "1.2.3" do not.
    static const QRegularExpression pattern(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
    // \d would also take Persian digits: allow ASCII ones only.
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return pattern.match(text).hasMatch();
}

Condition<File> fileQuickSearchCondition(const QString &text)
{
    const QString q = normaliseDigits(text);
    std::vector<Condition<File>> parts{
        File_::hashtagNames.contains(q),  File_::districtNames.contains(q), File_::address.contains(q),
        File_::description.contains(q),   File_::customerName.contains(q),  File_::customerMobile.contains(q),
    };
    if (isNumericText(q)) {
        bool ok = false;
        // The numeric test also accepts decimals and numbers too long for 64 bits, for which this
        // conversion fails. "12.5" therefore compares the code with -1, while the text
        // alternatives above still apply.
        const qint64 code = q.toLongLong(&ok, 10);
        parts.push_back(File_::autoCode.equals(ok ? code : -1));
    }
    return Condition<File>::any(parts);
}

FileSearchQuery FileSearchQueryBuilder::build(std::optional<qint64> tradeType, std::optional<qint64> propertyType,
                                              const std::vector<FilterCriterion> &criteria) const
{
    const LocalRepository &repo = m_repository;
    const std::optional<User> current = repo.currentUser();
    const QString currentServerId = current ? current->serverId.value_or(QString()) : QString();

    FileSearchQuery query;
    // The conditions collected in this list are joined with "and" at the end.
    std::vector<Condition<File>> parts{File_::id.greaterThan(0)};
    // Anyone but a manager or vice manager sees files that are not private, or those whose agent
    // they are. With nobody signed in the agent id compared is 0.
    if (!repo.isManagerOrViceManager())
        parts.push_back(File_::isPrivate.equals(false) | File_::agentId.equals(current ? current->id : 0));
    if (tradeType && *tradeType > 0)
        parts.push_back(File_::tradeType.equals(*tradeType));
    if (propertyType && *propertyType > 0)
        parts.push_back(File_::propertyType.equals(*propertyType));

    // These defaults hold until a criterion replaces them, so they can be added only after the
    // loop, whatever the order of the criteria.
    bool keepRecycleBinDefault = true;
    bool keepOwnerDefault = true;
    bool keepDraftDefault = true;
    std::optional<Condition<File>> price1;
    std::optional<Condition<File>> price2;
    std::optional<Condition<File>> totalPrice;

    for (const FilterCriterion &criterion : criteria) {
        const QString &key = criterion.key;
        QString v1 = criterion.value.value1.value_or(QString());
        QString v2 = criterion.value.value2.value_or(QString());
        const bool dotted = key.contains(u'.');
        // A dotted key with only an upper bound starts at 0. For a price this also admits files
        // without that price: "price.price_1" up to 500 becomes 0 to 500 or no price.
        if (dotted && v1.isEmpty() && !v2.isEmpty())
            v1 = u"0"_s;
        // A dotted key with only a lower bound gets a large cap, so "info.room" from 2 becomes 2
        // to 99999999. Prices need the larger cap because their values can exceed the general one.
        if (dotted && v2.isEmpty() && !v1.isEmpty()) {
            // A date has no sensible finite cap in days: leave it open up to now, as "date".
            if (key == u"date.register"_s)
                v2 = currentTimeInMicroseconds();
            else
                v2 = key.contains(u"price"_s) ? u"999999999999"_s : u"99999999"_s;
        }
        // Both bounds are filled in here, so "date" with no values still applies, as 0 up to now.
        // "date.register" with no values stays empty and is skipped below.
        if (key == u"date"_s) {
            if (v1.isEmpty())
                v1 = u"0"_s;
            if (v2.isEmpty())
                v2 = currentTimeInMicroseconds();
        }
        // Keys that act as switches, such as "draft" or "ignore_delete", also need some value to
        // take effect, though the value itself is not read.
        if (v1.isEmpty())
            continue;

        const auto add = [&](const Condition<File> &condition) { parts.push_back(condition); };
        const auto addInfo = [&](const Condition<FileInfo> &condition) { query.infoConditions.push_back(condition); };

        if (key == u"user_ref"_s) {
            // The current-account filter is dropped only when the user is found. An unknown
            // reference adds no condition and leaves the search on the signed-in account.
            if (const auto user = repo.findUser(v1, UserType::user)) {
                add(File_::userId.equals(user->id));
                keepOwnerDefault = false;
            }
        } else if (key == u"user_id"_s) {
            if (const auto user = repo.getById<User>(integerOfText(v1))) {
                add(File_::userId.equals(user->id));
                keepOwnerDefault = false;
            }
        } else if (key == u"customer_ref"_s) {
            if (const auto contact = repo.box<Contact>().query(Contact_::serverId.equals(v1)).build().findFirst())
                add(File_::customerId.equals(contact->id));
        } else if (key == u"customer_id"_s) {
            if (const auto contact = repo.getById<Contact>(integerOfText(v1)))
                add(File_::customerId.equals(contact->id));
        } else if (key == u"guard_id"_s) {
            if (const auto contact = repo.getById<Contact>(integerOfText(v1)))
                add(File_::guardId.equals(contact->id));
        } else if (key == u"district_ref"_s) {
            add(File_::districts.containsElement(v1));
        } else if (key == u"city_ref"_s) {
            if (const auto city = repo.box<City>().query(City_::serverId.equals(v1)).build().findFirst())
                add(File_::cityId.equals(city->id));
        } else if (key == u"district_id"_s) {
            // Files hold the server ids of their districts, so the local id is translated through
            // the stored district first. "district_ref" already carries the server id and needs no
            // lookup.
            if (const auto district = repo.getById<District>(integerOfText(v1)))
                add(File_::districts.containsElement(district->serverId.value_or(QString())));
        } else if (key == u"district_array"_s || key == u"district_match"_s) {
            // Both keys accept a file lying in at least one listed district; "district_match" also
            // accepts files with no districts set.
            const auto condition = anyDistrictOf(v1, key == u"district_match"_s);
            if (!condition.isEmpty())
                add(condition);
        } else if (key == u"hashtag_ref"_s) {
            add(File_::hashtags.containsElement(v1));
        } else if (key == u"hashtag_id"_s) {
            if (const auto hashtag = repo.getById<Hashtag>(integerOfText(v1)))
                add(File_::hashtags.containsElement(hashtag->serverId.value_or(QString())));
        } else if (key == u"agent_ref"_s) {
            // The id stays 0 for "-1" and for a reference that finds no agent, and the search then
            // compares the agent link with 0.
            ObjectId agentId = 0;
            if (v1 != u"-1"_s) {
                if (const auto agent = repo.findUser(v1, UserType::agent))
                    agentId = agent->id;
            }
            add(File_::agentId.equals(agentId));
        } else if (key == u"agent_id"_s) {
            add(File_::agentId.equals(integerOfText(v1)));
        } else if (key == u"date"_s || key == u"date.register"_s) {
            add(File_::date.between(integerOfText(v1), integerOfText(v2)));
        } else if (key == u"trade_ref"_s) {
            add(File_::tradeType.between(integerOfText(v1), integerOfText(v2)));
        } else if (key == u"unseen"_s) {
            add(File_::notSeen.containsElement(currentServerId));
        } else if (key == u"label"_s) {
            // Label 3 also stands for files whose label is missing or 0; other labels must match
            // exactly.
            const qint64 label = integerOfText(v1);
            if (label == 3)
                add(File_::label.equals(3) | File_::label.isNull() | File_::label.equals(0));
            else
                add(File_::label.equals(label));
        } else if (key == u"ignore_delete"_s) {
            // No condition is added, so files inside and outside the recycle bin are both found.
            // "status.delete" instead restricts the search to the bin.
            keepRecycleBinDefault = false;
        } else if (key == u"quick_search"_s) {
            add(fileQuickSearchCondition(v1));
        } else if (key == u"channel"_s) {
            add(File_::dbAdStatus.equals(codeOf(AdStatus::published)));
        } else if (key == u"draft"_s) {
            add(File_::draft.equals(true));
            keepDraftDefault = false;
        } else if (key == u"np"_s || key == u"info.num_parking"_s) {
            addInfo(FileInfo_::numberOfParking.equals(integerOfText(v1)));
        } else if (key == u"status.pin"_s) {
            add(File_::pin.containsElement(currentServerId));
        } else if (key == u"status.delete"_s) {
            add(File_::recycleBin.equals(true));
            keepRecycleBinDefault = false;
        } else if (key == u"status.is_private"_s) {
            add(File_::isPrivate.equals(true));
        } else if (key == u"code.auto"_s) {
            add(File_::autoCode.equals(integerOfText(v1)));
        } else if (key == u"code.manual"_s) {
            add(File_::manualCode.contains(v1.trimmed()));
        } else if (key == u"info.room"_s) {
            add(File_::room.between(integerOfText(v1), integerOfText(v2)));
        } else if (key == u"info.floor_one"_s) {
            addInfo(FileInfo_::floor.between(integerOfText(v1), integerOfText(v2)));
        } else if (key == u"info.unit_one"_s) {
            addInfo(FileInfo_::unit.between(integerOfText(v1), integerOfText(v2)));
        } else if (key == u"info.build_year"_s) {
            addInfo(FileInfo_::buildYear.between(integerOfText(v1), integerOfText(v2)));
        } else if (key == u"info.floor_space"_s) {
            addInfo(FileInfo_::floorSpace.between(realOfText(v1), realOfText(v2)));
        } else if (key == u"meter.area"_s) {
            add(File_::area.between(realOfText(v1), realOfText(v2)));
        } else if (key == u"meter.home"_s) {
            add(File_::home.between(realOfText(v1), realOfText(v2)));
        } else if (key == u"price.price_1"_s) {
            // Prices are held back instead of added because they are combined with each other
            // after the loop. A repeated price key replaces the earlier range.
            price1 = priceCondition(File_::price1, v1, v2);
        } else if (key == u"price.price_2"_s) {
            price2 = priceCondition(File_::price2, v1, v2);
        } else if (key == u"price.total_price"_s) {
            totalPrice = priceCondition(File_::totalPrice, v1, v2);
        } else if (!dotted) {
            // A feature group: the toggle "joints.250" for the key joints and the value 250.
            add(File_::toggles.containsElement(key + u'.' + v1));
        }
    }

    // With all three ranges given, a file matches through prices 1 and 2 together or through the
    // total price alone. Adding them separately would demand all three at once.
    if (price1 && price2 && totalPrice)
        parts.push_back((*price1 & *price2) | *totalPrice);
    else if (price1 && price2)
        parts.push_back(*price1 & *price2);
    else if (price1)
        parts.push_back(*price1);
    else if (price2)
        parts.push_back(*price2);
    else if (totalPrice)
        parts.push_back(*totalPrice);

    if (keepRecycleBinDefault)
        parts.push_back(File_::recycleBin.equals(false));
    if (keepOwnerDefault) {
        // With no signed-in account the owner compared is 0.
        const auto account = repo.currentAccount();
        parts.push_back(File_::userId.equals(account ? account->id : 0));
    }
    if (keepDraftDefault)
        parts.push_back(File_::draft.equals(false));

    // The info conditions are not part of this condition; they stay in query.infoConditions until
    // linked() joins them or the caller applies them itself.
    query.condition = Condition<File>::all(parts);
    return query;
}

} // namespace dv
