/*
 * Composes the Persian text and gathers the pictures for sharing one property file. The text grows
 * in a single string from top to bottom: hashtags and date, form details, description, loan and
 * amounts, then contacts. Helpers turn form inputs and cards into lines and return nothing when a
 * line is to be left out. The labels bring their own blanks, so only the line breaks are decided
 * here. The picture copier is independent of the text and works from the file's addresses and the
 * image cache.
 */
#include "files/details/FileShareText.h"

#include "common/media/MediaSaver.h"
#include "common/text/NumberTexts.h"
#include "files/details/FileShareLabels.h"
#include "repositories/FileSearchQueryBuilder.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileLabels.h"
#include "store/entities/City.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"
#include "store/entities/PersonalInfo.h"
#include "store/entities/User.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

namespace labels = sharelabels;

bool present(const std::optional<QString> &value) { return value && !value->isEmpty(); }

// Runs of blanks collapse and outer ones vanish, so "a  b " becomes "a_b"; a blank would end the
// hashtag.
QString underscored(const QString &label) { return label.split(u' ', Qt::SkipEmptyParts).join(u'_'); }

// The first card's inputs that say something about the property itself: the people,
// codes, prices and place have lines of their own or stay private.
bool isDetailLine(const FormInput &input)
{
    // Groups are compared by the input's parent key. An input without one gets an empty group,
    // which matches none of these and stays in.
    static const QStringView skipped[] = {u"customer", u"guard", u"code", u"price", u"district"};
    const QString group = input.parentKey.value_or(QString());
    for (const QStringView name : skipped) {
        if (group == name)
            return false;
    }
    return input.key != u"address";
}

// The value of a detail line, or none when the line is left out.
std::optional<QString> detailLineValue(const FileViewModel &file, const FormInput &input)
{
    QString value = file.detailValue(input.key.value_or(QString()), input.parentKey.value_or(QString()));
    if (value.isEmpty())
        return std::nullopt;
    const qint64 type = input.inputType.value_or(0);
    // Type 2 values are cut at the point, not rounded: "85.7" gives "85". This runs before the
    // zero test, so "0.5" becomes "0" and the line is dropped.
    if (type == 2 && value.contains(u'.'))
        value = value.left(value.indexOf(u'.'));
    // Types above 1 must parse as a number other than zero, or the line goes. Types 0 and 1, and
    // an unset type, keep their text as it stands.
    if (type > 1) {
        const auto number = tryParseDouble(value);
        if (!number || *number == 0)
            return std::nullopt;
        value = formatDecimal(*number);
    }
    return value;
}

bool hasDetail(const FileViewModel &file, const FormToggle &toggle)
{
    return !file.detailValue(QString::number(toggle.key.value_or(0)), toggle.parentKey.value_or(QString())).isEmpty();
}

// "title : item,item,..." of a feature card, "" when nothing of it is set.
QString cardLine(const FileViewModel &file, const FormCard &card, qint64 trade)
{
    QString items;
    bool first = true;
    for (const FormToggle &toggle : card.toggles) {
        if (!hasDetail(file, toggle))
            continue;
        if (!first)
            items += u',';
        first = false;
        items += formToggleTitleForTrade(toggle, trade);
        // Attached toggles are looked at only under a toggle that is set. Their comma needs no
        // test, because the parent's title is already in the items: a card may read "Title :
        // A,A1,B".
        for (const FormToggle &sub : toggle.attachedToggles) {
            if (sub.parentKey == u"tenant")
                continue;
            const QString value =
                file.detailValue(QString::number(sub.key.value_or(0)), sub.parentKey.value_or(QString()));
            if (value.isEmpty() || value.contains(u"null"))
                continue;
            items += u',';
            items += formToggleTitleForTrade(sub, trade);
        }
    }
    // The stepper counts even when no toggle is set, hence the test for items before its comma. A
    // value of "0" is treated like none.
    if (const auto stepper = card.stepper.target()) {
        const QString value = file.detailValue(stepper->key.value_or(QString()), stepper->parentKey.value_or(QString()));
        if (!value.isEmpty() && value != u"0") {
            if (!items.isEmpty())
                items += u',';
            items += formInputTitleForTrade(*stepper, trade) + u' ' + value;
        }
    }
    if (items.isEmpty())
        return QString();
    // The break goes in front, so a card left out leaves no blank line; the caller ends the last
    // card's line.
    return u'\n' + card.title.value_or(QString()) + labels::kCardSeparator + items;
}

QString districtsOf(const File &file)
{
    if (!file.districtNames)
        return QString();
    return file.districtNames->split(kNameSeparator.toString(), Qt::SkipEmptyParts).join(u' ');
}

std::optional<PersonalInfo> contactOf(const std::optional<User> &user)
{
    if (!user)
        return std::nullopt;
    if (const auto info = user->info.target())
        return *info;
    return std::nullopt;
}

} // namespace

