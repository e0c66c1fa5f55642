/*
 * Turns a tab's icon kind and key into what the tab shows. For the kind "icon" the key is looked
 * up by menuIcon, in a table of icon names and then in one of code points. For other kinds
 * tabPicture picks an asset, in some cases by a number parsed from the key. The kind decides which
 * of the two functions has an answer, so a caller tests it, or the empty result, first.
 */
#include "MenuIconTable.h"

#include "common/assets/AssetImage.h"
#include "common/assets/AssetPictures.h"
#include "common/theme/AppPalette.h"

#include <QtCore/QHash>

namespace dv {

std::optional<AppIcon> menuIcon(const QString &key)
{
    // Built once, on the first call. Keys are the menu's own words and may differ from the icon's
    // name ("search" gives "magnify"); two keys may share an icon, as "map" and "districts" do.
    static const QHash<QString, QString> kNamed{
        {QStringLiteral("notePlus"), QStringLiteral("notePlus")},
        {QStringLiteral("accountPlus"), QStringLiteral("accountPlus")},
        {QStringLiteral("wardrobe"), QStringLiteral("wardrobe")},
        {QStringLiteral("map"), QStringLiteral("map")},
        {QStringLiteral("filter"), QStringLiteral("filter")},
        {QStringLiteral("search"), QStringLiteral("magnify")},
        {QStringLiteral("instagram"), QStringLiteral("instagram")},
        {QStringLiteral("edit"), QStringLiteral("pencil")},
        {QStringLiteral("noteFile"), QStringLiteral("messageBulleted")},
        {QStringLiteral("print"), QStringLiteral("printer")},
        {QStringLiteral("attachment"), QStringLiteral("attachment")},
        {QStringLiteral("clipboardAccount"), QStringLiteral("clipboardAccount")},
        {QStringLiteral("rentDue"), QStringLiteral("update")},
        {QStringLiteral("notes"), QStringLiteral("calendarText")},
        {QStringLiteral("colleagues"), QStringLiteral("handshake")},
        {QStringLiteral("messages"), QStringLiteral("chatSleep")},
        {QStringLiteral("my_agency"), QStringLiteral("store")},
        {QStringLiteral("channel"), QStringLiteral("televisionClassic")},
        {QStringLiteral("myFiles"), QStringLiteral("folderAccount")},
        {QStringLiteral("pinFiles"), QStringLiteral("pin")},
        {QStringLiteral("hashtags"), QStringLiteral("poundBox")},
        {QStringLiteral("districts"), QStringLiteral("map")},
        {QStringLiteral("draftFiles"), QStringLiteral("notebookEdit")},
        {QStringLiteral("report"), QStringLiteral("fileChart")},
        {QStringLiteral("settings"), QStringLiteral("applicationSettingsOutline")},
        {QStringLiteral("sms"), QStringLiteral("messageTextOutline")},
    };
    static const QHash<QString, char32_t> kGlyphs{
        {QStringLiteral("oldFiles"), 0xE314},
        {QStringLiteral("profile"), 0xE043},
    };
    // The match is exact and case-sensitive. No key stands in both tables, so the order of the
    // lookups does not affect the result; a key added to both would take the named icon.
    if (const auto named = kNamed.constFind(key); named != kNamed.constEnd())
        return AppIcon::mdi(*named);
    if (const auto glyph = kGlyphs.constFind(key); glyph != kGlyphs.constEnd())
        return AppIcon::material(*glyph);
    return std::nullopt;
}

QString tabPicture(const QString &iconKind, const QString &iconKey)
{
    if (iconKind == u"icon")
        return {};
    // toInt() gives 0 for an empty or non-numeric key, so such a key asks for number 0.
    if (iconKind == u"shelf")
        return shelfImageAsset(iconKey.toInt());
    if (iconKind == u"dravonel")
        return binderImageAsset(iconKey.toInt());
    if (iconKind == u"file") {
        const int label = iconKey.toInt();
        // Previews are numbered 1 to 6; "0", "7" and "abc" all fall back to 3.
        const int number = label >= 1 && label <= 6 ? label : 3;
        // Key "2" gives "file/img_file_preview_2_day" in the light appearance and the name without
        // "_day" in the dark one. The choice is made at the call, so the path must be asked for
        // again after a switch.
        return assetImage(QStringLiteral("file/img_file_preview_") + QString::number(number) +
                          (isDarkMode() ? QString() : QStringLiteral("_day")));
    }
    if (iconKind == u"contact")
        return assetImage(QStringLiteral("dravonel/img_contact_t"));
    // Any kind not handled above, an empty one included, gets this picture.
    return assetImage(QStringLiteral("shelves/img_shelves00"));
}

} // namespace dv
