/*
 * Runs the screen where binders are ticked on or off a shelf, handling one event per coroutine.
 * Handlers copy the current state, change the copy and publish it, mostly through publishFiltered,
 * which rebuilds the visible list from allBinders. Ticks live in allBinders, so they survive a
 * change of tab or search. Saving compares each binder's tick with whether it was on the shelf
 * before and sends just the differences. Saving and deleting wait for the service, and the bloc
 * may be gone when they resume.
 */
#include "binders/BinderMoveBloc.h"

#include "services/wardrobes/BinderTexts.h"
#include "server/JsonFields.h"
#include "services/wardrobes/ShelfService.h"
#include "shell/Navigation.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>

#include <boost/json/object.hpp>

namespace dv {

BinderSelectActions BinderSelectActions::ofShell()
{
    // onSave hands this callback to updateShelfBinders.
    return BinderSelectActions{.refresh = [] { notifyUiRefresh(); }};
}

BinderMoveBloc::BinderMoveBloc(SessionManager &session, BinderSelectActions actions, QObject *parent)
    : Bloc(BinderSelectState{}, QString(), parent)
    , m_session(session)
    , m_actions(std::move(actions))
    , m_binders(session.apiSession(), session.store())
{
    on(&BinderMoveBloc::onLoad);
    on(&BinderMoveBloc::onTab);
    on(&BinderMoveBloc::onSearch);
    on(&BinderMoveBloc::onToggle);
    on(&BinderMoveBloc::onSave);
    on(&BinderMoveBloc::onDelete);
}

// Keeps the rule that shownIndexes[i] is the position in allBinders of shownBinders[i]. A handler
// that changes allBinders, the tab or the search text must come through here, or the visible list
// goes stale. It also sets the status back to normal.
void BinderMoveBloc::publishFiltered(BinderSelectState next)
{
    LocalStore &hub = m_session.store();
    next.status = DravonelSelectStatus::normal;
    next.shownBinders.clear();
    next.shownIndexes.clear();
    next.shownIndexes = selectableBinderIndexes(hub, next.allBinders, next.tab, next.searchText);
    for (const int i : next.shownIndexes)
        next.shownBinders.push_back(next.allBinders[std::size_t(i)]);
    publish(std::move(next));
}

QCoro::Task<> BinderMoveBloc::onLoad(LoadBinderSelection event)
{
    bool number = false;
    const qint64 id = event.shelfId.trimmed().toLongLong(&number);
    // Text that is not a number is looked up as id 0.
    const auto shelf = ShelfService(m_session.apiSession(), m_session.store()).shelfById(number ? id : 0);
    BinderSelectState next = state();
    next.shelf = shelf;
    // The marking below has to come before publishFiltered, which copies binders into
    // shownBinders; a mark set afterwards would not reach those copies.
    next.allBinders = m_binders.selectableBinders(shelf);
    // Marks the binders whose criteria name something no longer stored: they take no tick.
    for (BinderViewModel &binder : next.allBinders)
        binderItemFilterSummary(m_session.store(), binder, true);
    next.tab = 0;
    next.searchText.clear();
    publishFiltered(std::move(next));
    co_return;
}

QCoro::Task<> BinderMoveBloc::onTab(SelectBinderTab event)
{
    BinderSelectState next = state();
    // Tabs run from 0 to 3, so -1 becomes 0 and 7 becomes 3. The search text stays in force across
    // tabs.
    next.tab = std::clamp(event.tab, 0, 3);
    publishFiltered(std::move(next));
    co_return;
}

QCoro::Task<> BinderMoveBloc::onSearch(BinderSearchChanged event)
{
    BinderSelectState next = state();
    next.searchText = event.text;
    publishFiltered(std::move(next));
    co_return;
}

QCoro::Task<> BinderMoveBloc::onToggle(ToggleSelectableBinder event)
{
    // The index refers to the visible list, which may have shrunk since the tap. The negative test
    // comes first because the cast would turn -1 into a huge number.
    if (event.shownIndex < 0 || std::size_t(event.shownIndex) >= state().shownIndexes.size())
        co_return;
    BinderSelectState next = state();
    // Translates the visible position to the one in the full list: with shownIndexes {0, 3}, a tap
    // on row 1 changes allBinders[3].
    const int at = next.shownIndexes[std::size_t(event.shownIndex)];
    Dravonel binder = next.allBinders[std::size_t(at)].binder();
    // A broken binder is drawn as the broken picture alone and takes no tap.
    if (binder.isBroken)
        co_return;
    binder.selectedForShelf = !binder.selectedForShelf;
    // The view model is rebuilt around the changed binder and put back in the full list, from
    // which the visible copy is then remade.
    next.allBinders[std::size_t(at)] = BinderViewModel(std::move(binder));
    publishFiltered(std::move(next));
}

// Binders that were on the shelf and have lost their tick. One that was there and is still ticked
// appears neither here nor in addedOf, so it is not sent.
QStringList BinderMoveBloc::removedOf(const std::vector<BinderViewModel> &binders)
{
    QStringList removed;
    for (const BinderViewModel &view : binders) {
        if (view.binder().wasOnShelf && !view.binder().selectedForShelf)
            removed.push_back(view.binder().serverId.value_or(QString()));
    }
    return removed;
}

// Binders ticked now that were not on the shelf before. A binder ticked and unticked again before
// saving therefore leaves no trace in the request.
boost::json::array BinderMoveBloc::addedOf(const std::vector<BinderViewModel> &binders)
{
    boost::json::array added;
    for (const BinderViewModel &view : binders) {
        const Dravonel &binder = view.binder();
        if (binder.wasOnShelf || !binder.selectedForShelf)
            continue;
        // A binder with a server id is sent by that id alone; one without is described by its
        // trade, property type and colour under "dravonel".
        if (binder.serverId && !binder.serverId->isEmpty()) {
            added.push_back(boost::json::object{{"dravonel_id", toJsonString(*binder.serverId)}});
        } else {
            boost::json::object plain;
            plain["trade_ref"] = binder.tradeType;
            plain["property_ref"] = binder.propertyType;
            plain["color"] = binder.color;
            added.push_back(boost::json::object{{"dravonel", std::move(plain)}});
        }
    }
    return added;
}

QCoro::Task<> BinderMoveBloc::onSave(SaveShelfBinders)
{
    // A second press while the first save runs would send the same binders again.
    if (m_saving)
        co_return;
    m_saving = true;
    // The request is built from this snapshot, so ticks changed while the save runs are not part
    // of it.
    const BinderSelectState now = state();
    const QString shelfServerId = now.shelf ? now.shelf->serverId.value_or(QString()) : QString();
    QPointer<BinderMoveBloc> self(this);
    auto task = m_binders.updateShelfBinders(addedOf(now.allBinders), removedOf(now.allBinders), shelfServerId,
                                             m_actions.refresh);
    const bool saved = co_await task;
    // The bloc can be destroyed during the wait, so no member may be touched before this check.
    if (!self)
        co_return;
    // Cleared before the result is looked at, so a failed save can be tried again.
    m_saving = false;
    if (!saved)
        co_return;
    // The state is read again because other events may have changed it during the wait. It goes
    // out through publish directly, as publishFiltered would reset the close status to normal.
    BinderSelectState next = state();
    next.status = DravonelSelectStatus::close;
    publish(std::move(next));
}

QCoro::Task<> BinderMoveBloc::onDelete(DeleteSelectableBinder event)
{
    // This reference and the iterator found in it are used only before the wait, since the state
    // may be replaced while the deletion runs.
    const auto &shown = state().shownBinders;
    const auto found = std::find_if(shown.begin(), shown.end(), [&](const BinderViewModel &view) {
        return view.binder().serverId.value_or(QString()) == event.serverId;
    });
    if (found == shown.end())
        co_return;
    QPointer<BinderMoveBloc> self(this);
    auto task = m_binders.deleteBinder(event.serverId);
    const bool deleted = co_await task;
    // A failed deletion leaves the list as it was.
    if (!self || !deleted)
        co_return;
    BinderSelectState next = state();
    // Removal is from the full list, so the binder stays gone under other tabs and searches too.
    // Entries with id 0 are kept even if their server id matches.
    std::erase_if(next.allBinders, [&](const BinderViewModel &view) {
        return view.binder().id != 0 && view.binder().serverId.value_or(QString()) == event.serverId;
    });
    publishFiltered(std::move(next));
}

} // namespace dv
