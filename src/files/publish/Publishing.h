#pragma once

#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"

#include <functional>
#include <optional>

class QWidget;

namespace dv {

class AppDialog;

// Where the file actions, the details page and the list open the publishing pieces of a
// file. Each finds the session above the context; each returns the dialog it opened, or
// null when nothing opened (no session, or a refusal already shown as a toast).

// The public advertisement editor of the file ("تعیین مشخصات مهم", the action "public_ad").
AppDialog *openPublicAdEditor(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights);

// The sheet "لینک اختصاصی": asks for the advertisement first when it names no district.
AppDialog *openPrivateLinkSheet(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights);

// The channel post editor (the action "share_to_public"); onDone runs after its done page.
// With no channel in the session, "اطلاعات کانال شما ناقص است." shows instead.
AppDialog *openChannelPostEditor(QWidget *context, const FileViewModel &file, std::optional<AccessRights> rights,
                                 std::function<void()> onDone = {});

// The sheet "لینک عمومی" of the file with that local id. It opens once the file has been
// read, so nothing is returned; with no channel in the session the toast shows instead.
void openChannelLinkSheet(QWidget *context, ObjectId fileLocalId, std::optional<AccessRights> rights);

// The text of the channel refusal.
inline constexpr QStringView kChannelMissingText = u"اطلاعات کانال شما ناقص است.";

} // namespace dv
