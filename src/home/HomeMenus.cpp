/*
 * Turns the user's rights, the current user and typed text into plain data for the home page: menu
 * entries, arguments of file lists and a parsed command. The functions are free and keep nothing
 * between calls. The codes that buildDrawerMenu gives its entries come back from the drawer as
 * taps, and drawerFileList turns three of them into lists. Each list is described by filter
 * criteria that are already switched on.
 */
#include "HomeMenus.h"

#include "common/desktop/AppGlobals.h"
#include "repositories/AccessRights.h"
#include "server/JsonFields.h"

using namespace Qt::StringLiterals;

namespace dv {

namespace {

constexpr QStringView kEmptyListPicture = u"/image/placeholder/dravonel_empty.webp";

DrawerMenuEntry entry(const QString &title, const QString &icon, int code)
{
    return {title, AppIcon::mdi(icon), code};
}

FilterCriterion enabledCriterion(const QString &key, const QString &value1, std::optional<QString> value2 = {})
{
    FilterCriterion criterion = FilterCriterion::make(key, value1, std::move(value2));
    // Switched on here, so that the fixed lists do not depend on the flag that make leaves.
    criterion.enabled = true;
    return criterion;
}

} // namespace

std::vector<DrawerMenuEntry> buildDrawerMenu(const AccessRights &rights)
{
    // The order of the calls is the order on screen, since the drawer adds its rows as they come.
    // A manager gets 5 + 5 + 1 = 11 entries, another user 1 + 5 = 6, or 7 with the logout.
    std::vector<DrawerMenuEntry> menu;
    const bool manager = rights.isManager();
    if (manager) {
        menu.push_back(entry(u"بنگاه من"_s, u"store"_s, kDrawerMyAgency));
        menu.push_back(entry(u"کانال من"_s, u"televisionClassic"_s, kDrawerChannel));
        menu.push_back(entry(u"برچسب ها"_s, u"poundBox"_s, kDrawerHashtags));
        menu.push_back(entry(u"محلات"_s, u"map"_s, kDrawerDistricts));
        menu.push_back(entry(u"سامانه پیامکی"_s, u"messageTextOutline"_s, kDrawerSmsPanel));
    } else {
        menu.push_back(entry(u"کانال من"_s, u"televisionClassic"_s, kDrawerChannel));
    }
    menu.push_back(entry(u"فایل های من"_s, u"folderAccount"_s, kDrawerMyFiles));
    menu.push_back(entry(u"سنجاق شده ها"_s, u"pin"_s, kDrawerPinned));
    menu.push_back(entry(u"پیش نویس ها"_s, u"notebookEdit"_s, kDrawerDrafts));
    menu.push_back(entry(u"گزارش کار"_s, u"fileChart"_s, kDrawerReport));
    menu.push_back(entry(u"تنظیمات"_s, u"applicationSettingsOutline"_s, kDrawerSettings));
    // An agent bound to this device may not sign out of it; a manager always may.
    if (manager || !rights.isDeviceLocked())
        menu.push_back(entry(u"خروج از حساب کاربری"_s, u"logout"_s, kDrawerLogout));
    return menu;
}

std::optional<DrawerFileList> drawerFileList(int code, const std::optional<User> &currentUser)
{
    // Each case fills in the names and one key with its value; the lines after the switch make the
    // single criterion from them.
    DrawerFileList list;
    QString key;
    QString value;
    switch (code) {
    case kDrawerMyFiles:
        // Only this list depends on the user; the pinned files and the drafts open without one.
        if (!currentUser)
            return std::nullopt;
        list.tabTitle = u"فایلهای من"_s;
        list.tabIcon = u"myFiles"_s;
        list.args.pageTitle = u"فایل های من"_s;
        key = u"agent_ref"_s;
        // The account holder's own files are those without an agent.
        value = currentUser->userType == UserType::user ? u"-1"_s : currentUser->serverId.value_or(QString());
        break;
    case kDrawerPinned:
        list.tabTitle = u"سنجاق شده ها"_s;
        list.tabIcon = u"pinFiles"_s;
        list.args.pageTitle = u"فایل های سنجاق شده"_s;
        key = u"status.pin"_s;
        value = u"true"_s;
        break;
    case kDrawerDrafts:
        list.tabTitle = u"پیش نویس ها"_s;
        list.tabIcon = u"draftFiles"_s;
        list.args.pageTitle = u"پیش نویس"_s;
        list.args.removeWhenDelete = true;
        key = u"draft"_s;
        value = u"true"_s;
        break;
    default:
        return std::nullopt;
    }
    list.args.filters = {enabledCriterion(key, value)};
    list.args.isFiltered = true;
    // The drafts have a picture of their own; the other two lists share one.
    list.args.lottieAnimation = AppGlobals::assetsDirectory()
        + (code == kDrawerDrafts ? u"/image/placeholder/draft_empty.webp"_s : kEmptyListPicture.toString());
    return list;
}

FileListArgs channelListArgs(const AccessRights &rights)
{
    FileListArgs args;
    const bool manager = rights.isManager();
    args.filters = {enabledCriterion(u"channel"_s, u"true"_s)};
    if (!manager) {
        // Anyone but a manager gets a second criterion that narrows the channel to their own id,
        // or to 0 when the rights hold no user.
        const qint64 id = rights.user() ? rights.user()->id : 0;
        args.filters.push_back(enabledCriterion(u"agent_id"_s, QString::number(id)));
    }
    args.channelPage = true;
    const QString owner = rights.user() ? rights.user()->fullName.value_or(QString()) : QString();
    // A manager's title names the channel, another user's ends in their full name.
    args.pageTitle = u"آگهی های "_s + (manager ? u"کانال"_s : owner);
    args.removeWhenDelete = true;
    return args;
}

FileListArgs rentDueListArgs(qint64 nowMillis)
{
    FileListArgs args;
    args.tradeType = 10;
    // The window is two list months wide and centred twelve before now: if now were month 20, it
    // would run from 7 to 9. The earlier bound goes first.
    args.filters = {enabledCriterion(u"date"_s, QString::number(nowMillis - 13 * kListMonthMillis),
                                     QString::number(nowMillis - 11 * kListMonthMillis))};
    args.pageTitle = u"سررسید اجاره"_s;
    args.isFiltered = true;
    args.canSetArchiveDate = true;
    args.lottieAnimation = AppGlobals::assetsDirectory() + kEmptyListPicture.toString();
    return args;
}

HomeCommand parseHomeCommand(const QString &text)
{
    using Kind = HomeCommand::Kind;
    static constexpr QStringView kCodeWord = u"کد ";
    // Tested before the whole words and anywhere in the text, so it wins over them. The space
    // belongs to the code word: "کد ۱۲" gives the code "12", but "کد" alone falls through and ends
    // as none.
    if (text.contains(kCodeWord)) {
        QString rest = text;
        rest.remove(kCodeWord.toString());
        return {Kind::openFileByCode, normaliseDigits(rest)};
    }
    static const std::pair<QStringView, Kind> kWords[] = {
        {u"ملک", Kind::newFile},      {u"متقاضی", Kind::newRequest}, {u"فیلتر", Kind::filter},
        {u"جستجو", Kind::searchDialog}, {u"کمد", Kind::wardrobes},    {u"نقشه", Kind::map},
        {u"تلفن", Kind::phoneBook},
    };
    for (const auto &[word, kind] : kWords) {
        // The whole text has to equal the word; with anything added, even a space, it is no
        // command.
        if (text == word)
            return {kind, {}};
    }
    return {};
}

QString oldFilesCountText(int count)
{
    // 99 is written as "99", 100 becomes "99+".
    return count < 100 ? QString::number(count) : u"99+"_s;
}

} // namespace dv
