/*
 * Holds the palette's state: a constant table with both values of each slot, the appearance flag
 * and the array of current colours. Drawing code reads only the array, which loadPaletteColors
 * refills from the table according to the flag. Changing the flag therefore has no effect on slot
 * colours until the next load.
 */
#include "AppPalette.h"

#include "common/theme/ThemeChange.h"

#include <array>

namespace dv {

namespace {

struct SlotValues {
    const char *name;
    QRgb light;
    QRgb dark;
};

// The list gives 24-bit RGB, so full alpha is added here. Rows follow the enumerator order, which
// lets a slot serve as its own index.
constexpr std::array<SlotValues, kPaletteSlotCount> kSlots{{
#define DV_PALETTE_ROW(name, light, dark) {#name, 0xFF000000u | (light), 0xFF000000u | (dark)},
    DV_PALETTE_SLOTS(DV_PALETTE_ROW)
#undef DV_PALETTE_ROW
}};

bool g_darkMode = false;
bool g_loaded = false;
static_assert(kPaletteSlotCount == 52);
std::array<QColor, kPaletteSlotCount> g_current{};

} // namespace

QColor AppPalette::color(PaletteSlot slot)
{
    return g_current[static_cast<size_t>(slot)];
}

QColor AppPalette::lightValue(PaletteSlot slot)
{
    return QColor::fromRgb(kSlots[static_cast<size_t>(slot)].light);
}

QColor AppPalette::darkValue(PaletteSlot slot)
{
    return QColor::fromRgb(kSlots[static_cast<size_t>(slot)].dark);
}

const char *AppPalette::slotName(PaletteSlot slot)
{
    return kSlots[static_cast<size_t>(slot)].name;
}

bool AppPalette::isLoaded()
{
    return g_loaded;
}

bool isDarkMode()
{
    return g_darkMode;
}

void setDarkMode(bool dark)
{
    g_darkMode = dark;
}

void loadPaletteColors()
{
    for (size_t i = 0; i < kSlots.size(); ++i)
        g_current[i] = QColor::fromRgb(g_darkMode ? kSlots[i].dark : kSlots[i].light);
    // Set before the broadcast, so that widgets answering it already find the new colours and
    // isLoaded true.
    g_loaded = true;
    broadcastThemeChange();
}

QColor paletteColorForCode(int code)
{
    static constexpr std::array<PaletteSlot, 11> kCodes{
        PaletteSlot::codeColor0, PaletteSlot::codeColor1, PaletteSlot::codeColor2, PaletteSlot::codeColor3,
        PaletteSlot::codeColor4, PaletteSlot::codeColor5, PaletteSlot::codeColor6, PaletteSlot::codeColor7,
        PaletteSlot::codeColor8, PaletteSlot::codeColor9, PaletteSlot::codeColor10};
    if (code < 0 || code > 10)
        return AppPalette::color(PaletteSlot::codeColor2);
    return AppPalette::color(kCodes[static_cast<size_t>(code)]);
}

} // namespace dv
