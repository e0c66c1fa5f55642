#pragma once

#include <QtCore/QString>

namespace dv {

// Hands the address to the system's URL handler without waiting; nothing is
// reported. Only web, phone and mail addresses are opened.
void openUrl(const QString &address);

} // namespace dv
