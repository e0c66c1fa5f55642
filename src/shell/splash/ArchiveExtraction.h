#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace dv {

// (number of entries, entries done so far)
using ExtractionProgress = std::function<void(qint64 total, qint64 current)>;

// Whether an archive entry's name stays inside the folder it is unpacked into: a
// relative path with forward slashes, no "..", no drive letter, no backslash.
bool isSafeEntryName(const QString &name);

// Unpacks a password-protected ZIP archive into folder, entry by entry in archive
// order, reporting (entries, 0) first and (entries, n) after the n-th. With nested on,
// the archive's first entry is itself a ZIP archive without password, and its entries
// are the ones unpacked. The archive file is deleted afterwards, whatever the outcome,
// so that a broken download is fetched anew next time. Gives nothing on success, else
// the reason (for the log; it never holds the password). An unsafe entry name fails
// the whole extraction before anything is written.
QCoro::Task<std::optional<QString>> extractArchive(QString archivePath, QByteArray password, bool nested,
                                                   QString folder, ExtractionProgress onProgress);

} // namespace dv
