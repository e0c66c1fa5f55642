#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <utility>
#include <vector>

namespace dv {

// Entries in archive order: a name ending in "/" is a folder, else a file with its bytes.
using ZipEntries = std::vector<std::pair<QString, QByteArray>>;

// The bytes of a new ZIP archive of the entries; with a password every file is
// encrypted (AES-256) but those named in unencrypted. Empty when libzip refuses.
QByteArray writeZip(const ZipEntries &entries, const QByteArray &password = {},
                    const std::vector<QString> &unencrypted = {});

} // namespace dv
