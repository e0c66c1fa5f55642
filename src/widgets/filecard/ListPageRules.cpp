/*
 * Decides what the file list page shows and does, as plain functions of the list's state, one file
 * and the look, without drawing anything. ItemLook gathers the theme and settings first, and the
 * colour functions then pick from it by a fixed order of precedence. Other functions turn a file
 * into badges, key figures and table cells, withholding the name and address unless the access
 * rights allow them. The rest covers headers, sorting, filter chips, taps and the query that opens
 * a file's details. Trade codes above 8 are archived forms of the code 8 lower, which many of the
 * rules rely on.
 */
#include "ListPageRules.h"

#include "common/assets/AssetImage.h"
#include "common/desktop/AppGlobals.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"
#include "services/files/FileLabels.h"
#include "services/files/LabelColor.h"
#include "store/entities/Contact.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/FileNote.h"
#include "store/entities/Settings.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// A text that does not parse as a colour gives the fallback, a pale blue unless the caller names
// another, so a bad template value still yields something to paint with.
QColor scaled(const QString &hex, double factor, QColor fallback = QColor(0xe3, 0xf2, 0xfd))
{
    return colorFromHexScaled(hex, factor).value_or(fallback);
}

QColor hexColor(const QString &hex, QColor fallback = QColor(0xe3, 0xf2, 0xfd))
{
    return colorFromHex(hex).value_or(fallback);
}

// A trade code with the archive offset taken away.
qint64 liveTrade(qint64 trade)
{
    // 10 reads as 2 and 16 as 8, while 1 to 8 come back unchanged.
    return trade > 8 ? trade - 8 : trade;
}

// Table headings, table cells and card figures all ask this one function, which keeps a heading
// and its cell appearing together.
bool hasRooms(qint64 type)
{
    return type == 50 || type == 51 || type == 52 || type == 54 || type == 56 || type == 57 || type == 59;
}

// 10 and 14 are the archived forms of 2 and 6.
bool isRentTrade(qint64 trade)
{
    return trade == 2 || trade == 6 || trade == 10 || trade == 14;
}

const QColor kBadgeRed(0xF4, 0x43, 0x36);
const QColor kBadgeBlue800(0x15, 0x65, 0xC0);
const QColor kBadgeOrange(0xFF, 0x98, 0x00);

} // namespace

// ---- look

ItemLook ItemLook::of(const Settings *settings, const FileItemTemplate *look, bool dark)
{
    ItemLook result;
    result.dark = dark;
    result.fileColor = settings ? settings->fileColor : true;
    if (look) {
        result.hasTemplate = true;
        result.isRow = look->isRow;
        result.shade50 = look->shade50;
        result.shade100 = look->shade100;
        result.cornerRadius = double(look->cornerRadius);
        result.valueTextSize = double(look->valueTextSize);
        result.titleTextSize = double(look->titleTextSize);
    }
    // A template's text colours apply in the light look alone; the dark look uses fixed ones, so
    // that a dark text colour picked for day does not vanish at night.
    const QString text = look ? look->textColor : u"#000000"_s;
    const QString title = look ? look->titleColor : u"#626365"_s;
    result.valueColor = dark ? QColor(Qt::white) : hexColor(text, Qt::black);
    result.titleColor = dark ? QColor(0xb0, 0xbe, 0xc5) : hexColor(title, QColor(0x62, 0x63, 0x65));
    // Uses shade100 from the result, not from the template, so it must come after the template is
    // copied and also works when there is none.
    result.hiddenTextColor = dark ? scaled(u"#e1e1e1"_s, 0.4) : scaled(result.shade100, 0.9);
    return result;
}

// Takes the live settings and theme. Missing settings also mean no template, and of() copes with
// both being null.
ItemLook ItemLook::current()
{
    const auto settings = AppGlobals::appSettings();
    std::shared_ptr<FileItemTemplate> look;
    if (settings)
        look = settings->fileItemTemplate.target();
    return of(settings.get(), look.get(), isDarkMode());
}

