/*
 * Decides which entries a file's context menu offers and in what order. buildMenuEntries first
 * turns away missing rights and files of another account, then the file's own recycleBin flag
 * picks between the bin menu and the ordinary one. Both are built afresh from the list's
 * conditions, the file and the user's rights; nothing is kept between calls. The order of the
 * push_back calls is the order of the menu.
 */
#include "files/actions/FileMenuEntries.h"

namespace dv {

using namespace Qt::Literals::StringLiterals;

namespace {

// The limit lies between 8 and 9: trade 8 is still unarchived, trade 9 is archived.
bool isArchived(qint64 trade) { return trade > 8; }
// One range on each side of the archive limit: 6 and 14 are requests, 3 and 11 are not.
bool isRequest(qint64 trade) { return (trade >= 5 && trade <= 8) || (trade >= 13 && trade <= 16); }

// Gives an empty text when nobody is signed in or the user has no server id, so callers need no
// check of their own.
QString signedInServerId(const AccessRights &rights)
{
    return rights.user() ? rights.user()->serverId.value_or(QString()) : QString();
}

// The list need not be in bin mode, since the caller goes by the file's flag. Select and empty-bin
// need binMode and drop out in such a list, while restore stays.
std::vector<FileMenuEntry> binEntries(const FileMenuConditions &list, const File &file, const AccessRights &rights)
{
    std::vector<FileMenuEntry> entries;
    if (list.binMode && list.isBinderList)
        entries.push_back({u"انتخاب کنید"_s, u"select"_s, u"select"_s});
    // Deleting for ever cannot be undone: only those who may delete the file are offered it.
    if (rights.canDelete(file))
        entries.push_back({u"حذف برای همیشه"_s, u"deleteForever"_s, u"deleteForever"_s});
    entries.push_back({u"بازیابی فایل"_s, u"restore"_s, u"deleteRestore"_s});
    if (list.binMode)
        entries.push_back({u"خالی کردن سطل "_s, u"deleteEmpty"_s, u"deleteEmpty"_s});
    if (rights.isMainAccount() && !list.channelList)
        entries.push_back({u"تاریخچه فایل"_s, u"file_log"_s, u"history"_s});
    return entries;
}

// In a channel list copy, delete, hashtag, match, send and history drop out and a preview is
// added. Pin stays, and so do edit, archive and the public link as far as the rights allow.
std::vector<FileMenuEntry> fileEntries(const FileMenuConditions &list, const FileViewModel &view,
                                       const AccessRights &rights)
{
    const File &file = view.file();
    const qint64 trade = file.tradeType;
    const bool archived = isArchived(trade);
    // No message means that editing is allowed. The hashtag entry further down depends on the same
    // answer.
    const bool mayEdit = !rights.editDeniedMessage(file);
    std::vector<FileMenuEntry> entries;
    if (list.isBinderList)
        entries.push_back({u"انتخاب کنید"_s, u"select"_s, u"select"_s});
    if (!list.channelList)
        entries.push_back({u"کپی"_s, u"copy"_s, u"contentCopy"_s});
    // Both entries carry the key pin, so the key alone does not tell the direction; only title and
    // icon differ.
    if (view.isPinnedBy(signedInServerId(rights)))
        entries.push_back({u"برداشتن سنجاق"_s, u"pin"_s, u"pinOff"_s});
    else
        entries.push_back({u"سنجاق"_s, u"pin"_s, u"pin"_s});
    if (mayEdit)
        entries.push_back({u"ویرایش"_s, u"edit"_s, u"pencil"_s});
    if (rights.canDelete(file) && !list.channelList)
        entries.push_back({u"حذف"_s, u"delete"_s, u"deleteVariant"_s});
    if (rights.canArchive(file)) {
        // The key archive also serves both directions. An archived file may get archive_date in
        // addition, under the title that an unarchived file shows for archive.
        if (archived) {
            entries.push_back({u"انتقال به دراونل اصلی"_s, u"archive"_s, u"archiveArrowUp"_s});
            if (list.canSetArchiveDate)
                entries.push_back({u"بایگانی"_s, u"archive_date"_s, u"archive"_s});
        } else {
            entries.push_back({u"بایگانی"_s, u"archive"_s, u"archiveArrowDown"_s});
        }
    }
    if (mayEdit && !list.channelList)
        entries.push_back({u"برچسب"_s, u"hashtag"_s, u"poundBox"_s});
    // Only codes up to 8 get as far as isRequest here: trade 6 offers the related files, trade 3
    // the related applicants, both under the key match.
    if (!list.matchList && !archived && !list.channelList) {
        if (isRequest(trade))
            entries.push_back({u"فایل های مرتبط"_s, u"match"_s, u"attachment"_s});
        else
            entries.push_back({u"متقاضیان مرتبط"_s, u"match"_s, u"accountBox"_s});
    }
    if (!archived && rights.isMainAccount() && !list.channelList)
        entries.push_back({u"ارسال فایل"_s, u"send"_s, u"fileArrowUpDown"_s});
    if (rights.isManager() && !list.channelList)
        entries.push_back({u"تاریخچه فایل"_s, u"file_log"_s, u"history"_s});
    if (rights.canPublishPublicLink(file)) {
        if (file.adStatus == AdStatus::published)
            entries.push_back({u"حذف لینک عمومی"_s, u"remove_public_ad"_s, u"televisionClassic"_s});
        else
            entries.push_back({u"لینک عمومی"_s, u"share_to_public"_s, u"televisionClassic"_s});
    }
    if (list.channelList)
        entries.push_back({u"پیش نمایش"_s, u"file_preview"_s, u"web"_s});
    return entries;
}

} // namespace

FileMenuConditions FileMenuConditions::of(const FileListState &state)
{
    return {
        .isBinderList = state.isBinderList,
        .canSetArchiveDate = state.canSetArchiveDate,
        .binMode = state.status == FileListStatus::binMode,
        .channelList = state.pageType == FileListPageType::channel,
        .matchList = state.pageType == FileListPageType::match,
    };
}

bool isSameAccount(const AccessRights &rights, const File &file)
{
    const auto owner = rights.accountOwner();
    if (!rights.user() || !owner || !owner->serverId || owner->serverId->isEmpty())
        return false;
    // The server ids are compared as optionals: a user without one cannot equal the owner, whose
    // id was found present and not empty above.
    const auto fileUser = file.user.target();
    const User &u = fileUser ? *fileUser : *rights.user();
    return u.serverId == owner->serverId;
}

std::vector<FileMenuEntry> buildMenuEntries(const FileMenuConditions &list, const FileViewModel &file,
                                            const std::optional<AccessRights> &rights)
{
    // Passing isSameAccount also proves that a user is signed in, so both builders run only with
    // one.
    if (!rights || !isSameAccount(*rights, file.file()))
        return {};
    if (file.file().recycleBin)
        return binEntries(list, file.file(), *rights);
    return fileEntries(list, file, *rights);
}

std::vector<FileMenuEntry> buildMenuEntries(const FileListState &state, const FileViewModel &file)
{
    return buildMenuEntries(FileMenuConditions::of(state), file, state.accessRights);
}

std::vector<FileMenuEntry> matchStatusEntries()
{
    return {
        {u"مشاهده جزئیات فایل"_s, u"view"_s, u"file"_s},
        {u"مناسب نیست"_s, u"notSuitable"_s, u"emoticonSad"_s},
        {u"بازدید شد"_s, u"visited"_s, u"eye"_s},
        {u"بیعانه دریافت شد"_s, u"partPaid"_s, u"cash"_s},
    };
}

} // namespace dv
