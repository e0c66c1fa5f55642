#pragma once

#include "binders/BinderService.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "services/wardrobes/BinderViewModel.h"
#include "store/entities/Shelves.h"

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class SessionManager;

// What the select screen of one wardrobe shows: every selectable binder with its ticks
// (selectedForShelf) and whether it stood there at the load (wasOnShelf), and the ones
// of the chosen tab that match the search text.
struct BinderSelectState {
    StateIdentity identity;
    DravonelSelectStatus status = DravonelSelectStatus::open;
    int tab = 0;
    std::vector<BinderViewModel> allBinders;
    std::vector<BinderViewModel> shownBinders;
    // The place in allBinders of each shown binder (new plain binders have no id to go by).
    std::vector<int> shownIndexes;
    std::optional<Shelves> shelf;
    QString searchText;

    // Every state object is distinct, so every published state redraws the screen.
    friend bool operator==(const BinderSelectState &a, const BinderSelectState &b) { return a.identity == b.identity; }
};

struct LoadBinderSelection {
    QString shelfId; // the wardrobe's local id as text
};
struct SelectBinderTab {
    int tab = 0;
};
struct BinderSearchChanged {
    QString text;
};
// A tap on a shown binder: its tick flips.
struct ToggleSelectableBinder {
    int shownIndex = -1;
};
struct SaveShelfBinders {};
struct DeleteSelectableBinder {
    QString serverId;
};

// What the holder does outside its state: the application's "read the store again".
struct BinderSelectActions {
    std::function<void()> refresh;

    static BinderSelectActions ofShell();
};

// The state holder of route "dravonel_select". The ticks live in its state only: leaving
// without saving changes nothing. A save sends every change in one request; on its
// answer the store follows and the status becomes close.
class BinderMoveBloc : public Bloc<BinderSelectState> {
    Q_OBJECT
public:
    BinderMoveBloc(SessionManager &session, BinderSelectActions actions = BinderSelectActions::ofShell(),
                   QObject *parent = nullptr);

    // The two lists a save sends, from the state as it is: the server ids to take off the
    // wardrobe, and one entry per binder to put on it.
    static QStringList removedOf(const std::vector<BinderViewModel> &binders);
    static boost::json::array addedOf(const std::vector<BinderViewModel> &binders);

    bool saving() const { return m_saving; }

private:
    QCoro::Task<> onLoad(LoadBinderSelection event);
    QCoro::Task<> onTab(SelectBinderTab event);
    QCoro::Task<> onSearch(BinderSearchChanged event);
    QCoro::Task<> onToggle(ToggleSelectableBinder event);
    QCoro::Task<> onSave(SaveShelfBinders event);
    QCoro::Task<> onDelete(DeleteSelectableBinder event);

    // Refilters the shown list for the state's tab and text, status normal.
    void publishFiltered(BinderSelectState next);

    SessionManager &m_session;
    BinderSelectActions m_actions;
    BinderService m_binders;
    bool m_saving = false;
};

} // namespace dv
