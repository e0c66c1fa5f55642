/*
 * Defines the application's colours from a single list that is expanded several times: into the
 * enumerators, their count, a getter for each slot and, in AppPalette.cpp, the table of values.
 * Because all of them come from the same list, their order always agrees and a slot can index the
 * arrays directly. To switch appearance, call setDarkMode first and loadPaletteColors after it;
 * the getters then return the new values. A QColor obtained earlier is a plain copy and keeps its
 * old value, so code that must follow the appearance should keep the slot and ask again when it
 * draws.
 */
#pragma once

#include <QtGui/QColor>

namespace dv {

// slot name, light value, dark value
#define DV_PALETTE_SLOTS(X)                                                                                           \
    X(header, 0x0D47A1, 0x1A222D)                                                                                     \
    X(background, 0xFFFFFF, 0x1A222D)                                                                                 \
    X(card, 0xFFFFFF, 0x111924)                                                                                       \
    X(panel, 0xFFFFFF, 0x1D2733)                                                                                      \
    X(fieldBackground, 0xEFEFEF, 0x1D2733)                                                                            \
    X(sheetBackground, 0xE3F2FD, 0x111924)                                                                            \
    X(optionBackground, 0xE3F2FD, 0x0E1623)                                                                           \
    X(detailsBackground, 0xE0E0E0, 0x10111C)                                                                          \
    X(divider, 0xEDEDED, 0x0E1623)                                                                                    \
    X(cardOutline, 0xF5F5F5, 0x222E3A)                                                                                \
    X(tint, 0xE3F2FD, 0x1A222D)                                                                                       \
    X(tintMuted, 0xF5F5F5, 0x3F5263)                                                                                  \
    X(highlight, 0xE3F2FD, 0x0D47A1)                                                                                  \
    X(chipBackground, 0xE3F2FD, 0x1D2733)                                                                             \
    X(text, 0x000000, 0xFEFEFE)                                                                                       \
    X(textSecondary, 0x37474F, 0xB0BEC5)                                                                              \
    X(hint, 0x546E7A, 0x607D8B)                                                                                       \
    X(accent, 0x0D47A1, 0x6ABFFF)                                                                                     \
    X(accentText, 0x0D47A1, 0xB0BEC5)                                                                                 \
    X(actionIcon, 0x1565C0, 0xE1E1E1)                                                                                 \
    X(listIcon, 0x2196F3, 0x607D8B)                                                                                   \
    X(headerIcon, 0xFFFFFF, 0x6ABFFF)                                                                                 \
    X(headerText, 0xFFFFFF, 0xB0BEC5)                                                                                 \
    X(topBarIcon, 0xFFFFFF, 0x6ABFFF)                                                                                 \
    X(drawerText, 0x1565C0, 0xEFEFEF)                                                                                 \
    X(choiceBackground, 0xE3F2FD, 0x1A222D)                                                                           \
    X(choiceSelected, 0x0D47A1, 0x0D47A1)                                                                             \
    X(choiceText, 0x000000, 0xB0BEC5)                                                                                 \
    X(choiceSelectedText, 0xFFFFFF, 0xFFFFFF)                                                                         \
    X(errorBackground, 0xFFEBEE, 0xE57373)                                                                            \
    X(alertRowBackground, 0xFFEBEE, 0x774360)                                                                         \
    X(gradientStart, 0x1565C0, 0x173F5F)                                                                              \
    X(gradientEnd, 0x0D47A1, 0x0E324F)                                                                                \
    X(fadeLine, 0x2196F3, 0xE0E0E0)                                                                                   \
    X(codeColor0, 0xB4DED4, 0x0C635D)                                                                                 \
    X(codeColor1, 0xAFCCDC, 0x274255)                                                                                 \
    X(codeColor2, 0xF9AFA8, 0x76172D)                                                                                 \
    X(codeColor3, 0xD3BFDB, 0x482E5B)                                                                                 \
    X(codeColor4, 0xE2F6D3, 0x264D3B)                                                                                 \
    X(codeColor5, 0xFFF8B9, 0x7C4A03)                                                                                 \
    X(codeColor6, 0xF29F75, 0x692A18)                                                                                 \
    X(codeColor7, 0xD3E4EC, 0x256476)                                                                                 \
    X(codeColor8, 0xF5E2DC, 0x6D394F)                                                                                 \
    X(codeColor9, 0xE9E3D3, 0x4B443A)                                                                                 \
    X(codeColor10, 0xEFEFF1, 0x232428)                                                                                \
    X(wardrobeColor7, 0xDCDCDC, 0x7A7A7A)                                                                             \
    X(wardrobeColor8, 0xB29C8F, 0x4E433C)                                                                             \
    X(wardrobeColor9, 0x3D3D3D, 0x1E1E1E)                                                                             \
    X(wardrobeColor10, 0xC6BCA4, 0x5B5649)                                                                            \
    X(wardrobeColor11, 0x3C64A7, 0x233451)                                                                            \
    X(wardrobeColor12, 0xC6813F, 0x4B2F14)                                                                            \
    X(wardrobeColor13, 0xBFBFBF, 0x5C5C5C)

// One enumerator per palette slot, so that a colour can name a slot and be
// resolved whenever it is drawn.
enum class PaletteSlot {
// Only the name is used here; the two values are dropped. The macro is undefined right after use
// so that its name doesn't leak into files that include this header.
#define DV_PALETTE_ENUM(name, light, dark) name,
    // Enumerators count up from 0 in list order: header is 0, background 1, card 2. Moving a row
    // changes these numbers, but the table in AppPalette.cpp moves with them.
    DV_PALETTE_SLOTS(DV_PALETTE_ENUM)
#undef DV_PALETTE_ENUM
};

// Each row of the list adds +1, so the expression reads 0 +1 +1 and so on, and is worked out at
// compile time. The 52 rows give 52. AppPalette.cpp asserts that number, so adding or removing a
// row stops the build until the assertion is changed too.
inline constexpr int kPaletteSlotCount = 0
#define DV_PALETTE_COUNT(name, light, dark) +1
    DV_PALETTE_SLOTS(DV_PALETTE_COUNT)
#undef DV_PALETTE_COUNT
    ;

// The application's colours. The toolkit style never changes between light and
// dark: the dark appearance is made by these slots alone.
class AppPalette {
public:
    // Fixed tones, the same in both appearances.
    static QColor white() { return QColor(0xFF, 0xFF, 0xFF); }
    // The fixed tones don't pass through the slots, so they are valid even before the first
    // loadPaletteColors.
    static QColor black() { return QColor(0, 0, 0); }
    static QColor green() { return QColor(0x17, 0xA8, 0x1A); }

// Makes a named getter for each slot: AppPalette::background() is the same as
// color(PaletteSlot::background), which is 0xFFFFFF after a light load and 0x1A222D after a dark
// one. A slot can't be called white, black or green, since its getter would define the fixed tone
// of that name a second time.
#define DV_PALETTE_GETTER(name, light, dark)                                                                          \
    static QColor name() { return color(PaletteSlot::name); }
    DV_PALETTE_SLOTS(DV_PALETTE_GETTER)
#undef DV_PALETTE_GETTER

