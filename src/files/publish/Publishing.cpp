/*
 * Forwards each request to the editor or sheet that handles it, handing the access rights on by
 * move. Only the channel post editor is guarded here, by a check of the session and its channel;
 * the other functions leave such checks to the code they call.
 */
#include "files/publish/Publishing.h"

#include "common/dialogs/AppDialog.h"
#include "common/messages/AppToast.h"
#include "files/publish/LinkSheets.h"
#include "files/publish/PublicAdEditor.h"
#include "widgets/publish/PublishWidgets.h"
#include "services/channel/ChannelRepository.h"

namespace dv {

AppDialog *openPublicAdEditor(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights)
{
    return PublicAdEditor::show(context, file, std::move(rights), {});
}

AppDialog *openPrivateLinkSheet(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights)
{
    return PrivateLinkSheet::show(context, file, std::move(rights));
}

AppDialog *openChannelPostEditor(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights,
                                 std::function<void()> onDone)
{
    auto *session = sessionAbove(context);
    if (!session)
        return nullptr;
    // The session test has to come first, since the repository is built on a session reference. A
    // missing channel gives a toast and null, and onDone is never called.
    if (!ChannelRepository(*session).channel()) {
        showToast(kChannelMissingText.toString());
        return nullptr;
    }
    return showChannelPostEditor(context, file, std::move(rights), std::move(onDone));
}

void openChannelLinkSheet(QWidget *context, ObjectId fileLocalId, std::optional<AccessRights> rights)
{
    ChannelLinkSheet::open(context, fileLocalId, std::move(rights));
}

} // namespace dv
