/*
 * Puts the wall together from the local store and sends changes to the server before storing them.
 * Reading goes through withBinders, which adds the binders and then the pseudo entries the user's
 * rights allow. Each change takes the user's tokens and a copy of the local source before its
 * co_await and goes on with these alone, so the service may be gone by then, but the store behind
 * the hub must still be there. Without an answer the change ends before it writes.
 */
#include "services/wardrobes/ShelfService.h"

#include "server/ApiSession.h"
#include "services/files/FileService.h"
#include "services/wardrobes/ShelfApi.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <boost/json/object.hpp>

namespace dv {

ShelfViewModel ShelfService::withBinders(const Shelves &shelf, bool phoneBook, bool manager) const
{
    ShelfViewModel entry{shelf, {}, std::nullopt, std::nullopt};
    for (Dravonel &binder : m_local.bindersOfShelf(ObjectId(shelf.id)))
        entry.binders.emplace_back(std::move(binder));
    if (phoneBook)
        entry.binders.push_back(BinderViewModel::pseudoEntry(BinderViewModel::kPhoneBookColor));
    if (manager)
        entry.binders.push_back(BinderViewModel::pseudoEntry(BinderViewModel::kAddBinderColor));
    return entry;
}

std::vector<ShelfViewModel> ShelfService::loadShelvesWithBinders() const
{
    std::vector<ShelfViewModel> out;
    const auto shelves = m_local.visibleShelves();
    if (shelves.empty())
        return out;
    // Rights belong to the user and not to a wardrobe, so they are asked once for the whole wall,
    // and not at all when it is empty.
    const bool phoneBook = m_local.hasPhoneBookRight();
    const bool manager = m_local.isManagerOrViceManager();
    for (const Shelves &shelf : shelves)
        out.push_back(withBinders(shelf, phoneBook, manager));
    return out;
}

std::vector<BinderViewModel> ShelfService::visibleBinders() const
{
    std::vector<BinderViewModel> out;
    QSet<qint64> seen;
    for (const ShelfViewModel &shelf : loadShelvesWithBinders()) {
        for (const BinderViewModel &binder : shelf.binders) {
            // A binder met in several wardrobes is kept at its first place. Pseudo entries all
            // have the id 0, so they are told by their colour and dropped before that id could
            // enter the set.
            if (binder.isPseudoEntry() || seen.contains(binder.binder().id))
                continue;
            seen.insert(binder.binder().id);
            out.push_back(binder);
        }
    }
    return out;
}

std::optional<Shelves> ShelfService::shelfById(qint64 localId) const { return m_local.shelfById(localId); }

std::optional<ShelfViewModel> ShelfService::loadShelf(qint64 localId) const
{
    const auto shelf = shelfById(localId);
    if (!shelf)
        return std::nullopt;
    return withBinders(*shelf, m_local.hasPhoneBookRight(), m_local.isManagerOrViceManager());
}

QCoro::Task<bool> ShelfService::deleteShelf(QString serverId)
{
    // The local source reads the hub afresh, so a copy is all the step after the wait needs.
    ShelfLocalSource local = m_local;
    const TokenPair tokens = FileService::signedInUserTokens(m_local.hub())();
    const auto answer = co_await ShelfApi(m_session.client()).deleteShelf(serverId, tokens);
    // Without an envelope nothing is removed. That includes an id which cannot form a path, where
    // no request goes out.
    if (!answer)
        co_return false;
    co_return local.removeByServerId(serverId);
}

QCoro::Task<bool> ShelfService::changeAccess(QStringList addedIds, QString shelfServerId, QStringList removedIds)
{
    ShelfLocalSource local = m_local;
    const TokenPair tokens = FileService::signedInUserTokens(m_local.hub())();
    const auto answer = co_await ShelfApi(m_session.client()).changeAccess(addedIds, shelfServerId, removedIds, tokens);
    if (!answer)
        co_return false;
    // Applies the same lists that were sent, so the stored access follows the request and not the
    // content of the answer.
    co_return local.applyAccessChange(addedIds, shelfServerId, removedIds);
}

QCoro::Task<std::optional<ShelfViewModel>> ShelfService::saveShelf(QStringList access, qint64 color, qint64 type,
                                                                  std::optional<qint64> shelfId, QString name,
                                                                  std::function<void()> refresh)
{
    // The service may be gone when the answer comes; the local source reads the hub anew.
    ShelfLocalSource local = m_local;
    ApiClient &client = m_session.client();
    const TokenPair tokens = FileService::signedInUserTokens(m_local.hub())();
    const std::optional<Shelves> edited = shelfId ? local.shelfById(*shelfId) : std::nullopt;
    std::optional<Envelope> answer;
    if (!edited) {
        // A QCoro task starts at once, so the call has read the client from the temporary ShelfApi
        // before this statement ends, and the task can be awaited on its own.
        auto sent = ShelfApi(client).create(type, color, name, access, tokens);
        answer = co_await std::move(sent);
        // Runs before the answer is checked or stored, so refresh must not count on finding the
        // new wardrobe in the store.
        if (refresh)
            refresh();
    } else {
        auto sent = ShelfApi(client).update(edited->serverId.value_or(QString()), type, color, name, tokens);
        answer = co_await std::move(sent);
    }
    const boost::json::value *data = answer ? answer->if_contains("data") : nullptr;
    if (!data || !data->is_object())
        co_return std::nullopt;
    const auto stored = local.upsertFromJson(data->as_object());
    if (!stored)
        co_return std::nullopt;
    // Repeats the steps of withBinders on the local copy, since calling that method after the wait
    // would need the service to be alive.
    ShelfViewModel entry{*stored, {}, std::nullopt, std::nullopt};
    for (Dravonel &binder : local.bindersOfShelf(ObjectId(stored->id)))
        entry.binders.emplace_back(std::move(binder));
    if (local.hasPhoneBookRight())
        entry.binders.push_back(BinderViewModel::pseudoEntry(BinderViewModel::kPhoneBookColor));
    if (local.isManagerOrViceManager())
        entry.binders.push_back(BinderViewModel::pseudoEntry(BinderViewModel::kAddBinderColor));
    co_return entry;
}

} // namespace dv
