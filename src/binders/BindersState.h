#pragma once

#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "repositories/AccessRights.h"
#include "services/wardrobes/BinderViewModel.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <optional>
#include <vector>

namespace dv {

// What the binders screen of one wardrobe shows: its binders in their order with their
// counts, then the phone-book and add entries the viewer's rights offer; the wardrobe's
// look; and the mode of the screen.
struct BindersState {
    StateIdentity identity;
    // Absent until the first load; never take an absent value as a grant.
    std::optional<AccessRights> accessRights;
    DravonelStatus status = DravonelStatus::open;
    qint64 shelfId = 0;
    QString shelfServerId;
    qint64 shelfType = 0;
    QColor shelfColor = Qt::white;
    std::vector<BinderViewModel> binders;
    QString title;
    // The binder whose colour is being chosen: its place in binders and its local id
    // (the id decides, as a reload may move it meanwhile).
    qint64 selectedIndex = -1;
    qint64 selectedBinderId = 0;
    bool canGrantAccess = false;
    qint64 listSize = 0;

    // Every state object is distinct (its identity comes first), so each published state
    // reaches the screen; the other fields never decide.
    friend bool operator==(const BindersState &a, const BindersState &b) { return a.identity == b.identity; }

    // The index of the entry of the binder with that local id, or -1 (never a pseudo entry).
    qint64 indexOfBinder(qint64 binderId) const;
    // The number of trailing pseudo entries.
    qint64 pseudoEntryCount() const;
};

// The events of BindersBloc. Edits name their binder by its local id, not by its place in
// the list: a realtime reload may move or remove it while a dialog is open.
struct LoadBinders {};
struct ReloadBinders {};
struct BinderCreated {
    BinderViewModel binder;
};
struct StartBinderColorChange {
    qint64 binderId = 0;
};
struct BinderColorChosen {
    qint64 color = 0;
};
struct FinishBinderMode {};
struct StartBinderReorder {};
struct MoveBinder {
    qint64 from = -1;
    qint64 to = -1;
};
struct RenameBinder {
    qint64 binderId = 0;
    QString name;
};
struct DeleteBinder {
    qint64 binderId = 0;
};
struct BinderRemovedFromShelf {
    qint64 binderId = 0;
};
struct BinderAccessChanged {
    qint64 binderId = 0;
    QString serverId;
    QStringList removed;
    QStringList added;
};
struct RefreshBinderCounts {
    qint64 binderId = 0;
};
struct ChangeBinderListSize {
    qint64 size = 0;
};

} // namespace dv
