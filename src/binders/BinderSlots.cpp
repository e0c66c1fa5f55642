/*
 * Turns plain numbers and a binder's fields into what the binder views draw and offer: picture
 * names, label metrics, grid sizes, a popover position, menu entries, file list arguments and
 * parsed commands. The functions are free and keep no state between calls, so each can be called
 * alone and in any order. The sizing helpers are pure arithmetic on the caller's units, while the
 * title and file list helpers also read the store they are given. The access pair works in
 * sequence: entries are built from the members first, and later compared with the flags chosen in
 * the dialog.
 */
#include "binders/BinderSlots.h"

#include "services/wardrobes/BinderTexts.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "server/JsonFields.h"
#include "services/files/FileLabels.h"
#include "services/wardrobes/BinderViewModel.h"
#include "store/entities/DravonelFilter.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

QString binderImageAsset(qint64 number)
{
    // Out-of-range numbers fall back to the first picture, so the name is one of 48: 7 gives
    // "..._07", 60 and 0 both give "..._01".
    const qint64 shown = number >= 1 && number <= 48 ? number : 1;
    return u"dravonel/img_dravonel_"_s + QString::number(shown).rightJustified(2, u'0');
}

QString binderSlotImage(qint64 code, BinderPictureSite site)
{
    // The two special codes are tested before the numbered pictures, because binderImageAsset
    // would turn a code outside 1..48 into picture 01.
    if (code == BinderViewModel::kPhoneBookColor)
        return u"dravonel/img_contact_t"_s;
    if (code == BinderViewModel::kAddBinderColor)
        return u"dravonel/img_dravonel_add"_s;
    // Only a tile shows 0 as broken; on the shelf site 0 falls through and becomes picture 01.
    if (code == 0 && site == BinderPictureSite::tile)
        return u"dravonel/img_dravonel_broken"_s;
    return binderImageAsset(code);
}

BinderLabelMetrics binderLabelMetrics(double slotWidth, bool drawnLook)
{
    // Both numbers scale with the slot: at 200 wide the drawn look gives size 42 and inset 20, the
    // picture look size 24 and inset 30.
    return drawnLook ? BinderLabelMetrics{slotWidth * 0.21, slotWidth * 0.10}
                     : BinderLabelMetrics{slotWidth * 0.12, slotWidth * 0.15};
}

double binderTileLabelSize(double slotWidth, bool drawnLook) { return slotWidth * (drawnLook ? 0.21 : 0.11); }

int selectWallColumns(double width)
{
    // Caps the wall at ten columns: from 1000 wide on the cells grow instead of multiplying. Below
    // that, 999 gives 9 and 250 gives 2.
    if (width / 10 >= 100)
        return 10;
    // A window narrower than one cell still shows one column.
    return std::max(1, int(std::floor(width / 100)));
}

int selectWallSlotCount(int columns, double height, double rowHeight, int binders)
{
    // Returning early keeps the division further down from dividing by zero.
    if (columns <= 0)
        return 0;
    // The extra row covers the part of the height that a whole row does not fill. With 4 columns,
    // height 500 and rows of 120, floor gives 4, plus one is 5 rows, so 20 cells. An unknown row
    // height counts as a single row.
    const int screen = rowHeight > 0 ? (int(std::floor(height / rowHeight)) + 1) * columns : columns;
    if (binders < screen)
        return screen;
    // Integer division rounds up to whole rows: 21 binders in 4 columns give 24 / 4 * 4 = 24
    // cells.
    return (binders + columns - 1) / columns * columns;
}

int binderPickerSlotCount(int columns)
{
    constexpr int kPictures = 48;
    // The zero test must stand first, since the modulo after it would divide by zero.
    if (columns <= 0 || kPictures % columns == 0)
        return kPictures;
    // Fills the last row: with 5 columns 48 leaves 3 over, so the result is 48 + 5 - 3 = 50.
    return kPictures + columns - kPictures % columns;
}

// Tries the right side, then the left, then below, then above. The 5 in the sums is the gap
// between menu and binder.
QPointF binderPopoverOrigin(const QRectF &binder, const QSizeF &usableScreen, int entries)
{
    const double x = binder.x();
    const double y = binder.y();
    const double bw = binder.width();
    const double bh = binder.height();
    const double W = usableScreen.width();
    const double H = usableScreen.height();
    const double M = kPopoverEntryHeight * entries;
    const double side = kPopoverMenuWidth + 5;
    // A binder at x 100 and 120 wide needs 100 + 120 + 205 = 425, so it fits to the right on an
    // 800 wide screen and the menu starts at 225. At x 600 it needs 925, so the menu goes left, to
    // 395.
    const bool fitsRight = W > x + bw + side;
    const bool fitsLeft = x - side > 0;
    if (fitsRight || fitsLeft) {
        const double left = fitsRight ? x + bw + 5 : x - side;
        // Centres the menu on the binder's middle: y 300, height 160 and five entries (240) give
        // 380 - 120 = 260.
        double top = y + bh / 2 - M / 2;
        if (top < 5)
            top = 5;
        else if (top + M > H)
            top = H - M - 5;
        return {left, top};
    }
    // std::clamp needs low <= high; a screen narrower than the menu keeps it at 5.
    const double left = std::max(5.0, std::min(x, W - side));
    double top = H > y + bh + M + 5 ? y + bh + 5 : y - M - 5;
    // The lower limit is applied last, so a menu taller than the screen starts at 5 and runs off
    // the bottom, not the top.
    top = std::max(5.0, std::min(top, H - M - 5));
    return {left, top};
}