// The first matching rule wins: not suitable, then selected, deleted, dark, the file's label
// colour, and last the template's shade. A file both selected and deleted in the light look
// therefore gets shade50 scaled by 0.8, not the grey. The label counts only in the light look with
// file colours on.
QColor itemFrameColor(const ItemLook &look, bool deleted, bool selected, std::optional<MatchTagType> status,
                      qint64 label)
{
    const QColor greyed = look.dark ? QColor(0x37, 0x47, 0x4f) : QColor(0xf5, 0xf5, 0xf5);
    if (status == MatchTagType::notSuitable)
        return greyed;
    if (selected)
        return look.dark ? scaled(u"#222e3a"_s, 0.2) : scaled(look.shade50, 0.8);
    if (deleted)
        return greyed;
    if (look.dark)
        return QColor(0x22, 0x2e, 0x3a);
    if (look.fileColor)
        return accentColorForCode(int(label));
    return hexColor(look.shade50);
}

// Follows the frame's order from selection downwards but takes no match status. The plain dark and
// template colours have an alpha of 0x80, so the frame beneath shows through them.
QColor cardDividerColor(const ItemLook &look, bool deleted, bool selected, qint64 label)
{
    if (selected)
        return look.dark ? scaled(u"#0e1623"_s, 0.2) : scaled(look.shade100, 0.8);
    if (deleted)
        return look.dark ? QColor(0x26, 0x32, 0x38) : QColor(0xee, 0xee, 0xee);
    if (look.dark)
        return QColor(0x0e, 0x16, 0x23, 0x80);
    if (look.fileColor)
        return labelTintColor(label);
    QColor half = hexColor(look.shade100, QColor(0xbb, 0xde, 0xfb));
    half.setAlpha(0x80);
    return half;
}

// Codes not listed, 3 and 0 among them, share the blue of the default. The strip colours and label
// pictures group the codes the same way, so a new code has to be added to all three.
QColor labelTintColor(qint64 label)
{
    switch (label) {
    case 1: return MaterialSwatch::red.shade(100);
    case 2: return MaterialSwatch::deepPurple.shade(100);
    case 4: return MaterialSwatch::green.shade(100);
    case 5: return MaterialSwatch::orange.shade(100);
    case 6: return MaterialSwatch::deepOrange.shade(100);
    default: return MaterialSwatch::blue.shade(100);
    }
}

QColor labelStripColor(qint64 label)
{
    switch (label) {
    case 1: return QColor(0xad, 0x14, 0x57);
    case 2: return QColor(0x6a, 0x1b, 0x9a);
    case 4: return QColor(0x2e, 0x7d, 0x32);
    case 5: return QColor(0xf9, 0xa8, 0x25);
    case 6: return QColor(0xef, 0x6c, 0x00);
    default: return QColor(0x15, 0x65, 0xc0);
    }
}

// Colours for one half of a row's alternating cells; rowCellColorOdd gives the other half. Both
// test selection, deletion and dark in the same order, so neighbouring cells agree on which state
// the row is in.
QColor rowCellColorEven(const ItemLook &look, bool deleted, bool selected, qint64 label)
{
    if (selected)
        return look.dark ? scaled(u"#222e3a"_s, 0.2) : QColor(0xb0, 0xbe, 0xc5);
    if (deleted)
        return look.dark ? QColor(0x37, 0x47, 0x4f) : QColor(0xcf, 0xd8, 0xdc);
    if (look.dark)
        return QColor(0x22, 0x2e, 0x3a);
    return look.fileColor ? labelTintColor(label) : hexColor(look.shade50);
}

QColor rowCellColorOdd(const ItemLook &look, bool deleted, bool selected, qint64 label)
{
    if (selected)
        return look.dark ? scaled(u"#222e3a"_s, 0.4) : QColor(0xcf, 0xd8, 0xdc);
    if (deleted)
        return look.dark ? scaled(u"#37474f"_s, 1.2) : QColor(0xec, 0xef, 0xf1);
    if (look.dark)
        return scaled(u"#222e3a"_s, 1.2);
    // With file colours off this is the same shade50 as the even cells, so the row is one flat
    // colour.
    return look.fileColor ? accentColorForCode(int(label)) : hexColor(look.shade50);
}

