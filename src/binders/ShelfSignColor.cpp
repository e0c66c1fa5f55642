/*
 * Maps a wardrobe's colour number to a fixed opaque colour; 1 has no case and takes the default
 * red.
 */
#include "binders/ShelfSignColor.h"

namespace dv {

QColor shelfSignColor(qint64 number)
{
    switch (number) {
    case 2: return QColor(0x4A148C);
    case 3: return QColor(0x0D47A1);
    case 4: return QColor(0x004D40);
    case 5: return QColor(0x33691E);
    case 6: return QColor(0xFF8F00);
    case 7: return QColor(0x455A64);
    default: return QColor(0xD32F2F);
    }
}

} // namespace dv
