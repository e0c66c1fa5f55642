#pragma once

#include "repositories/AccessRights.h"
#include "services/wardrobes/ShelfViewModel.h"
#include "store/entities/Wallpapers.h"

#include <functional>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace dv {

// What a wardrobe's action menu reads of the home wall when it opens or runs an entry.
struct WardrobeWallView {
    std::optional<AccessRights> accessRights;
    std::vector<Wallpapers> wallpapers;
    qint64 wallpaperId = 0;
    qint64 wallpaperColor = 0;
    std::optional<std::vector<ShelfViewModel>> wallEntries;
};

// One wardrobe of the home wall as its frame and action menu see it. The binders feature
// draws both and registers them with setWardrobeParts at start-up; the home page hands
// each of its wall items to them as this, so neither includes the other's widgets.
//
// Lifetime: item and the item's calls (openShelf, openActionMenu, closeMenu,
// followMenuFlag) serve only while the item is there; the parts are its children. The
// wall's calls (view and the requests under it) may be kept and called later: they do
// nothing once the home page's state holder is gone.
struct WallWardrobe {
    QWidget *item = nullptr;
    ShelfViewModel entry;
    qint64 index = -1;
    // The wall's answer to whether binders 2.5 times as tall as wide still fit.
    bool tallBinders = false;

    std::function<void()> openShelf;
    std::function<void()> openActionMenu;
    // Closes the item's action menu.
    std::function<void()> closeMenu;
    // follow(open) runs on the receiver each time the item's menu opens or closes, for as
    // long as the receiver lives.
    std::function<void(QObject *receiver, std::function<void(bool open)> follow)> followMenuFlag;

    std::function<WardrobeWallView()> view;
    // The wardrobe is read again from the store.
    std::function<void()> reload;
    // The wall's wardrobes are read again in their stored order.
    std::function<void()> reloadOrder;
    // An edited wardrobe takes the place of this one.
    std::function<void(ShelfViewModel saved)> replace;
    std::function<void()> openAccess;
    std::function<void()> remove;
    std::function<void(qint64 id)> selectWallpaper;
    std::function<void(qint64 number)> selectWallpaperColor;
};

// A wardrobe's frame (it calls openShelf on a tap and openActionMenu on a long press) and
// its action menu, both filling the item. Without them the item draws a plain frame with
// a menu of its own.
struct WardrobeParts {
    std::function<QWidget *(const WallWardrobe &wardrobe, QWidget *parent)> frame;
    std::function<QWidget *(const WallWardrobe &wardrobe, QWidget *parent)> menu;
};

void setWardrobeParts(WardrobeParts parts);
const WardrobeParts &wardrobeParts();

} // namespace dv
