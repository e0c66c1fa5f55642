#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/Dravonel.h"
#include "store/entities/Shelves.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace dv {

class BinderPositionRepository;
class ShelfRepository;

// The two shapes of a binder record. A realtime event's record always carries its types and
// a first value; the first download's may leave them null, and there an absent second value
// is kept as the text "null".
enum class BinderRecordForm { event, firstDownload };

// The local repository of binders, their filter items and the scroll position of their
// file lists.
class BinderRepository : public UserLinkedRepository {
public:
    BinderRepository(LocalStore &hub, std::shared_ptr<UserRepository> users, std::shared_ptr<ShelfRepository> shelves,
                     std::shared_ptr<BinderPositionRepository> positions);

    std::optional<Dravonel> findByServerId(const QString &serverId) const;
    // The stored binder of the record's _id updated from it, or a new one; not stored.
    // A missing or mistyped value raises JsonTypeError.
    Dravonel binderFromJson(const boost::json::object &record, BinderRecordForm form = BinderRecordForm::event) const;
    // Stores the binder of the record and, with a wardrobe that does not hold it yet,
    // places it after the wardrobe's last binder.
    Dravonel upsertFromJson(const boost::json::object &record, const std::optional<QString> &shelfServerId = std::nullopt);
    std::optional<Dravonel> updateNameAndColor(std::optional<qint64> color, const std::optional<QString> &name,
                                               const QString &serverId);
    // Takes the binder off every wardrobe, then removes it with its filter items.
    void deleteBinder(const Dravonel &binder);
    bool removeFromShelf(const QString &binderServerId, const QString &shelfServerId);
    void unlinkFromShelf(const Dravonel &binder, Shelves &shelf);
    // Puts binders on the wardrobe and takes others off; each binder gets one place at most.
    // False when the wardrobe is not stored.
    bool applyShelfChanges(const QStringList &addedIds, const std::vector<boost::json::object> &records,
                           const QStringList &removedIds, const QString &shelfServerId);
    // The same, with the arguments of the realtime wardrobe event.
    bool applyShelfChangesFromEvent(const boost::json::object &event);
    // The binders of the wardrobe in their order that the current user may see: all of them
    // for the managers, else those whose access list names the user.
    std::vector<Dravonel> visibleBinders(ObjectId shelfId) const;
    // Grants the agent the binders of grantedIds and refuses those of refusedIds.
    void updateAgentAccess(const QStringList &grantedIds, const QString &agentServerId, const QStringList &refusedIds);
    // The agent may open the binders of those server ids from now on: one write for all;
    // ids the store does not hold are skipped.
    void addAgentAccess(const QString &agentServerId, const QStringList &binderIds);
    // Hands every binder of the current account that the leaving agent sees over to the other.
    void replaceAgentAccess(const User &leaving, const User &successor);
    void saveScrollPosition(ObjectId binderId, double position);

private:
    void removeOrphanFilters();

    std::shared_ptr<ShelfRepository> m_shelves;
    std::shared_ptr<BinderPositionRepository> m_positions;
};

} // namespace dv