// The night picture has the bare name and the day one a suffix: code 5 gives
// "label/img_file_label_yellow" in the dark and "label/img_file_label_yellow_day" otherwise.
QString fileLabelImage(qint64 label, bool dark)
{
    QString colour;
    switch (label) {
    case 1: colour = u"red"_s; break;
    case 2: colour = u"purple"_s; break;
    case 4: colour = u"green"_s; break;
    case 5: colour = u"yellow"_s; break;
    case 6: colour = u"orange"_s; break;
    default: colour = u"blue"_s; break;
    }
    return u"label/img_file_label_"_s + colour + (dark ? QString() : u"_day"_s);
}

// ---- what an item shows

QString customerNameOf(const FileViewModel &file)
{
    const auto contact = file.file().customer.target();
    return contact && contact->fullName ? *contact->fullName : QString();
}

// Missing rights count as no permission, so nothing sensitive shows before the rights are known.
bool mayShowSensitive(const FileViewModel &file, const std::optional<AccessRights> &rights)
{
    return rights && rights->canSeeSensitiveInfo(file.file());
}

QString shownCustomerName(const FileViewModel &file, const std::optional<AccessRights> &rights)
{
    if (!mayShowSensitive(file, rights))
        return kWithheldName.toString();
    return customerNameOf(file);
}

bool isUnseenBy(const FileViewModel &file, const QString &userServerId)
{
    const auto &list = file.file().notSeen;
    return list && list->contains(userServerId);
}

bool hasNotes(const FileViewModel &file)
{
    return !file.file().notes.isEmpty();
}

// The archived forms count too: trade 12 becomes 4 and passes, 13 becomes 5 and does not.
bool isUnitOffer(const FileViewModel &file)
{
    const File &f = file.file();
    return (f.propertyType == 50 || f.propertyType == 54) && liveTrade(f.tradeType) <= 4;
}

QString coverDocument(const FileViewModel &file)
{
    const File &f = file.file();
    // A file without documents has no cover, even if its cover field is filled.
    if (!f.documents || f.documents->isEmpty())
        return {};
    if (f.cover && !f.cover->isEmpty())
        return *f.cover;
    // Without a chosen cover, the first document that does not end in one of the two media
    // suffixes serves: of "a.mp4" and "b.jpg" it is "b.jpg". A file with nothing but such media
    // gets an empty text.
    for (const QString &document : *f.documents) {
        const QString end = document.right(3);
        if (end != u"mp4" && end != u"aac")
            return document;
    }
    return {};
}

// Gives the position of each author's first note, in note order. Authors 7, 7, 9, 7 give 0 and 2,
// because insert reports false for an id already seen.
std::vector<int> distinctNoteAuthors(const File &file)
{
    std::vector<int> indexes;
    std::set<qint64> seen;
    int index = 0;
    for (const auto &note : file.notes) {
        if (seen.insert(note.user.targetId()).second)
            indexes.push_back(index);
        ++index;
    }
    return indexes;
}

// An account with a parent is compared by the parent's id, so sub-accounts see the agent on the
// files their parent owns.
bool showsAgent(const FileViewModel &file, bool hasAgents, const std::optional<User> &user)
{
    if (!user)
        return false;
    QString account = user->serverId.value_or(QString());
    if (const auto parent = user->parent.target())
        account = parent->serverId.value_or(QString());
    const auto owner = file.file().user.target();
    return hasAgents && owner && owner->serverId.value_or(QString()) == account;
}

// Empty both when there are no rights and when they carry no user.
QString signedInServerId(const std::optional<AccessRights> &rights)
{
    if (!rights || !rights->user())
        return {};
    return rights->user()->serverId.value_or(QString());
}

// In the bin list every file counts as deleted, whatever its own flag says.
bool isDeletedIn(const FileListState &state, const FileViewModel &file)
{
    return state.status == FileListStatus::binMode || file.file().recycleBin;
}

// Both years are in the Jalali calendar: built in 1395 and seen in 1403 gives 8. A missing or
// unreadable year gives 0.
int buildingAge(const FileViewModel &file, qint64 nowMillis)
{
    bool ok = false;
    const int year = file.detailValue(u"build_year"_s, u"info"_s).toInt(&ok);
    if (!ok)
        return 0;
    return jalaliYearOf(nowMillis) - year;
}

