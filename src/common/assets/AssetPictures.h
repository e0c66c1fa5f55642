#pragma once

#include <QtCore/QString>

namespace dv {

// The picture of a binder colour number 1 to 48 ("dravonel/img_dravonel_01" ...);
// any other number gives 01.
QString binderImageAsset(int colorNumber);
// The picture of a wardrobe design number: 7 to 13 have their fixed pictures,
// any other number t is "shelves/img_shelves0" + t.
QString shelfImageAsset(int designNumber);

// The names of a wardrobe's pictures, for loadAssetImage: the wardrobe itself, its door
// ("_door2" for designs 7 to 13, "_door" for the others; never a night picture), its sign
// ("sign/img_sign_" and the two-digit colour number) and the board its binders stand on
// ("shelf/img_shelf_01" to "_07" by design).
QString shelfImageName(int designNumber);
QString shelfDoorImageAsset(int designNumber);
QString shelfSignImageAsset(int bannerColor);
QString shelfBoardImageAsset(int designNumber);

} // namespace dv
