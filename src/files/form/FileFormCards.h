#pragma once

#include "common/media/MediaItem.h"
#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"
#include "store/entities/Hashtag.h"
#include "store/entities/Visit.h"

#include <QtCore/QString>

#include <optional>
#include <variant>
#include <vector>

namespace dv {

// The events that the form's cards send to the file form's state holder.
struct FileFormHashtagsChosen {
    std::vector<Hashtag> hashtags;
};
struct FileFormHashtagRemoved {
    Hashtag hashtag;
};
struct FileFormLabelChosen {
    qint64 label = 0;
};
struct FileFormCoverChosen {
    QString url;
};
struct FileFormVisitHoursChanged {
    Visit visit;
};
// Media are uploading, or no longer.
struct FileFormBusyChanged {
    bool busy = false;
};
// The cards changed the shared lists in place: the form should draw its state again.
struct FileFormRefresh {};

using FileFormCardEvent = std::variant<FileFormHashtagsChosen, FileFormHashtagRemoved, FileFormLabelChosen,
                                       FileFormCoverChosen, FileFormVisitHoursChanged, FileFormBusyChanged,
                                       FileFormRefresh>;

// Where the cards send their events: the form's state holder.
class FileFormSink {
public:
    virtual ~FileFormSink() = default;
    virtual void add(FileFormCardEvent event) = 0;
};

// What the cards read of the form's current state. The lists belong to the form and
// live as long as it; the media section alone edits the media list, in place.
class FileFormView {
public:
    virtual ~FileFormView() = default;
    virtual const std::vector<Hashtag> &selectedHashtags() const = 0;
    virtual std::vector<Hashtag> &allHashtags() = 0;
    // The signed-in user's rights; none while the form has not loaded them.
    virtual const std::optional<AccessRights> &access() const = 0;
    // The edited file; none before the form has one.
    virtual FileViewModel *file() = 0;
    virtual std::vector<MediaItemRef> &media() = 0;
    virtual bool isBusy() const = 0;
};

} // namespace dv