// The order of the tests is the order on screen. The list starts with a gap, the age and another
// gap for every file, so it is never empty, and gaps are entries that badgeLines counts as well.
std::vector<FileBadge> fileBadges(const FileListState &state, const FileViewModel &file, bool rowForm,
                                  qint64 nowMillis)
{
    const File &f = file.file();
    std::vector<FileBadge> badges{{FileBadge::Kind::gap}};
    const auto add = [&](const QString &icon, QColor color, bool gap) {
        badges.push_back({FileBadge::Kind::icon, icon, color});
        if (gap)
            badges.push_back({FileBadge::Kind::gap});
    };
    badges.push_back({FileBadge::Kind::age, {}, AppPalette::accent(), buildingAge(file, nowMillis)});
    badges.push_back({FileBadge::Kind::gap});
    const bool live = f.tradeType <= 8;
    // The match status shows on match pages and the match count on the others, so a file never
    // carries both.
    if (state.pageType == FileListPageType::match && live && file.matchStatus()) {
        switch (*file.matchStatus()) {
        case MatchTagType::notSuitable: add(u"emoticonSad"_s, kBadgeRed, false); break;
        case MatchTagType::visited: add(u"eye"_s, kBadgeRed, false); break;
        case MatchTagType::partPaid: add(u"cash"_s, kBadgeRed, false); break;
        case MatchTagType::unknown: break;
        }
    }
    if (live && state.pageType != FileListPageType::match && state.status != FileListStatus::binMode
        && f.matchCount.value_or(0) >= 1) {
        // The trade code was already held to 8 or less by live, so this splits 5 to 8 from the
        // codes below.
        const bool request = f.tradeType >= 5 && f.tradeType <= 8;
        add(request ? u"attachment"_s : u"clipboardAccount"_s, kBadgeRed, !rowForm);
    }
    // Details are stored as text, so a flag is on only when its value is exactly "true"; a missing
    // one reads as off.
    const auto on = [&](const char *key, const char *group) {
        return file.detailValue(QString::fromLatin1(key), QString::fromLatin1(group)) == u"true";
    };
    if (on("720", "condition"))
        add(u"accountHardHat"_s, QColor(0x67, 0x3a, 0xb7), true);
    if (on("722", "condition"))
        add(u"sync"_s, kBadgeOrange, true);
    if (on("707", "condition"))
        add(u"swapVertical"_s, kBadgeOrange, true);
    if (on("705", "condition"))
        add(u"book"_s, QColor(0x4c, 0xaf, 0x50), true);
    if (file.isPinnedBy(signedInServerId(state.accessRights)))
        add(u"pin"_s, kBadgeRed, true);
    if (f.isPrivate)
        add(u"fileLock"_s, QColor(0x00, 0x69, 0x5c), true);
    if (f.adStatus == AdStatus::published)
        add(u"televisionClassic"_s, kBadgeBlue800, true);
    // toInt gives 0 for an empty or non-numeric value, so such a file simply gets no badge.
    if (file.detailValue(u"num_parking"_s, u"info"_s).toInt() > 0)
        add(u"parking"_s, kBadgeBlue800, true);
    if (on("250", "joints"))
        add(u"elevatorPassenger"_s, QColor(0x6d, 0x4c, 0x41), false);
    return badges;
}

// Up to 10 entries, gaps included, stay on one line. Beyond that the list is cut in the middle
// with the odd one going to the second line: 13 entries become 6 and 7.
std::vector<std::vector<FileBadge>> badgeLines(const std::vector<FileBadge> &badges)
{
    if (badges.size() <= 10)
        return {badges};
    const auto half = badges.begin() + std::ptrdiff_t(badges.size() / 2);
    return {std::vector<FileBadge>(badges.begin(), half), std::vector<FileBadge>(half, badges.end())};
}

std::vector<KeyFigure> keyFigures(const FileViewModel &file)
{
    const File &f = file.file();
    std::vector<KeyFigure> figures;
    // An empty value drops the whole figure, so its word never stands alone.
    const auto add = [&](const QString &value, const QString &word) {
        if (!value.isEmpty())
            figures.push_back({value, word});
    };
    if (f.tradeType != 7)
        add(file.mainArea(), u"متری"_s);
    if (hasRooms(f.propertyType))
        add(file.roomCount(), f.propertyType == 54 ? u"اتاق"_s : u"خواب"_s);
    if (isUnitOffer(file))
        add(file.floorNumber(), u"طبقه"_s);
    return figures;
}

// ---- table

