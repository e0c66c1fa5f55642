#pragma once

#include "services/wardrobes/ShelfLocalSource.h"
#include "services/wardrobes/ShelfViewModel.h"

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;

// The wardrobe facade of the screens, over the session's API client and the store.
class ShelfService {
public:
    ShelfService(ApiSession &session, LocalStore &hub) : m_session(session), m_local(hub) {}

    // The wardrobes the signed-in user may see, by position, each with its visible binders
    // and, after them, the phone-book entry and the add-binder slot where the user's
    // rights offer them. None with nobody signed in.
    std::vector<ShelfViewModel> loadShelvesWithBinders() const;
    // The binders of those wardrobes, each once (the first place it has), without the
    // pseudo entries: what the file lists of an ordinary agent are limited to.
    std::vector<BinderViewModel> visibleBinders() const;

    std::optional<Shelves> shelfById(qint64 localId) const;
    // One wardrobe as the wall shows it, by the same rules; none when it is not stored.
    std::optional<ShelfViewModel> loadShelf(qint64 localId) const;

    // Remote first: the store changes only after the server took the change. False when
    // the server did not answer (its message has been shown) or, for the access, when
    // the wardrobe is no longer stored. The ids are users' server ids.
    QCoro::Task<bool> deleteShelf(QString serverId);
    QCoro::Task<bool> changeAccess(QStringList addedIds, QString shelfServerId, QStringList removedIds);

    // Sends the wardrobe form: a new wardrobe (no shelfId, or one no longer stored) with
    // the users who may see it, else the stored one's look and name. The answer's
    // wardrobe is stored and given back as the wall shows it; none when the server did
    // not answer, the wardrobe to edit has no server id (nothing is sent), or the answer
    // cannot be stored. After a new wardrobe's answer, whatever it is, refresh runs.
    QCoro::Task<std::optional<ShelfViewModel>> saveShelf(QStringList access, qint64 color, qint64 type,
                                                         std::optional<qint64> shelfId, QString name,
                                                         std::function<void()> refresh = {});

    // The order of the wall, on this device only (ShelfLocalSource).
    bool hasPositions() const { return m_local.hasPositions(); }
    void numberPositions() { m_local.numberPositions(); }
    bool savePositions(const std::vector<std::pair<qint64, qint64>> &positions)
    {
        return m_local.savePositions(positions);
    }

    ApiSession &session() const { return m_session; }

private:
    ShelfViewModel withBinders(const Shelves &shelf, bool phoneBook, bool manager) const;

    ApiSession &m_session;
    ShelfLocalSource m_local;
};

} // namespace dv
