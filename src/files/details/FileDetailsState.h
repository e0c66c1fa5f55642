#pragma once

#include "common/state/AppEnums.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "services/files/FileListState.h"
#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace dv {


// One action on the shown file, as the card's menus build it (the list's menus build
// the same record).
using FileActionRequest = FileAction;

// What the details pager shows: the files of the list it was opened from, in that
// list's order, and the page on screen.
struct FileDetailsState {
    StateIdentity identity;
    FileDetailsStatus status = FileDetailsStatus::open;
    FileListPageType pageType = FileListPageType::unknown;
    std::vector<FileViewModel> files;
    std::optional<AccessRights> accessRights;
    int index = 0;
    // The request that took the shown file out of the list, for the opener.
    std::optional<FileActionRequest> lastRemoval;
    std::optional<QString> binderName;
    std::optional<QString> binderColor;

    // The view on screen; none before the load or in an empty pager.
    const FileViewModel *current() const
    {
        return index >= 0 && std::size_t(index) < files.size() ? &files[std::size_t(index)] : nullptr;
    }
    // A state equals only itself: every published state reaches the page.
    bool operator==(const FileDetailsState &other) const { return identity == other.identity; }
};

// Nothing when the user may edit the file (and so choose its hashtags), else the
// refusal to show. Without a rights object nobody may: a rights object that failed to
// load is no grant.
inline std::optional<QString> fileEditRefusal(const std::optional<AccessRights> &rights, const File &file)
{
    if (!rights)
        return AccessRights::kEditDeniedText.toString();
    return rights->editDeniedMessage(file);
}

// ---- the events, in the order in which their handlers are registered

// The route's "params" text.
struct FileDetailsStarted { QString params; };
struct FilePageChanged { int index = 0; };
struct FileActionRequested { FileActionRequest request; int index = 0; };
// The edited view the file form handed back, or none: the file is read again.
struct FileViewChanged { std::optional<FileViewModel> view; int index = 0; };
struct SetFileHashtagsEvent { QString fileId; int index = 0; QStringList removed; QStringList added; };
struct SendFileToColleagues { QString fileId; QStringList receivers; };
struct MarkFileSeen { FileViewModel file; int index = 0; };
struct AgentAvatarTapped { FileViewModel file; };

} // namespace dv
