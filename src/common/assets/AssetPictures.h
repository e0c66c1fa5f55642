#pragma once

#include <QtCore/QString>

namespace dv {

// The picture of a binder colour number 1 to 48 ("dravonel/img_dravonel_01" ...);
// any other number gives 01.
QString binderImageAsset(int colorNumber);
// The picture of a wardrobe design number: 7 to 13 have their fixed pictures,
// any other number t is "shelves/img_shelves0" + t.
QString shelfImageAsset(int designNumber);

} // namespace dv
