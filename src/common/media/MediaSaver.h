#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

namespace dv {

// The text from the last "." to the end, the dot included; "" without a dot.
QString fileExtension(const QString &path);
// Whether the extension names a picture format, in any letter case.
bool isImagePath(const QString &path);

// The image loader's disk-cache name of a network picture: the MD5 hex of the address.
QString imageCacheKey(const QString &address);
// Where the image loader and the video view keep their copies of an address.
QString cachedImagePathOf(const QString &address);
QString cachedVideoPathOf(const QString &address);

// "<downloads>/Dravonel" and "<documents>/dravonel".
QString savedMediaFolder();
QString sharedMediaFolder();

// Saves the cached copy of a picture or a video into the saved folder and says
// so in a toast near toastContext (or in the current tab when it is gone). Does
// nothing when no complete copy is cached.
QCoro::Task<void> copyToDownloads(QString address, QPointer<QWidget> toastContext);

// Shares the cached copy of a picture (copied to the shared folder first) or of
// a video through the platform's share layer. Nothing when no copy is cached.
QCoro::Task<void> shareMediaAddress(QString address);

} // namespace dv
