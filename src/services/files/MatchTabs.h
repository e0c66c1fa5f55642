#pragma once

#include <QtCore/QtGlobal>

namespace dv {

class FileViewModel;

// The match list's tabs by match status: 0 "بررسی نشده" (unknown or no status),
// 1 "مناسب نیست", 2 "بازدید شد", 3 "بیعانه دریافت شد".
int matchTabOf(const FileViewModel &file);
// Whether the file stands on the tab; any index but 1 to 3 is tab 0.
bool fitsMatchTab(const FileViewModel &file, qint64 tab);

} // namespace dv
