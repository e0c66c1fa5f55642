/*
 * Maps a file's label number to a colour and to a badge picture path, both falling back to blue.
 */
#include "services/files/LabelColor.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

QColor labelColor(qint64 value)
{
    switch (value) {
    case 1: return QColor(0xAD, 0x14, 0x57);
    case 2: return QColor(0x6A, 0x1B, 0x9A);
    case 4: return QColor(0x2E, 0x7D, 0x32);
    case 5: return QColor(0xF9, 0xA8, 0x25);
    case 6: return QColor(0xEF, 0x6C, 0x00);
    default: return QColor(0x15, 0x65, 0xC0);
    }
}

QString fileLabelBadgeAsset(qint64 label, bool dark)
{
    static const char *const words[] = {"red", "purple", "blue", "green", "yellow", "orange"};
    // The range test guards the index label - 1: label 4 reads words[3], "green", while 0 or 7
    // skips the array.
    const QString word = label >= 1 && label <= 6 ? QString::fromLatin1(words[label - 1]) : u"blue"_s;
    return u"label/img_file_detail_label_"_s + word + (dark ? QString() : u"_day"_s);
}

} // namespace dv
