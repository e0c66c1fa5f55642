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

// What an archive may unpack to: some hundred times the real start-up archives at most,
// and a bound on what a zip bomb costs in disk and time.
inline constexpr qint64 kMaxUnpackedBytes = qint64(1) << 30;
// Past kUnpackedBytesFreeOfRatio, an archive may unpack to this many times its own size:
// the form structure, repetitive JSON, packs some 70 to 1; deflate at its best some 1000 to 1.
inline constexpr qint64 kMaxInflationRatio = 200;
inline constexpr qint64 kUnpackedBytesFreeOfRatio = qint64(32) << 20;
// The bound for an archive of that many bytes.
qint64 unpackedBoundOf(qint64 archiveBytes);

// Unpacks a password-protected ZIP archive into folder, entry by entry in archive
// order, reporting (entries, 0) first and (entries, n) after the n-th. With nested on,
// the archive's first entry is itself a ZIP archive without password, and its entries
// are the ones unpacked. The archive file is deleted afterwards, whatever the outcome,
// so that a broken download is fetched anew next time. Gives nothing on success, else
// the reason (for the log; it never holds the password). Entries are unpacked in pieces
// into a staging folder and take their places only when all of them are whole, so a
// failure leaves the folder as it was. Refused before anything is unpacked: an unsafe
// entry name, a file entry without encryption while a password is set, and entries
// that declare more than unpackedBoundOf the archive's size; an entry that inflates
// past what it declares fails as it is read.
QCoro::Task<std::optional<QString>> extractArchive(QString archivePath, QByteArray password, bool nested,
                                                   QString folder, ExtractionProgress onProgress);

} // namespace dv