std::vector<TableColumn> tableColumns(std::optional<qint64> tradeType, std::optional<qint64> propertyType)
{
    // The headings must follow the order and the numbers of rowCells, entry for entry. They are
    // chosen by the list's trade and property type while the cells go by each file's own, so the
    // two line up when the files match the list's choice. A missing choice counts as 0, which
    // falls on the offer side.
    const qint64 trade = tradeType.value_or(0);
    const qint64 type = propertyType.value_or(0);
    const bool offer = liveTrade(trade) <= 4;
    std::vector<TableColumn> columns{{u"کد فایل"_s, 2}, {u"تاریخ"_s, 2}, {offer ? u"مالک"_s : u"متقاضی"_s, 2}};
    if (trade != 7)
        columns.push_back({u"متراژ"_s, 1});
    if (offer && (type == 50 || type == 54))
        columns.push_back({u"طبقه"_s, 1});
    if (hasRooms(type))
        columns.push_back({u"اتاق"_s, 1});
    // These two titles stand for a per-metre and a total amount unless the trade calls for others.
    // Archived codes are listed beside the live ones because trade is used here with its offset
    // still on.
    QString first = u"متری"_s;
    QString second = u"کل"_s;
    if (isRentTrade(trade)) {
        first = u"رهن"_s;
        second = u"اجاره"_s;
    } else if (trade == 3 || trade == 11) {
        first = u"بلاعوض"_s;
        second = u"مبلغ"_s;
    } else if (trade == 7 || trade == 15) {
        // The heading is blank but its column stays, since rowCells puts in two amounts for every
        // file.
        first = QString();
        second = u"مبلغ"_s;
    }
    columns.push_back({first, 2});
    columns.push_back({second, 2});
    columns.push_back({u"آدرس"_s, 4});
    columns.push_back({u"ثبت کننده"_s, 2});
    columns.push_back({u"سایر جزئیات"_s, 3});
    columns.push_back({QString(), 3});
    return columns;
}

// Builds one file's cells in the order tableColumns lays out its headings. An optional cell is
// left out here under the same test that leaves out its heading; changing one side alone shifts
// everything after it.
std::vector<RowCell> rowCells(const FileListState &state, const FileViewModel &file)
{
    const File &f = file.file();
    std::vector<RowCell> cells{{RowCell::Kind::code, file.autoCode(), 2, true},
                               {RowCell::Kind::text, formatJalaliDate(f.date), 2, true},
                               {RowCell::Kind::name, shownCustomerName(file, state.accessRights), 2}};
    if (f.tradeType != 7)
        cells.push_back({RowCell::Kind::text, file.mainArea(), 1, true});
    if (isUnitOffer(file))
        cells.push_back({RowCell::Kind::text, file.floorNumber(), 1, true});
    if (hasRooms(f.propertyType))
        cells.push_back({RowCell::Kind::text, file.roomCount(), 1, true});
    cells.push_back({RowCell::Kind::text, groupThousands(file.firstAmount()), 2, true});
    cells.push_back({RowCell::Kind::text, groupThousands(file.secondAmount()), 2, true});
    // A withheld address becomes an empty cell instead of no cell, so the later ones keep their
    // places.
    cells.push_back({RowCell::Kind::text, mayShowSensitive(file, state.accessRights) ? file.address() : QString(), 4});
    const auto agent = f.agent.target();
    // No agent, and an agent without a name, both end in the same fixed word.
    QString agentName = agent && agent->fullName ? *agent->fullName : QString();
    if (agentName.isEmpty())
        agentName = u"مدیر"_s;
    cells.push_back({RowCell::Kind::text, agentName, 2});
    cells.push_back({RowCell::Kind::badges, {}, 3});
    cells.push_back({RowCell::Kind::notes, {}, 3});
    return cells;
}

// ---- header and sort

