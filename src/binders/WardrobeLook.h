#pragma once

#include "common/theme/ThemeColor.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <vector>

namespace dv {

// The rules of a wardrobe on the home wall that need no widget: the body colour of the
// drawn look, the entries of its menu and the colours of the wallpaper picker.

// The body of a drawn wardrobe by its design: a palette slot, so that it follows the theme.
ThemeColor shelfBodyColor(qint64 designNumber);

// The codes of the wardrobe menu's entries.
struct WardrobeMenuCode {
    enum : int { selectBinders = 0, edit = 1, access = 2, remove = 3, wallpaper = 4, move = 5 };
};
struct WardrobeMenuEntry {
    int code = 0;
    QString title;
    QString icon; // a Material Design Icons name

    bool operator==(const WardrobeMenuEntry &) const = default;
};
// A manager gets every entry (access only when the agency has agents); anyone else only
// the wallpaper and the move.
std::vector<WardrobeMenuEntry> wardrobeMenuEntries(bool isManager, bool hasAgents);

// The colour of a wallpaper colour number (1 to 6; any other blue).
QColor wallpaperColorOf(qint64 number);
// The wallpapers from the 18th on are patterns that take the chosen colour.
inline bool wallpaperCardTinted(int index) { return index >= 17; }

} // namespace dv