std::vector<BinderActionEntry> binderActionEntries(const Dravonel &binder, bool isManager, bool canGrantAccess)
{
    const BinderActionEntry move{u"جابجایی"_s, BinderActionCode::move, u"arrowUpDown"_s};
    // Decided before the colour is looked at, so a non-manager gets this one entry whatever the
    // slot holds.
    if (!isManager)
        return {move};
    std::vector<BinderActionEntry> entries;
    if (binder.color > 0) {
        // Deleting and renaming are offered only for a binder with filters; one without can still
        // be recoloured or taken off the shelf.
        const bool filters = binderHasFilters(binder);
        entries.push_back(move);
        if (filters)
            entries.push_back({u"حذف"_s, BinderActionCode::deleteBinder, u"deleteEmpty"_s});
        entries.push_back({u"تغییر رنگ"_s, BinderActionCode::changeColor, u"palette"_s});
        if (filters)
            entries.push_back({u"تغییر نام"_s, BinderActionCode::rename, u"pencil"_s});
        if (canGrantAccess)
            entries.push_back({u"دسترسی کاربران"_s, BinderActionCode::access, u"security"_s});
        entries.push_back({u"حذف از کمد"_s, BinderActionCode::removeFromShelf, u"closeCircle"_s});
    } else if (binder.color == BinderViewModel::kAddBinderColor) {
        // These codes overlap with BinderActionCode: 1 and 2 mean changing the colour and renaming
        // there. The receiver has to know which kind of slot was opened before it reads the code.
        entries.push_back({u"افزودن دراونل به کمد"_s, AddSlotActionCode::addExisting, u"viewColumn"_s});
        entries.push_back({u"ایجاد دراونل جدید"_s, AddSlotActionCode::createNew, u"plusCircle"_s});
    }
    // A manager gets an empty list for a colour that is neither positive nor the add slot's, so
    // the caller must be ready for a popover without entries.
    return entries;
}

FileListArgs binderFileListArgs(LocalStore &hub, const Dravonel &binder)
{
    FileListArgs args;
    for (const DravonelFilter &filter : binder.filters)
        args.filters.push_back(FilterCriterion::fromBinderFilter(filter));
    args.tradeType = binder.tradeType;
    args.propertyType = binder.propertyType;
    args.dravonelId = binder.id;
    args.dravonelColor = binder.color;
    // The action bar takes the binder's own colour code, so the opened list matches the binder it
    // came from.
    args.actionBarColor = binder.color;
    args.pageTitle = binderTitle(hub, binder);
    args.orderField = binder.orderField;
    args.orderType = binder.orderType;
    args.lottieAnimation = AppGlobals::assetsDirectory() + u"/image/placeholder/dravonel_empty.webp"_s;
    return args;
}

QString binderTabTitle(LocalStore &hub, const Dravonel &binder)
{
    // The name is dereferenced without a further test, so binderHasCustomName must be true only
    // when a name is set.
    if (binderHasCustomName(binder))
        return *binder.name;
    // The summary works on a copy, which leaves the caller's binder untouched.
    Dravonel copy = binder;
    return tradeTypeLabel(binder.tradeType) + u' ' + propertyTypeNameOfCode(binder.propertyType) + u' '
        + binderFilterSummary(hub, copy, true).value_or(QString());
}

std::vector<BinderAccessEntry> binderAccessEntries(const Dravonel &binder, const std::vector<User> &members)
{
    const QStringList access = binder.access.value_or(QStringList());
    std::vector<BinderAccessEntry> entries;
    for (const User &member : members) {
        const QString id = member.serverId.value_or(QString());
        // The test of the optional itself matters: a member without a server id has "" as id here
        // and must not count as chosen even if the access list holds an empty string.
        entries.push_back({member.fullName.value_or(QString()), id, member.serverId && access.contains(id)});
    }
    return entries;
}

BinderAccessChange binderAccessChange(const std::vector<BinderAccessEntry> &entries, const std::vector<bool> &chosenNow)
{
    QList<SelectableItem> items;
    // Stops at the shorter of the two lists; an entry without a flag is left out of the comparison
    // and so appears in neither result.
    for (std::size_t i = 0; i < entries.size() && i < chosenNow.size(); ++i) {
        // Each item is opened with its starting flag and then given the present one, so
        // selectionChange has both to compare.
        SelectableItem item = SelectableItem::opened(entries[i].label, entries[i].chosenAtStart, entries[i].serverId);
        item.selected = chosenNow[i];
        items.append(std::move(item));
    }
    SelectionChange change = selectionChange(items);
    return {std::move(change.removed), std::move(change.added)};
}

QString binderAccessDialogTitle(LocalStore &hub, const Dravonel &binder)
{
    return u"دسترسی کاربران"_s + u' ' + u"دراونل"_s + u' ' + binderTitle(hub, binder);
}

BinderCommand binderCommandOf(const QString &text, bool canOpenPhoneBook)
{
    // Tested first and anywhere in the text, unlike the whole-text matches below. The word needs
    // its trailing space; what remains is passed on with its digits normalised, so the word
    // followed by "123" gives code "123".
    if (text.contains(u"کد "_s)) {
        QString code = text;
        code.remove(u"کد "_s);
        return {BinderCommandKind::openByCode, normaliseDigits(code)};
    }
    if (text == u"ملک"_s)
        return {BinderCommandKind::newFile, {}};
    if (text == u"متقاضی"_s)
        return {BinderCommandKind::newRequest, {}};
    if (text == u"فیلتر"_s)
        return {BinderCommandKind::filter, {}};
    if (text == u"جستجو"_s)
        return {BinderCommandKind::search, {}};
    if (text == u"نقشه"_s)
        return {BinderCommandKind::map, {}};
    // Without the right to open the phone book the word falls through to the none command, just
    // like unknown text.
    if (text == u"تلفن"_s && canOpenPhoneBook)
        return {BinderCommandKind::phoneBook, {}};
    return {};
}

} // namespace dv