std::vector<SortField> sortFields(std::optional<qint64> tradeType, std::optional<qint64> propertyType)
{
    // Each entry pairs the title shown with the field name to sort by.
    const qint64 trade = tradeType.value_or(0);
    const qint64 type = propertyType.value_or(0);
    std::vector<SortField> fields{{u"پیشفرض"_s, u"_id"_s}, {u"کد فایل"_s, u"code.auto"_s}};
    if (type != 53 && type != 57)
        fields.push_back({u"متراژ بنا"_s, u"meter.home"_s});
    fields.push_back({u"متراژ زمین"_s, u"meter.area"_s});
    if (type != 53 && type != 54 && type != 57 && type != 59)
        fields.push_back({u"تعداد اتاق"_s, u"info.room"_s});
    // The two price fields are the same in both branches; just their titles change with the trade.
    if (isRentTrade(trade)) {
        fields.push_back({u"مبلغ رهن"_s, u"price.price_1"_s});
        fields.push_back({u"مبلغ اجاره"_s, u"price.price_2"_s});
    } else {
        fields.push_back({u"قیمت هر متر"_s, u"price.price_1"_s});
        fields.push_back({u"مبلغ کل"_s, u"price.price_2"_s});
    }
    fields.push_back({u"تاریخ ثبت"_s, u"date.register"_s});
    return fields;
}

std::vector<SortField> sortOrders()
{
    return {{u"صعودی"_s, u"asc"_s}, {u"نزولی"_s, u"desc"_s}};
}

// Selection mode comes before the other bars, even when one of them is open.
HeaderBar shownHeaderBar(const FileListState &state)
{
    if (state.selectionMode)
        return HeaderBar::selection;
    if (state.labelBarOpen && !state.searchBarOpen)
        return HeaderBar::label;
    if (state.searchBarOpen && !state.labelBarOpen)
        return HeaderBar::search;
    // Both open is a state the holder never makes; the app bar stays reachable then.
    return HeaderBar::app;
}

// Ten per digit but at least 18: a count of 5 gives 18, 42 gives 20 and 123 gives 30. No count, or
// one below 1, gives 0, meaning no room is needed.
int badgeWidthFor(std::optional<qint64> count)
{
    if (!count || *count < 1)
        return 0;
    return std::max(18, int(QString::number(*count).size()) * 10);
}

// ---- page

QString emptyListPicture(const FileListState &state)
{
    // The bin and pin lists keep their own pictures even when the opener has set one.
    if (state.status == FileListStatus::binMode)
        return assetImage(u"placeholder/bin_empty"_s);
    if (state.status == FileListStatus::pinMode)
        return assetImage(u"placeholder/pin_empty"_s);
    if (state.emptyImage.isEmpty())
        return assetImage(u"placeholder/dravonel_empty"_s);
    // The openers name a downloaded picture by its day file; at night it has a twin.
    const QString pictures = AppGlobals::assetsDirectory() + u"/image/"_s;
    if (state.emptyImage.startsWith(pictures) && state.emptyImage.endsWith(u".webp"_s)
        && !state.emptyImage.endsWith(u"_night.webp"_s))
        return assetImage(state.emptyImage.mid(pictures.size()).chopped(5));
    return state.emptyImage;
}

std::vector<qint64> matchTabCounts(const std::vector<FileViewModel> &files)
{
    // One counter for each of four tabs. matchTabOf has to stay within 0 to 3, as the index is not
    // checked.
    std::vector<qint64> counts(4, 0);
    for (const auto &file : files)
        ++counts[size_t(matchTabOf(file))];
    return counts;
}

// The position of an entry is what tradeOfChoice turns into a trade code, so the order matters.
// Given eight titles, entries 1 to 8 are the live trades and 9 to 16 their archived forms, in step
// with the offset of 8.
QStringList tradeChooserEntries(FileListPageType pageType, const QStringList &tradeTitles)
{
    if (pageType == FileListPageType::channel)
        return {u"فروش"_s, u"اجاره"_s, u"مشارکت"_s, u"پیش فروش"_s};
    QStringList entries{u"همه"_s};
    entries += tradeTitles;
    for (const QString &title : tradeTitles)
        entries.append(u"بایگانی "_s + title);
    return entries;
}

// Channel entries have no "all" at the top, so entry 0 is trade 1 there; on other pages entry 0
// means every trade and gives -1.
qint64 tradeOfChoice(FileListPageType pageType, int entry)
{
    if (pageType == FileListPageType::channel)
        return entry + 1;
    return entry == 0 ? -1 : entry;
}

