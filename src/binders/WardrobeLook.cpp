/*
 * Turns stored numbers and the viewer's role into palette slots, menu entries and fixed colours,
 * as pure functions without shared state; WardrobeMenu lists the entries and runs them by their
 * code.
 */
#include "binders/WardrobeLook.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

ThemeColor shelfBodyColor(qint64 designNumber)
{
    // Design 11 has no case of its own: it shares the default with numbers not listed here, so 0
    // and 99 also give wardrobeColor11.
    switch (designNumber) {
    case 7:
        return PaletteSlot::wardrobeColor7;
    case 8:
        return PaletteSlot::wardrobeColor8;
    case 9:
        return PaletteSlot::wardrobeColor9;
    case 10:
        return PaletteSlot::wardrobeColor10;
    case 12:
        return PaletteSlot::wardrobeColor12;
    case 13:
        return PaletteSlot::wardrobeColor13;
    default:
        return PaletteSlot::wardrobeColor11;
    }
}

std::vector<WardrobeMenuEntry> wardrobeMenuEntries(bool isManager, bool hasAgents)
{
    std::vector<WardrobeMenuEntry> entries;
    if (isManager) {
        entries.push_back({WardrobeMenuCode::selectBinders, u"انتخاب دراونل ها"_s, u"viewWeek"_s});
        entries.push_back({WardrobeMenuCode::edit, u"ویرایش"_s, u"pencil"_s});
        // Agents count only inside the manager branch; for anyone else hasAgents changes nothing.
        if (hasAgents)
            entries.push_back({WardrobeMenuCode::access, u"دسترسی کاربران"_s, u"security"_s});
        entries.push_back({WardrobeMenuCode::remove, u"حذف"_s, u"deleteEmpty"_s});
    }
    entries.push_back({WardrobeMenuCode::wallpaper, u"کاغذ دیواری"_s, u"wallpaper"_s});
    entries.push_back({WardrobeMenuCode::move, u"جابجایی"_s, u"arrowLeftRight"_s});
    return entries;
}

QColor wallpaperColorOf(qint64 number)
{
    // Number 3 is left to the default, whose blue also serves numbers outside 1 to 6.
    switch (number) {
    case 1:
        return QColor(0xAD, 0x14, 0x57);
    case 2:
        return QColor(0x6A, 0x1B, 0x9A);
    case 4:
        return QColor(0x2E, 0x7D, 0x32);
    case 5:
        return QColor(0xF9, 0xA8, 0x25);
    case 6:
        return QColor(0xEF, 0x6C, 0x00);
    default:
        return QColor(0x15, 0x65, 0xC0);
    }
}

} // namespace dv
