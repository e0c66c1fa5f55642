#pragma once

#include "files/details/FileDetailsState.h"
#include "store/entities/Hashtag.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <vector>

class QWidget;

namespace dv {

class FileDetailsBloc;
class HashtagService;
class ModalRoute;

// One row of the hashtag choice of a file.
struct FileHashtagItem {
    QString label;
    // The hashtag's server id ("" when it has none).
    QString value;
    bool initiallyTicked = false;
    bool ticked = false;
    bool operator==(const FileHashtagItem &) const = default;
};

// One item per hashtag, in their order, ticked when the file carries it. A hashtag the
// file carries that is no longer stored has no item, so the choice never removes it.
std::vector<FileHashtagItem> fileHashtagItems(const std::vector<Hashtag> &hashtags, const File &file);

// The change the ticks make, as the pager's event: removed are the items ticked at the
// start and no longer, added the others ticked now, each in item order. No change still
// gives an event, with two empty lists.
SetFileHashtagsEvent fileHashtagChange(const std::vector<FileHashtagItem> &items, const QString &fileId, int index);

inline constexpr QStringView kHashtagChoiceTitle = u"انتخاب برچسب";

// Opens the check list "انتخاب برچسب" over the account's hashtags for the file at the
// page index; its confirm sends the change to the bloc, while the bloc lives. Nothing
// opens while the context is hidden or gone.
ModalRoute *chooseFileHashtags(QWidget *context, const HashtagService &hashtags, QPointer<FileDetailsBloc> bloc,
                               const FileViewModel &file, int index);

} // namespace dv