QString buildFileShareHashtagText(const FileViewModel &view, const AccessRights &rights, LocalStore &hub)
{
    const File &file = view.file();
    const qint64 trade = file.tradeType;
    const std::optional<User> agency = rights.accountOwner();
    const std::optional<User> &me = rights.user();
    QString text;

    text += u'#';
    // The city part needs an account owner with a city. The file's own city title then takes
    // precedence over the owner's.
    if (const auto city = agency ? agency->city.target() : nullptr) {
        const QString own = view.cityTitle();
        text += (own.isEmpty() ? city->title.value_or(QString()) : own) + u'_';
    }
    text += districtsOf(file) + u"\n\n";
    text += labels::kCodeTag + QString::number(file.autoCode) + u'\n';
    if (present(file.manualCode))
        text += labels::kManualCodeTag + *file.manualCode + u'\n';
    text += labels::kDate + formatJalaliDate(file.date) + u'\n';
    text += u'#' + underscored(tradeTypeLabel(trade)) + u'_' + underscored(propertyTypeName(view)) + u'\n';

    // The order of the cards matters: the first supplies the input lines, each ending in a break,
    // and the rest supply toggle lines, each starting with one. With no cards the block's closing
    // break is left out too.
    const std::vector<FormCard> cards =
        ServiceLocator::get<FormCardRepository>(hub)->cardsForTrade(trade, file.propertyType);
    if (!cards.empty()) {
        for (const FormInput &input : cards.front().inputs) {
            if (!isDetailLine(input))
                continue;
            if (const auto value = detailLineValue(view, input))
                text += formInputTitleForTrade(input, trade) + u' ' + *value + u'\n';
        }
        for (std::size_t i = 1; i < cards.size(); ++i)
            text += cardLine(view, cards[i], trade);
        text += u'\n';
    }

    const QString description = view.description();
    // A description containing "null" anywhere is treated as missing. The flag is kept because the
    // loan needs a break of its own only after a description.
    const bool hasDescription = !description.isEmpty() && !description.contains(u"null");
    if (hasDescription)
        text += description;
    const QString loan = view.detailValue(u"loan"_s, u"price"_s);
    if (!loan.isEmpty())
        text += (hasDescription ? u"\n"_s : QString()) + labels::kLoan + groupThousands(loan);

    text += u"\n\n"_s + labels::kAmount + view.firstAmountLabel() + labels::kAmountColon
            + groupThousands(view.firstAmount()) + labels::kToman + u'\n';
    text += labels::kAmount + view.secondAmountLabel() + labels::kAmountColon + groupThousands(view.secondAmount())
            + labels::kToman + u"\n\n\n\n";

    if (agency && present(agency->businessName))
        text += u'\n' + *agency->businessName;
    const auto fileAgent = file.agent.target();
    if (me && present(me->fullName))
        text += u'\n' + labels::kAgent
                + (fileAgent ? fileAgent->fullName.value_or(QString()) : *me->fullName);

    if (const auto mine = contactOf(me)) {
        // The phones of the file's own agent, when it has one; the rest are the sender's.
        const std::optional<PersonalInfo> agentContact =
            fileAgent ? contactOf(std::optional<User>(*fileAgent)) : std::nullopt;
        // Reads a field from the sender when the file has no agent, otherwise from that agent,
        // without falling back to the sender when the agent has no contact info.
        const auto agentsOr = [&](std::optional<QString> PersonalInfo::*field) {
            if (!fileAgent)
                return (*mine).*field;
            return agentContact ? (*agentContact).*field : std::optional<QString>();
        };
        // The order of the table is the order of the lines. Member pointers let one loop serve all
        // the fields, and agentsOwn marks those read through agentsOr.
        const struct {
            QStringView label;
            std::optional<QString> PersonalInfo::*field;
            bool agentsOwn;
        } lines[] = {
            {labels::kMobile, &PersonalInfo::mobile1, true},   {labels::kMobile, &PersonalInfo::mobile2, true},
            {labels::kPhone, &PersonalInfo::phone1, true},     {labels::kPhone, &PersonalInfo::phone2, false},
            {labels::kEmail, &PersonalInfo::email, false},     {labels::kSite, &PersonalInfo::site, false},
            {labels::kTelegram, &PersonalInfo::telegram, false}, {labels::kInstagram, &PersonalInfo::instagram, false},
        };
        for (const auto &line : lines) {
            if (!present((*mine).*line.field))
                continue;
            const std::optional<QString> value = line.agentsOwn ? agentsOr(line.field) : (*mine).*line.field;
            text += u'\n' + line.label + value.value_or(QString());
        }
    }
    if (const auto office = contactOf(agency); office && present(office->address))
        text += u'\n' + labels::kOfficeAddress + *office->address;
    if (me && present(me->description))
        text += u'\n' + *me->description;
    text += u'\n';
    return text;
}

std::vector<SharedFile> copyCachedFilePictures(const File &file, const QString &folder)
{
    std::vector<SharedFile> copies;
    if (!file.documents)
        return copies;
    QDir().mkpath(folder);
    for (const QString &address : *file.documents) {
        // The extension runs from the last dot and is compared with case: "a.b.png" gives ".png",
        // while "x.PNG" and "x.png?v=1" are skipped.
        const qsizetype dot = address.lastIndexOf(u'.');
        const QString extension = dot < 0 ? QString() : address.mid(dot);
        if (extension != u".jpg" && extension != u".jpeg" && extension != u".png")
            continue;
        const QString cached = cachedImagePathOf(address);
        if (!QFileInfo(cached).isFile())
            continue;
        // The name is the cache's digest of the address: nothing the server sent can
        // put a copy anywhere but in the folder.
        const QString copy = folder + u'/' + imageCacheKey(address) + extension;
        // A copy already there counts as success, because QFile::copy refuses to overwrite and
        // would return false. The same address listed twice therefore gives two entries with one
        // path.
        if (!QFileInfo::exists(copy) && !QFile::copy(cached, copy))
            continue;
        copies.push_back({copy, u"image/"_s + extension.mid(1)});
    }
    return copies;
}

} // namespace dv
