#pragma once

#include "common/controls/TextController.h"
#include "common/media/MediaItem.h"
#include "common/media/MediaUploadController.h"
#include "common/routing/PendingRouteResult.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "services/files/PublicAd.h"

#include <functional>
#include <memory>
#include <optional>

namespace dv {

class SessionManager;

// What the channel pages' holders use of the session.
struct ChannelServices {
    SessionManager &session;
    // The error toasts; showToast by default.
    std::function<void(const QString &text)> errorToast;
};

struct ChannelState {
    StateIdentity identity;
    ChannelStatus status = ChannelStatus::open;
    std::shared_ptr<TextController> titleController = std::make_shared<TextController>();
    std::shared_ptr<TextController> descriptionController = std::make_shared<TextController>();
    std::shared_ptr<TextController> linkController = std::make_shared<TextController>();
    MediaItemRef imageItem;
    MediaUploadLink imageUpload;
    // The last link check's answer, and the link it was given for.
    bool linkValid = false;
    QString checkedLink;
    // The channel being edited; none while a new one is made.
    std::optional<AgentChannel> channel;

    bool operator==(const ChannelState &other) const { return identity == other.identity; }
    // Whether the link now in the field is the one found valid.
    bool currentLinkIsValid() const;
};

struct LoadChannel {};
struct CheckChannelLink { QString text; };
struct SaveChannel {};
struct DeleteChannel {};

// The account's channel: created, edited or deleted on the server, and then the
// session's channel follows.
class ChannelStateHolder : public Bloc<ChannelState> {
    Q_OBJECT
public:
    static constexpr QStringView kInvalidLink = u"لینک وارد شده نامعتبر است.";
    static constexpr QStringView kTitleMissing = u"لطفا عنوان کانال را وارد نمایید!";
    // Under the downloaded assets folder.
    static constexpr QStringView kPlaceholder = u"/image/general/img_channel.png";
    static constexpr int kMinLinkLength = 4;
    static constexpr int kDeletedCallbackMs = 200;

    // onDeleted: the opener's callback, told true a moment after a delete.
    explicit ChannelStateHolder(ChannelServices services, std::optional<PendingRouteResult> onDeleted = std::nullopt,
                                QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(LoadChannel event);
    QCoro::Task<> onCheckLink(CheckChannelLink event);
    QCoro::Task<> onSave(SaveChannel event);
    QCoro::Task<> onDelete(DeleteChannel event);
    void errorToast(const QString &text) const;

    ChannelServices m_services;
    std::optional<PendingRouteResult> m_onDeleted;
};

using ChannelBloc = ChannelStateHolder;

} // namespace dv
