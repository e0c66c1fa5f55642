#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

namespace dv {

// The colour of a file's colour label (1 red, 2 purple, 3 blue, 4 green, 5 yellow,
// 6 orange); no label and unknown values draw as blue, like 3.
QColor labelColor(qint64 value);

// The badge picture of a colour label: "label/img_file_detail_label_<colour>", with
// "_day" in the light appearance; labels other than 1 to 6 are blue.
QString fileLabelBadgeAsset(qint64 label, bool dark);

} // namespace dv
