#include "files/publish/Publishing.h"

#include "common/dialogs/AppDialog.h"

namespace dv {

// Filled in by the editor and the sheets as they land.
AppDialog *openPublicAdEditor(QWidget *, const FileViewModel &, std::optional<AccessRights>) { return nullptr; }
AppDialog *openPrivateLinkSheet(QWidget *, const FileViewModel &, std::optional<AccessRights>) { return nullptr; }
AppDialog *openChannelPostEditor(QWidget *, const FileViewModel &, std::optional<AccessRights>, std::function<void()>)
{
    return nullptr;
}
void openChannelLinkSheet(QWidget *, ObjectId, std::optional<AccessRights>) {}

} // namespace dv