std::vector<CriterionChip> criterionChips(const FileListState &state)
{
    // The trade and property chips come first in every case, the second with an empty text when no
    // type is chosen.
    std::vector<CriterionChip> chips{{tradeTypeLabel(state.tradeType)},
                                     {state.propertyType ? propertyTypeNameOfCode(*state.propertyType) : QString()}};
    int index = 0;
    for (const auto &criterion : state.filters) {
        // The index counts places in state.filters and not among the chips, so the third chip
        // carries 0.
        CriterionChip chip{criterion.title.value_or(QString()), !criterion.isDefault.has_value(), index++};
        if (criterion.key == u"label")
            chip.labelColor = labelColor(criterion.value.value1.value_or(QString()).toLongLong());
        chips.push_back(chip);
    }
    return chips;
}

// ---- taps

ItemTap tapOf(const FileListState &state)
{
    if (state.matchFile)
        return ItemTap::matchMenu;
    if (state.selectionMode)
        return ItemTap::toggleSelection;
    return ItemTap::openFile;
}

bool opensContextMenu(const FileListState &state)
{
    return !state.matchFile && !state.selectionMode && state.status != FileListStatus::chatMode;
}

FileListQuery detailsQueryFor(const FileListState &state, const FileViewModel &file)
{
    // In a chat the file is asked for by its own id, and none of the list's filters, order or page
    // go along.
    FileListQuery query;
    if (state.status == FileListStatus::chatMode) {
        query.currentId = -1;
        query.fileId = file.file().id;
        return query;
    }
    // Works on a copy, because the criteria added below belong to this query and must not show up
    // among the list's own filters. They spell out what the list's mode implies, so that the query
    // narrows to the same kind of files.
    std::vector<FilterCriterion> criteria = state.filters;
    if (state.status == FileListStatus::binMode)
        criteria.push_back(FilterCriterion::make(u"status.delete"_s, u"true"_s));
    if (state.status == FileListStatus::pinMode)
        criteria.push_back(FilterCriterion::make(u"status.pin"_s, u"true"_s));
    if (state.labelCode && *state.labelCode > 0)
        criteria.push_back(FilterCriterion::make(u"label"_s, QString::number(*state.labelCode)));
    if (state.status == FileListStatus::isPrivateMode) {
        criteria.push_back(FilterCriterion::make(u"status.is_private"_s, u"true"_s));
        criteria.push_back(FilterCriterion::make(u"agent_id"_s, QString::number(state.privateAgentId.value_or(0))));
    }
    // Applied after every other criterion has been added, since it takes the whole set and gives
    // back the one to use.
    if (state.matchFile)
        criteria = withDistrictMatch(std::move(criteria));
    query.currentId = file.file().id;
    query.tradeType = state.tradeType;
    query.propertyType = state.propertyType;
    query.orderType = state.orderType;
    query.orderField = state.orderField;
    query.keyword = state.keyword;
    query.page = state.page;
    query.pageType = state.pageType;
    query.filters = std::move(criteria);
    if (state.matchFile) {
        query.matchTag = state.matchTab;
        query.matchFileId = state.matchFile->file().serverId.value_or(QString());
    }
    query.dravonelName = state.title;
    // The colour travels as text, and a list without one sends the word "null".
    query.dravonelColor = state.binderColor ? QString::number(*state.binderColor) : u"null"_s;
    return query;
}

// A file that already has a count, even 0, is not counted again; archived trades, match pages and
// the bin are left out altogether.
bool countsMatches(const FileListState &state, const FileViewModel &file)
{
    const File &f = file.file();
    return f.tradeType <= 8 && state.pageType != FileListPageType::match && state.status != FileListStatus::binMode
        && !f.matchCount.has_value();
}

// Compares the number of files and the server id of the last one, not every file. Going from a, b,
// c to a, b, d is a change. The size and emptiness tests must come first, since back() needs a
// file in both lists; two empty lists therefore count as changed.
bool contentChanged(const std::vector<FileViewModel> &current, const FileListState &next)
{
    const bool same = current.size() == next.files.size() && !current.empty()
        && current.back().file().serverId == next.files.back().file().serverId;
    return !same;
}

// Even with a row template, other page types keep drawing cards.
bool drawsRows(FileListPageType pageType, bool templateIsRow)
{
    return templateIsRow && (pageType == FileListPageType::dravonel || pageType == FileListPageType::search);
}

} // namespace dv
