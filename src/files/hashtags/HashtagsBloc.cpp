/*
 * Holds the hashtags page's state and turns its events into new states. Each handler copies
 * state(), changes the copy and publishes it, except for the file count, which is amended in
 * place. The lists all and shown are changed together, so a search can be widened again without
 * another read of the store. Saving and deleting wait for the server, and only then check that the
 * bloc still lives and take a fresh copy of the state.
 */
#include "files/hashtags/HashtagsBloc.h"

#include "common/state/PageEventRegistry.h"
#include "common/state/RowFileCount.h"
#include "services/files/FileService.h"
#include "services/lists/RecordLists.h"

#include <QtCore/QPointer>


using namespace Qt::Literals::StringLiterals;

namespace dv {

// The index counts positions in shown, the list as drawn, and not in all.
std::optional<Hashtag> HashtagsState::editing() const
{
    return status == HashtagStatus::edit ? recordAt(shown, editIndex) : std::nullopt;
}

// m_hashtags is built from m_services, as the parameter has been moved from by then, so m_services
// must stay declared first. Without a token source of its own, the service gets the signed-in
// user's.
HashtagsBloc::HashtagsBloc(HashtagsServices services, QObject *parent)
    : Bloc(HashtagsState{}, u"hashtag_page"_s, parent)
    , m_services(std::move(services.withDefaultToast()))
    , m_hashtags(m_services.api, m_services.hub,
                 m_services.tokens ? m_services.tokens : FileService::signedInUserTokens(m_services.hub))
{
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
    // The callback only queues an event, so a pushed change is handled like the page's own
    // requests; the QPointer covers a notice that comes after the bloc has gone.
    subscribePageEvent(m_services.bus, u"hashtag_notify"_s, [self](const QVariant &value) {
        if (self)
            self->add(HashtagNotified{value.toMap()});
    });
    HashtagsState next = state();
    next.status = HashtagStatus::normal;
    next.all = m_hashtags.getAll();
    next.shown = next.all;
    // The new controller starts without text, which fits shown being the full list. onNotified()
    // later reads the typed text from it.
    next.search = std::make_shared<TextController>();
    next.editIndex = -1;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> HashtagsBloc::onSearch(HashtagsSearched event)
{
    HashtagsState next = state();
    // Filters all and not the previous result: going from "ab" back to "a" has to bring back rows
    // that the longer text had dropped.
    next.shown = hashtagsMatching(next.all, event.text);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> HashtagsBloc::onCounted(HashtagFileCounted event)
{
    // Not published, because the page rebuilds its whole list on a change and a count arrives for
    // one row at a time. Both lists get the number, so it survives a new search.
    amendQuietly([&](HashtagsState &now) { updateRowFileCount(now.all, now.shown, event.count, event.localId); });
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
    if (event.serverId && recordIndexByServerId(state().shown, *event.serverId) < 0)
        co_return;
    QPointer self(this);
    // Named: g++ 12 destroys the temporaries of an awaited expression twice.
    QCoro::Task<std::optional<Hashtag>> saving = m_hashtags.save(event.title, event.serverId);
    const std::optional<Hashtag> saved = co_await saving;
    // self comes first, since isClosed() may not be called on a destroyed bloc. A failed save
    // leaves the state as it was.
    if (!self || isClosed() || !saved)
        co_return;
    // Copied after the wait, so that changes published in the meantime are not overwritten.
    HashtagsState next = state();
    // The flag tells a new hashtag from a rename. The predicate alone could not: two empty
    // optionals compare equal, so without a server id in the event it would also match a hashtag
    // that has none.
    applySavedRecord(next.all, next.shown, *saved, !event.serverId,
                     [&](const Hashtag &hashtag) { return hashtag.serverId == event.serverId; });
    next.status = HashtagStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
}

QCoro::Task<> HashtagsBloc::onEdit(HashtagEditRequested event)
{
    // With three hashtags shown, 0 to 2 are taken; -1 and 3 are ignored.
    if (event.index < 0 || event.index >= int(state().shown.size()))
        co_return;
    HashtagsState next = state();
    next.status = HashtagStatus::edit;
    next.editIndex = event.index;
    publish(std::move(next));
}

QCoro::Task<> HashtagsBloc::onEditClosed(HashtagEditClosed)
{
    // A finished save may have ended the edit status already; publishing again would only redraw
    // the list.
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
    if (event.serverId.isEmpty() || recordIndexByServerId(state().shown, event.serverId) < 0)
        co_return;
    QPointer self(this);
    LocalStore &hub = m_services.hub;
    ApiSession &api = m_services.api;
    QCoro::Task<bool> removing = m_hashtags.remove(event.serverId);
    const bool removed = co_await removing;
    if (!self || isClosed() || !removed)
        co_return;
    HashtagsState next = state();
    eraseRecord(next.all, next.shown, [&](const Hashtag &hashtag) { return hashtag.serverId == event.serverId; });
    // Local files are touched only after the server has agreed to the deletion, and before
    // publish(), so whatever redraws from the new state finds them updated.
    FileService(api, hub, {}).removeHashtagFromFiles(event.serverId);
    next.status = HashtagStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
}

QCoro::Task<> HashtagsBloc::onNotified(HashtagNotified event)
{
    const PushedRecordChange change = PushedRecordChange::of(event.payload);
    // The realtime layer has stored the change already.
    const std::optional<Hashtag> stored = m_hashtags.findByServerId(change.serverId);
    HashtagsState next = state();
    // The typed text as it stands, unlike the search, which folds digits and case.
    const QString searched = next.search ? next.search->text() : QString();
    // The predicate decides whether the record belongs in shown. With "ab" typed, a pushed "cab"
    // matches and "CAB" does not.
    const bool changed = applyPushedRecord(next.all, next.shown, change, stored, [&](const Hashtag &hashtag) {
        return searched.isEmpty() || hashtag.title.value_or(QString()).contains(searched);
    });
    if (!changed)
        co_return;
    // The positions in shown may have moved, so an edit index is dropped. A dialog still open can
    // save all the same, as it carries the server id.
    next.status = HashtagStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
}

} // namespace dv
