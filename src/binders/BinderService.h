#pragma once

#include "binders/BinderApi.h"
#include "services/wardrobes/BinderViewModel.h"
#include "store/LocalStore.h"
#include "store/entities/Shelves.h"

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class BinderRepository;

// The binder facade of the binders screen and the create-binder form: the server's
// binder calls joined with the store. Remote first: the store changes only after the
// server took the change. The moves of binders stay on this device.
//
// Lifetime: it holds the session and the hub, both of which outlive every screen; the
// repositories are fetched from the hub at each use, so a reopened store is read.
class BinderService {
public:
    BinderService(ApiSession &session, LocalStore &hub) : m_session(session), m_hub(hub) {}

    // The wardrobe's binders the signed-in user may see, in their order, each with its
    // file counts, all counted in one read transaction.
    std::vector<BinderViewModel> visibleBindersOfShelf(qint64 shelfId) const;
    // Sets count and unseenCount of a stored binder that has a trade and a property type;
    // others keep theirs. Not stored.
    void countFiles(Dravonel &binder) const;
    std::optional<BinderViewModel> findBinderByServerId(const QString &serverId) const;
    std::optional<BinderViewModel> findBinderById(qint64 localId) const;

    // Each gives the stored result, or nothing when the server did not answer (it has
    // said why) or, after its answer, the binder is no longer stored.
    QCoro::Task<std::optional<BinderViewModel>> updateNameAndColor(qint64 color, QString name, QString serverId);
    QCoro::Task<bool> deleteBinder(QString serverId);
    QCoro::Task<bool> removeFromShelf(QString binderServerId, QString shelfServerId);
    QCoro::Task<bool> changeAccess(QStringList added, QString serverId, QStringList removed);
    // The new binder as the server made and this store keeps it, on the wardrobe of that
    // server id when it is stored. A broken answer raises JsonTypeError and stores nothing.
    QCoro::Task<std::optional<BinderViewModel>> createBinder(NewBinder binder);

    // Moves the binder to the place of the target index among the binders the user sees
    // and numbers all of the wardrobe's places 0, 1, 2 … again in the new order; binders
    // hidden from the user keep their places. False when either is not on the wardrobe.
    bool moveBinder(qint64 shelfId, qint64 binderId, int toIndex) const;

    // What the select screen offers for the wardrobe: every binder of the account (those
    // on the wardrobe ticked), with one plain binder, stored or new, per trade and property
    // option of the form first. Nothing without a wardrobe.
    std::vector<BinderViewModel> selectableBinders(const std::optional<Shelves> &shelf) const;
    // Puts the binders of added ({"dravonel_id"} or {"dravonel": {...}}) on the wardrobe and
    // takes those of removed off, on the server and then here; refresh runs once both took it.
    // False without an answer, with an answer that lists no "dravonels", a record that cannot
    // be read, or a wardrobe that is not stored; the store is then left as it was.
    QCoro::Task<bool> updateShelfBinders(boost::json::array added, QStringList removed, QString shelfServerId,
                                         std::function<void()> refresh = {});

private:
    BinderRepository &binders() const;
    TokenPair tokens() const;

    ApiSession &m_session;
    LocalStore &m_hub;
};

// The select screen's tabs: 0 plain binders of files (trades 1 to 4), 1 of requests (5 to 8),
// 2 of the archive (9 and above), 3 the binders with criteria. A search text keeps only the
// binders whose title holds it.
std::vector<BinderViewModel> filterSelectableBinders(LocalStore &hub, const std::vector<BinderViewModel> &binders,
                                                     int tab, const QString &search = {});
// The same as places in the list.
std::vector<int> selectableBinderIndexes(LocalStore &hub, const std::vector<BinderViewModel> &binders, int tab,
                                         const QString &search = {});
// The colour a new plain binder of the trade takes.
qint64 plainBinderDefaultColor(qint64 tradeType);

} // namespace dv