    // The slot's current value; an invalid colour before the first load.
    static QColor color(PaletteSlot slot);
    // The light and dark values are read from the constant table, so they work before any load and
    // don't depend on the current appearance. As with color, the slot is used as an index without
    // a range check and must be one of the enumerators.
    static QColor lightValue(PaletteSlot slot);
    static QColor darkValue(PaletteSlot slot);
    // The slot's name as spelled in the list, such as "header". It points to a string literal, so
    // it stays valid for the whole run and must not be freed.
    static const char *slotName(PaletteSlot slot);
    // False until the first loadPaletteColors; once true it stays true, also while a later load
    // refills the slots.
    static bool isLoaded();
};

// The one appearance flag of the application.
bool isDarkMode();
// Only stores the flag. After a light load, setDarkMode(true) makes isDarkMode return true at
// once, yet background() still gives 0xFFFFFF until loadPaletteColors runs. Call the two together,
// or code that tests the flag and code that reads slots will disagree.
void setDarkMode(bool dark);

// Fills every slot with the light or dark value of the current appearance, then
// sends every widget a ThemeChange event and repaints it (common/theme/ThemeChange.h).
void loadPaletteColors();

// The code colours 0 to 10 of notes, tasks and chat; any other code gives codeColor2.
QColor paletteColorForCode(int code);

} // namespace dv
