#include "AssetPictures.h"

#include "common/assets/AssetImage.h"

namespace dv {

QString binderImageAsset(int colorNumber)
{
    const int number = colorNumber >= 1 && colorNumber <= 48 ? colorNumber : 1;
    return assetImage(QStringLiteral("dravonel/img_dravonel_%1").arg(number, 2, 10, QLatin1Char('0')));
}

QString shelfImageAsset(int designNumber)
{
    static const int kPictureOf[] = {4, 5, 6, 3, 0, 1, 2}; // designs 7 to 13
    const int picture = designNumber >= 7 && designNumber <= 13 ? kPictureOf[designNumber - 7] : designNumber;
    return assetImage(QStringLiteral("shelves/img_shelves0") + QString::number(picture));
}

} // namespace dv
