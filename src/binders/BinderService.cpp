/*
 * Joins the server's binder calls with the local store. The methods that change something on the
 * server wait for its answer first and touch the store only afterwards, so a call without an
 * answer leaves the store as it was. Lookups, counts and moveBinder() use the store alone. The
 * coroutines take their arguments by value and keep the hub in a local reference, and after the
 * wait they work with these and not with the service's members.
 */
#include "binders/BinderService.h"

#include "repositories/BinderPositionRepository.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "services/files/FileService.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/DravonelPosition.h"
#include "store/entities/File.h"

#include <algorithm>

namespace dv {

BinderRepository &BinderService::binders() const { return *ServiceLocator::get<BinderRepository>(m_hub); }

// The tokens are fetched for each request and not kept, so a request carries those of the user
// signed in at that moment.
TokenPair BinderService::tokens() const { return FileService::signedInUserTokens(m_hub)(); }

void BinderService::countFiles(Dravonel &binder) const
{
    if (binder.id == 0 || binder.tradeType <= 0 || binder.propertyType <= 0)
        return;
    std::vector<FilterCriterion> criteria;
    // A binder without filters passes an empty list, which leaves property type and trade type to
    // narrow the count.
    for (const DravonelFilter &filter : binder.filters)
        criteria.push_back(FilterCriterion::fromBinderFilter(filter));
    const auto files = ServiceLocator::get<FileRepository>(m_hub);
    binder.count = qint64(files->countFiles(criteria, binder.propertyType, binder.tradeType));
    // Both counts use the same criteria; the extra flag alone makes this the count of unseen
    // files.
    binder.unseenCount = qint64(files->countFiles(criteria, binder.propertyType, binder.tradeType, true));
}

std::vector<BinderViewModel> BinderService::visibleBindersOfShelf(qint64 shelfId) const
{
    std::vector<BinderViewModel> out;
    if (shelfId <= 0)
        return out;
    m_hub.store().read([&] {
        std::vector<Dravonel> list = binders().visibleBinders(ObjectId(shelfId));
        // The counts are filled in before the binders are moved into their view models, which
        // carry them to the screen.
        ServiceLocator::get<FileRepository>(m_hub)->countBinderFiles(list);
        out.reserve(list.size());
        for (Dravonel &binder : list)
            out.emplace_back(std::move(binder));
    });
    return out;
}

std::optional<BinderViewModel> BinderService::findBinderByServerId(const QString &serverId) const
{
    // Binders can lack a server id, so an empty one is turned away before it is searched for.
    if (serverId.isEmpty())
        return std::nullopt;
    if (auto binder = binders().findByServerId(serverId))
        return BinderViewModel(std::move(*binder));
    return std::nullopt;
}

std::optional<BinderViewModel> BinderService::findBinderById(qint64 localId) const
{
    // Stored ids start at 1, and a negative number would become a huge one in the unsigned
    // ObjectId.
    if (localId <= 0)
        return std::nullopt;
    if (auto binder = binders().getById<Dravonel>(ObjectId(localId)))
        return BinderViewModel(std::move(*binder));
    return std::nullopt;
}

QCoro::Task<std::optional<BinderViewModel>> BinderService::updateNameAndColor(qint64 color, QString name,
                                                                              QString serverId)
{
    LocalStore &hub = m_hub;
    const auto answer = co_await BinderApi(m_session.client()).update(tokens(), serverId, color, name);
    if (!answer)
        co_return std::nullopt;
    // The store's own result is returned, not the values sent; it is empty when the store has no
    // result to give.
    auto stored = ServiceLocator::get<BinderRepository>(hub)->updateNameAndColor(color, name, serverId);
    if (!stored)
        co_return std::nullopt;
    co_return BinderViewModel(std::move(*stored));
}

QCoro::Task<bool> BinderService::deleteBinder(QString serverId)
{
    LocalStore &hub = m_hub;
    const auto answer = co_await BinderApi(m_session.client()).remove(tokens(), serverId);
    if (!answer)
        co_return false;
    auto repository = ServiceLocator::get<BinderRepository>(hub);
    // The binder is looked up after the wait, because it may have left the store while the request
    // ran. The result is then false although the server did answer.
    const auto binder = repository->findByServerId(serverId);
    if (!binder)
        co_return false;
    repository->deleteBinder(*binder);
    co_return true;
}

QCoro::Task<bool> BinderService::removeFromShelf(QString binderServerId, QString shelfServerId)
{
    LocalStore &hub = m_hub;
    const auto answer =
        co_await BinderApi(m_session.client()).removeFromShelf(tokens(), shelfServerId, binderServerId);
    if (!answer)
        co_return false;
    // The store decides the result here: the server's consent alone does not make it true.
    co_return ServiceLocator::get<BinderRepository>(hub)->removeFromShelf(binderServerId, shelfServerId);
}

QCoro::Task<bool> BinderService::changeAccess(QStringList added, QString serverId, QStringList removed)
{
    LocalStore &hub = m_hub;
    // The request takes removed before added, the reverse of this method's own order. Both are
    // string lists, so the compiler would not notice a swap.
    const auto answer = co_await BinderApi(m_session.client()).updateAccess(tokens(), serverId, removed, added);
    if (!answer)
        co_return false;
    auto repository = ServiceLocator::get<BinderRepository>(hub);
    auto binder = repository->findByServerId(serverId);
    if (!binder)
        co_return false;
    // The list is read after the wait, so changes stored in the meantime are kept. Removal comes
    // first: [a, b] with a removed and c added becomes [b, c], and an id named in both lists ends
    // up present.
    QStringList access = binder->access.value_or(QStringList());
    for (const QString &id : removed)
        access.removeOne(id);
    access.append(added);
    binder->access = std::move(access);
    repository->put(*binder);
    co_return true;
}

QCoro::Task<std::optional<BinderViewModel>> BinderService::createBinder(NewBinder binder)
{
    LocalStore &hub = m_hub;
    // Copied before the binder is moved into the request, as it is needed again for storing.
    const QString shelfServerId = binder.shelfServerId;
    const auto answer = co_await BinderApi(m_session.client()).create(tokens(), std::move(binder));
    if (!answer)
        co_return std::nullopt;
    // The record is a reference into the answer, which therefore has to live until the store has
    // read it.
    const boost::json::object &record = jsonMap(jsonMap(*answer, "data"), "result");
    Dravonel stored = ServiceLocator::get<BinderRepository>(hub)->upsertFromJson(
        record, shelfServerId.isEmpty() ? std::nullopt : std::optional(shelfServerId));
    co_return BinderViewModel(std::move(stored));
}

bool BinderService::moveBinder(qint64 shelfId, qint64 binderId, int toIndex) const
{
    if (shelfId <= 0)
        return false;
    auto positions = ServiceLocator::get<BinderPositionRepository>(m_hub);
    // Reading the order and writing it back share one write transaction, so no other write can
    // change the rows in between.
    return positions->inWriteTransaction([&] {
        std::vector<DravonelPosition> rows = positions->findOrdered(ObjectId(shelfId));
        const std::vector<Dravonel> visible = positions->visibleBinders(ObjectId(shelfId));
        // The user's list is the wardrobe's rows without those of hidden binders, in
        // order: match them up to find the places the user's binders stand in.
        std::vector<std::size_t> slots;
        // One pass is enough because both lists have the same order. With rows A, H, B, C and H
        // hidden, the visible A, B, C are found at the slots 0, 2 and 3.
        for (std::size_t i = 0; i < rows.size() && slots.size() < visible.size(); ++i) {
            if (rows[i].dravonel.targetId() == ObjectId(visible[slots.size()].id))
                slots.push_back(i);
        }
        // A visible binder without a matching row means the lists do not line up, and nothing is
        // written.
        if (slots.size() != visible.size())
            return false;
        const auto from = std::find_if(visible.begin(), visible.end(),
                                       [&](const Dravonel &binder) { return binder.id == binderId; });
        if (from == visible.end() || toIndex < 0 || std::size_t(toIndex) >= visible.size())
            return false;
        std::vector<DravonelPosition> shown;
        for (const std::size_t slot : slots)
            shown.push_back(rows[slot]);
        // toIndex is the place in the finished list: the binder is taken out before it is put in
        // again, so the last valid index lands at the end. Moving C to 0 turns A, B, C into C, A,
        // B.
        const auto fromIndex = std::size_t(from - visible.begin());
        DravonelPosition moved = shown[fromIndex];
        shown.erase(shown.begin() + std::ptrdiff_t(fromIndex));
        shown.insert(shown.begin() + toIndex, moved);
        // The new order goes back into the same slots, which leaves hidden rows where they stood:
        // A, H, B, C becomes C, H, A, B.
        for (std::size_t k = 0; k < slots.size(); ++k)
            rows[slots[k]] = shown[k];

        std::vector<DravonelPosition> changed;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Only rows whose number changes are written. In the example C, A and B get 0, 2 and 3
            // while H keeps 1. Gaps in the old numbering are closed as well, even when the binder
            // stays in its place.
            if (rows[i].position != qint64(i)) {
                rows[i].position = qint64(i);
                changed.push_back(rows[i]);
            }
        }
        positions->putMany(changed);
        return true;
    });
}

} // namespace dv
