#pragma once

#include "common/media/MediaUploadController.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

namespace dv {

// Uploads the item behind a tile: pictures are compressed first on a worker into
// the "temp" folder of the application support folder, then the upload starts
// with the tile's kind. Completes once the upload has started, not at its end;
// the result callback hears the stored address or nothing.
QCoro::Task<> uploadMediaItem(MediaUploadLink link, MediaUploadResult onResult);

// What the upload of pending media needs of the file form's media section.
class MediaUploadSection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The form's uploading flag.
    virtual bool isUploading() const = 0;
    // The links of the form's media, in list order.
    virtual QList<MediaUploadLink> mediaLinks() const = 0;
    // No item of the form is uploading any more.
    virtual void uploadingFinished() = 0;
};

// Starts, 200 ms after it is called and only while the form is uploading, the
// uploads of the form's media that have no address yet: pictures one after the
// other (each compressed before the next), then videos at once.
QCoro::Task<> startPendingMediaUploads(QPointer<MediaUploadSection> section);

} // namespace dv
