#include "files/hashtags/HashtagsBloc.h"

#include "common/messages/AppToast.h"
#include "common/state/PageEventRegistry.h"
#include "services/files/FileService.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Position of the hashtag with that server id; -1 when it is not there.
int indexOf(const std::vector<Hashtag> &list, const QString &serverId)
{
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const Hashtag &hashtag) { return hashtag.serverId == serverId; });
    return found == list.end() ? -1 : int(found - list.begin());
}

// Inserts at the position, or appends for -1.
void insertAt(std::vector<Hashtag> &list, int index, Hashtag hashtag)
{
    if (index < 0 || index > int(list.size()))
        list.push_back(std::move(hashtag));
    else
        list.insert(list.begin() + index, std::move(hashtag));
}

} // namespace

std::optional<Hashtag> HashtagsState::editing() const
{
    if (status != HashtagStatus::edit || editIndex < 0 || editIndex >= int(shown.size()))
        return std::nullopt;
    return shown[std::size_t(editIndex)];
}

HashtagsServices HashtagsServices::of(SessionManager &session)
{
    return HashtagsServices{session.store(), session.apiSession(), session.pageEvents(), {}, {}};
}

HashtagsBloc::HashtagsBloc(HashtagsServices services, QObject *parent)
    : Bloc(HashtagsState{}, u"hashtag_page"_s, parent)
    , m_services(std::move(services))
    , m_hashtags(m_services.api, m_services.hub,
                 m_services.tokens ? m_services.tokens : FileService::signedInUserTokens(m_services.hub))
{
    if (!m_services.showError)
        m_services.showError = [](const QString &text) { showToast(text, true); };
    on(&HashtagsBloc::onLoad);
    on(&HashtagsBloc::onSearch);
    on(&HashtagsBloc::onCounted);
    on(&HashtagsBloc::onSave);
    on(&HashtagsBloc::onEdit);
    on(&HashtagsBloc::onEditClosed);
    on(&HashtagsBloc::onDelete);
    on(&HashtagsBloc::onNotified);
}

QCoro::Task<> HashtagsBloc::onLoad(HashtagsLoad)
{
    QPointer self(this);
    subscribePageEvent(m_services.bus, u"hashtag_notify"_s, [self](const QVariant &value) {
        if (self)
            self->add(HashtagNotified{value.toMap()});
    });
    HashtagsState next = state();
    next.status = HashtagStatus::normal;
    next.all = m_hashtags.getAll();
    next.shown = next.all;
    next.search = std::make_shared<TextController>();
    next.editIndex = -1;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> HashtagsBloc::onSearch(HashtagsSearched event)
{
    HashtagsState next = state();
    next.shown = hashtagsMatching(next.all, event.text);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> HashtagsBloc::onCounted(HashtagFileCounted event)
{
    state().counts->insert(event.localId, event.count);
    co_return;
}

QCoro::Task<> HashtagsBloc::onSave(HashtagSaveRequested event)
{
    // Also stops a rename to the hashtag's own title.
    if (m_hashtags.findByTitle(event.title)) {
        m_services.showError(kDuplicateText.toString());
        co_return;
    }
    // A hashtag that left the list while its dialog was open is renamed no more.
    if (event.serverId && indexOf(state().shown, *event.serverId) < 0)
        co_return;
    QPointer self(this);
    // Named: g++ 12 destroys the temporaries of an awaited expression twice.
    QCoro::Task<std::optional<Hashtag>> saving = m_hashtags.save(event.title, event.serverId);
    const std::optional<Hashtag> saved = co_await saving;
    if (!self || isClosed() || !saved)
        co_return;
    HashtagsState next = state();
    if (!event.serverId) {
        next.all.push_back(*saved);
        next.shown.push_back(*saved);
    } else {
        // Positions read again: searches and pushed changes ran during the wait.
        const int shownAt = indexOf(next.shown, *event.serverId);
        if (const int allAt = indexOf(next.all, *event.serverId); allAt >= 0)
            next.all.erase(next.all.begin() + allAt);
        next.all.push_back(*saved);
        if (shownAt >= 0)
            next.shown[std::size_t(shownAt)] = *saved;
    }
    next.status = HashtagStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
}

QCoro::Task<> HashtagsBloc::onEdit(HashtagEditRequested event)
{
    if (event.index < 0 || event.index >= int(state().shown.size()))
        co_return;
    HashtagsState next = state();
    next.status = HashtagStatus::edit;
    next.editIndex = event.index;
    publish(std::move(next));
}

QCoro::Task<> HashtagsBloc::onEditClosed(HashtagEditClosed)
{
    if (state().status != HashtagStatus::edit)
        co_return;
    HashtagsState next = state();
    next.status = HashtagStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
}

QCoro::Task<> HashtagsBloc::onDelete(HashtagDeleteRequested event)
{
    // Gone already (a pushed removal), or never on the server: nothing to ask for.
    if (event.serverId.isEmpty() || indexOf(state().shown, event.serverId) < 0)
        co_return;
    QPointer self(this);
    LocalStore &hub = m_services.hub;
    ApiSession &api = m_services.api;
    QCoro::Task<bool> removing = m_hashtags.remove(event.serverId);
    const bool removed = co_await removing;
    if (!self || isClosed() || !removed)
        co_return;
    HashtagsState next = state();
    if (const int at = indexOf(next.shown, event.serverId); at >= 0)
        next.shown.erase(next.shown.begin() + at);
    if (const int at = indexOf(next.all, event.serverId); at >= 0)
        next.all.erase(next.all.begin() + at);
    FileService(api, hub, {}).removeHashtagFromFiles(event.serverId);
    next.status = HashtagStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
}

QCoro::Task<> HashtagsBloc::onNotified(HashtagNotified event)
{
    const QVariant idValue = event.payload.value(u"id"_s);
    const QString type = event.payload.value(u"type"_s).toString();
    const std::optional<QString> serverId = idValue.isNull() ? std::nullopt : std::optional(idValue.toString());
    // The realtime layer has stored the change already.
    const std::optional<Hashtag> stored = m_hashtags.findByServerId(serverId);

    HashtagsState next = state();
    int allAt = -1;
    int shownAt = -1;
    if (serverId) {
        allAt = indexOf(next.all, *serverId);
        shownAt = indexOf(next.shown, *serverId);
        if (allAt >= 0)
            next.all.erase(next.all.begin() + allAt);
        if (shownAt >= 0)
            next.shown.erase(next.shown.begin() + shownAt);
    }
    const bool removedSome = allAt >= 0 || shownAt >= 0;
    if ((type == u"create" || type == u"edit") && stored) {
        insertAt(next.all, allAt, *stored);
        const QString searched = next.search ? next.search->text() : QString();
        if (searched.isEmpty() || stored->title.value_or(QString()).contains(searched))
            insertAt(next.shown, shownAt, *stored);
    } else if (!removedSome) {
        co_return;
    }
    next.status = HashtagStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
}

} // namespace dv
