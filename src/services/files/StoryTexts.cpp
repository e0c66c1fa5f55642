/*
 * Composes the texts of a story image in two passes over a StoryTexts that starts out full of
 * placeholders: one pass for the file, one for the signed-in user. A pass overwrites a field when
 * it has something to say, so a missing file or user leaves its placeholders standing. The city is
 * the one field both passes can fill, and the file's own wins.
 */
#include "services/files/StoryTexts.h"

#include "common/text/NumberTexts.h"
#include "repositories/AccessRights.h"
#include "repositories/FileSearchQueryBuilder.h"
#include "services/files/FileLabels.h"
#include "services/files/FileViewModel.h"
#include "store/entities/City.h"
#include "store/entities/PersonalInfo.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The words after the rooms, before the floor and after the age, by property type.
struct StoryWords {
    QString rooms;
    QString floor;
    QString age;
};

// An empty word means that the type has none for that text. Codes 50 to 59 are listed one by one.
StoryWords storyWordsOf(qint64 propertyType)
{
    const QString bedrooms = u" خواب "_s;
    const QString floor = u" طبقه "_s;
    const QString age = u" سال ساخت "_s;
    switch (propertyType) {
    case 50:
    case 56:
    case 59:
        return {bedrooms, floor, age};
    case 51:
    case 52:
        return {bedrooms, QString(), age};
    case 54:
        return {u" اتاق "_s, floor, age};
    case 57:
        return {bedrooms, QString(), QString()};
    case 53:
    case 55:
    case 58:
        return {};
    default:
        // Codes 60 to 68 share the floor and age words but have none for rooms; a code outside 50
        // to 68 gets three empty words.
        if (propertyType >= 60 && propertyType <= 68)
            return {QString(), floor, age};
        return {};
    }
}

// A link without a target, a missing title and an empty title all give nothing, so callers keep
// what the field already holds.
std::optional<QString> titleOf(const ToOne<City> &link)
{
    const auto city = link.target();
    if (!city || !city->title || city->title->isEmpty())
        return std::nullopt;
    return city->title;
}

void fillFromFile(StoryTexts &texts, const FileViewModel &view, qint64 nowMillis)
{
    const File &file = view.file();
    if (const auto city = titleOf(file.city))
        texts.city = *city;
    if (file.districtNames && !file.districtNames->isEmpty())
        texts.district = file.districtNames->section(kNameSeparator.toString(), 0, 0);
    texts.trade = tradeTypeLabel(file.tradeType);
    texts.propertyType = propertyTypeNameOfCode(file.propertyType);

    const StoryWords words = storyWordsOf(file.propertyType);
    texts.area = view.mainArea() + u" "_s + u" متری"_s;
    texts.rooms = view.roomCount() + u" "_s + words.rooms;
    texts.floor = words.floor + u" "_s + view.floorNumber();
    const int thisYear = jalaliYearOf(nowMillis);
    bool ok = false;
    const qint64 built = view.buildYear().toLongLong(&ok, 10);
    // A build year of 1398 in the year 1403 gives 5. Text that is not a whole number counts as
    // this year and gives 0.
    texts.age = QString::number(thisYear - (ok ? built : thisYear)) + u" "_s + words.age;
    texts.firstAmount = groupThousands(view.firstAmount()) + u" "_s + view.firstAmountLabel();
    texts.secondAmount = groupThousands(view.secondAmount()) + u" "_s + view.secondAmountLabel();
    texts.code = u"کد : "_s + view.autoCode();
}

void fillFromUser(StoryTexts &texts, const AccessRights &rights, bool fileHasCity)
{
    const auto &user = rights.user();
    if (!user)
        return;
    // The flag comes from the same titleOf test that fillFromFile uses, so a file whose city has
    // an empty title still lets the user's city in.
    if (!fileHasCity) {
        if (const auto city = titleOf(user->city))
            texts.city = *city;
    }
    // The agency's name is taken from the account's owner, the agent's from the user, so the two
    // can come from different records.
    if (const auto owner = rights.accountOwner(); owner && owner->businessName)
        texts.agency = *owner->businessName;
    if (user->fullName)
        texts.agent = *user->fullName;
    if (const auto info = user->info.target()) {
        // A missing number is written as the placeholder again, and missing info leaves both
        // fields untouched.
        texts.mobile = info->mobile1.value_or(StoryTexts::placeholder());
        texts.phone = info->phone1.value_or(StoryTexts::placeholder());
    }
}

} // namespace

StoryTexts composeStoryTexts(const FileViewModel *file, const AccessRights &rights, qint64 nowMillis)
{
    StoryTexts texts;
    if (file)
        fillFromFile(texts, *file, nowMillis);
    fillFromUser(texts, rights, file && titleOf(file->file().city));
    return texts;
}

} // namespace dv
