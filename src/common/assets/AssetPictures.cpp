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
    return assetImage(shelfImageName(designNumber));
}

QString shelfImageName(int designNumber)
{
    static const int kPictureOf[] = {4, 5, 6, 3, 0, 1, 2}; // designs 7 to 13
    const int picture = designNumber >= 7 && designNumber <= 13 ? kPictureOf[designNumber - 7] : designNumber;
    return QStringLiteral("shelves/img_shelves0") + QString::number(picture);
}

QString shelfDoorImageAsset(int designNumber)
{
    // The later designs share the pictures of the first ones but have their own door.
    const bool later = designNumber >= 7 && designNumber <= 13;
    return shelfImageName(designNumber) + (later ? QStringLiteral("_door2") : QStringLiteral("_door"));
}

QString shelfSignImageAsset(int bannerColor)
{
    return QStringLiteral("sign/img_sign_%1").arg(bannerColor, 2, 10, QLatin1Char('0'));
}

QString shelfBoardImageAsset(int designNumber)
{
    static const int kBoardOf[] = {1, 2, 3, 7, 5, 6, 4, 5, 6, 4, 7, 1, 7, 3}; // designs 0 to 13
    const int board = designNumber >= 0 && designNumber <= 13 ? kBoardOf[designNumber] : 1;
    return QStringLiteral("shelf/img_shelf_%1").arg(board, 2, 10, QLatin1Char('0'));
}

} // namespace dv
