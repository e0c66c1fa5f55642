#pragma once

#include "services/wardrobes/ShelfViewModel.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dv {

// The events of MainPageBloc. Indexes are positions in the state's wallEntries.

// Sent by the holder itself at creation, and after the door by the load.
struct LoadMainPage {};
struct MainPageShown {};
// Read the wall, wallpapers, rights and counts again (not the server's conversation
// count, not the old files).
struct ReloadMainPage {};
// The conversation and reminders counts only.
struct ReloadMainCounters {};
// Back to status normal (the drawer, when the settings page closes).
struct ResetMainStatus {};
// A wardrobe's menu asks for its access dialog: status shelvesAccess.
struct OpenWardrobeAccess {
    qint64 index = -1;
};
// The access dialog's answer: users' server ids taken off and given the wardrobe.
struct WardrobeAccessChanged {
    QString shelfServerId;
    QStringList removed;
    QStringList added;
};
// A wardrobe created on the wardrobes screen joins the end of the wall.
struct AddWallEntry {
    ShelfViewModel entry;
};
// An announcement leaves the wall; a wardrobe is deleted on the server first.
struct RemoveWallEntry {
    qint64 index = -1;
};
// An edited wardrobe takes the place of the same wardrobe at the index.
struct ReplaceWallEntry {
    ShelfViewModel entry;
    qint64 index = -1;
};
// The wardrobe at the index is read again from the store.
struct ReloadHomeItem {
    qint64 index = -1;
};
// The wall's wardrobes are read again in their stored order (after the user reordered
// them on this device); the announcements in front stay as they are.
struct ReloadWallOrder {};
struct SelectWallpaper {
    qint64 id = 0;
};
struct SelectWallpaperColor {
    qint64 value = 0;
};

} // namespace dv
