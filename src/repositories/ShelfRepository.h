#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/Dravonel.h"
#include "store/entities/Shelves.h"

#include <boost/json/object.hpp>

#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace dv {

class BinderPositionRepository;

// The local repository of wardrobes. It works below the binders' repository: the binders
// it needs it reads from the store and from the places.
class ShelfRepository : public UserLinkedRepository {
public:
    ShelfRepository(LocalStore &hub, std::shared_ptr<UserRepository> users,
                    std::shared_ptr<BinderPositionRepository> positions)
        : UserLinkedRepository(hub, std::move(users)), m_positions(std::move(positions))
    {
    }

    std::optional<Shelves> findByServerId(const QString &serverId) const;
    // The signed-in user's wardrobes by position: all of the account's for its managers,
    // else those opened to the user; none with nobody signed in.
    std::vector<Shelves> visibleShelves() const;
    // Stores the wardrobe of the record with the binders it lists: binders it no longer
    // holds lose their place on it, new ones go after the last, and the places are
    // numbered 0, 1, 2 … again. A missing or mistyped value raises JsonTypeError.
    Shelves upsertFromJson(const boost::json::object &record);
    // Removes the wardrobe's places, then the wardrobe; true when it was stored.
    bool deleteById(ObjectId id);
    bool removeByServerId(const QString &serverId);
    // Takes the binder off every wardrobe and removes all its places.
    void detachBinder(const Dravonel &binder);
    void updateAgentAccess(const QStringList &grantedIds, const QString &agentServerId, const QStringList &refusedIds);
    // The agent may open the wardrobes of those server ids from now on, in one write.
    void addAgentAccess(const QString &agentServerId, const QStringList &shelfIds);
    void replaceAgentAccess(const User &leaving, const User &successor);

private:
    std::shared_ptr<BinderPositionRepository> m_positions;
};

} // namespace dv
