/*
 * Runs the channel form: loads the account's channel into text controllers, checks the link, then
 * saves or deletes. The text lives in controllers shared through the state, so a handler reads
 * what is in the fields at that moment. Saving depends on an earlier link check whose answer still
 * fits the text. A successful save or delete publishes the close status, while a failed one leaves
 * the state untouched. After each wait the handlers stop if the holder is gone or closed.
 */
#include "messages/channel/ChannelStateHolder.h"

#include "common/clock/KitTimer.h"
#include "common/desktop/AppGlobals.h"
#include "common/messages/AppToast.h"
#include "services/channel/ChannelRepository.h"
#include "shell/SessionManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

using namespace Qt::Literals::StringLiterals;

namespace dv {

bool ChannelState::currentLinkIsValid() const
{
    // An answer holds only for the text it was given for: once "abcd" is found valid, typing
    // "abcde" makes this false until the new text is checked.
    return linkValid && linkController && checkedLink == linkController->text();
}

ChannelStateHolder::ChannelStateHolder(ChannelServices services, std::optional<PendingRouteResult> onDeleted,
                                       QObject *parent)
    : Bloc(ChannelState{}, u"channel_page_"_s, parent), m_services(std::move(services)), m_onDeleted(std::move(onDeleted))
{
    on(&ChannelStateHolder::onLoad);
    on(&ChannelStateHolder::onCheckLink);
    on(&ChannelStateHolder::onSave);
    on(&ChannelStateHolder::onDelete);
}

void ChannelStateHolder::errorToast(const QString &text) const
{
    // A callback given in the services replaces the standard toast.
    if (m_services.errorToast)
        m_services.errorToast(text);
    else
        showToast(text, true);
}

QCoro::Task<> ChannelStateHolder::onLoad(LoadChannel)
{
    SessionManager &session = m_services.session;
    std::optional<AgentChannel> channel = ChannelRepository(session).channel();
    // A channel the session already has is shown without a request; only a missing one is loaded
    // first.
    if (!channel) {
        QPointer self(this);
        QCoro::Task<std::optional<AgentChannel>> loading = ChannelRepository(session).loadChannel();
        channel = co_await loading;
        if (!self || isClosed())
            co_return;
    }
    ChannelState next = state();
    next.status = ChannelStatus::normal;
    next.titleController = std::make_shared<TextController>(channel ? channel->title : QString());
    next.descriptionController = std::make_shared<TextController>(channel ? channel->description : QString());
    next.linkController = std::make_shared<TextController>(channel ? channel->link : QString());
    // The link of an existing channel counts as checked, so its title or picture can be saved
    // without touching the link. A new channel starts as not valid and needs a check.
    next.linkValid = channel.has_value();
    next.checkedLink = channel ? channel->link : QString();
    auto item = std::make_shared<MediaItem>();
    item->placeHolder = AppGlobals::assetsDirectory() + kPlaceholder;
    item->isImage = true;
    // An empty address leaves the url unset, so onSave falls back to the channel's own image.
    if (channel && !channel->image.isEmpty())
        item->url = channel->image;
    // Shown as it is: no upload of it is under way.
    item->uploadState = MediaItem::kSent;
    next.imageItem = std::move(item);
    next.imageUpload = std::make_shared<MediaUploadController>(&session.uploads());
    next.channel = std::move(channel);
    publish(std::move(next));
}

QCoro::Task<> ChannelStateHolder::onCheckLink(CheckChannelLink event)
{
    // Texts under four characters, such as "abc", are refused without asking the server. The text
    // is still recorded as the one checked.
    if (event.text.size() < kMinLinkLength) {
        ChannelState next = state();
        next.status = ChannelStatus::normal;
        next.linkValid = false;
        next.checkedLink = event.text;
        publish(std::move(next));
        co_return;
    }
    QPointer self(this);
    QCoro::Task<bool> checking = ChannelRepository(m_services.session).checkLink(event.text);
    const bool valid = co_await checking;
    if (!self || isClosed())
        co_return;
    ChannelState next = state();
    // Checks finish in any order: only the answer for the text now in the field counts,
    // so that a late "free" for an older text cannot let an unchecked link be saved.
    if (next.linkController && next.linkController->text() != event.text)
        co_return;
    next.status = ChannelStatus::normal;
    next.linkValid = valid;
    next.checkedLink = event.text;
    publish(std::move(next));
}

QCoro::Task<> ChannelStateHolder::onSave(SaveChannel)
{
    // A reference to the live state, read only before the wait; afterwards a fresh copy is taken,
    // as the state may have been replaced.
    const ChannelState &now = state();
    if (!now.currentLinkIsValid()) {
        errorToast(kInvalidLink.toString());
        co_return;
    }
    const QString title = now.titleController->text();
    if (title.isEmpty()) {
        errorToast(kTitleMissing.toString());
        co_return;
    }
    // No id means that a new channel is created; an existing channel passes its own.
    const std::optional<QString> id = now.channel ? std::optional(now.channel->id) : std::nullopt;
    // A new picture still on its way has no address yet: the channel keeps the one it has.
    const QString kept = now.channel ? now.channel->image : QString();
    const QString image = now.imageItem ? now.imageItem->url.value_or(kept) : kept;
    QPointer self(this);
    QCoro::Task<bool> saving = ChannelRepository(m_services.session)
                                   .saveChannel(now.descriptionController->text(), id, image,
                                                now.linkController->text(), title);
    const bool saved = co_await saving;
    if (!self || isClosed() || !saved)
        co_return;
    ChannelState next = state();
    next.status = ChannelStatus::close;
    publish(std::move(next));
}

QCoro::Task<> ChannelStateHolder::onDelete(DeleteChannel)
{
    const QString id = state().channel ? state().channel->id : QString();
    QPointer self(this);
    QCoro::Task<bool> deleting = ChannelRepository(m_services.session).deleteChannel(id);
    const bool deleted = co_await deleting;
    // After a failed delete the opener's callback is still held, so a later attempt can use it.
    if (!self || isClosed() || !deleted)
        co_return;
    if (m_onDeleted) {
        // The page closes at once; the opener hears of it once the page has gone.
        PendingRouteResult told = std::move(*m_onDeleted);
        // Moving out of an optional does not empty it, so the reset is what keeps the callback
        // from being used twice.
        m_onDeleted.reset();
        // The timer is given the application object and the lambda holds its own copy of the
        // callback, because this holder may be gone with the page before the 200 ms are over.
        KitTimer::singleShot(kDeletedCallbackMs, QCoreApplication::instance(), [told] { told(QVariant(true)); });
    }
    ChannelState next = state();
    next.status = ChannelStatus::close;
    publish(std::move(next));
}

} // namespace dv
