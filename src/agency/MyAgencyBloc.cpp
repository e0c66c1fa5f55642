/*
 * Turns the page's requests into new states: handlers copy the current state, change it and
 * publish it, and those that alter a member await the repository first. The list is read from the
 * local source through reload, which returns nothing without management rights. The load event has
 * to come first, because it fills in the rights the other handlers test. A row tap has to precede
 * a toggle, a deletion or an access change, since these act on the selected member it stores.
 */
#include "agency/MyAgencyBloc.h"

#include "common/messages/AppToast.h"
#include "common/state/PageEventRegistry.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

// An empty toast is replaced by one that calls showToast, so m_toast can be called without a
// check.
MyAgencyBloc::MyAgencyBloc(AgencyRepository agency, PageEventRegistry &events, Toast toast, QObject *parent)
    : Bloc(MyAgencyState{}, u"my_agency"_s, parent)
    , m_agency(std::move(agency))
    , m_events(events)
    , m_toast(toast ? std::move(toast) : Toast([](const QString &text, bool error) { showToast(text, error); }))
{
    on(&MyAgencyBloc::onLoad);
    on(&MyAgencyBloc::onNewAgent);
    on(&MyAgencyBloc::onRowTapped);
    on(&MyAgencyBloc::onStatusToggled);
    on(&MyAgencyBloc::onDeleteRequested);
    on(&MyAgencyBloc::onSaved);
    on(&MyAgencyBloc::onBinderAccess);
    on(&MyAgencyBloc::onWardrobeAccess);
    on(&MyAgencyBloc::onSearch);
    on(&MyAgencyBloc::onSort);
    on(&MyAgencyBloc::onRefresh);
}

int MyAgencyBloc::nextSortKey(int current, int ascending, int descending)
{
    // For the name column (1, 2) repeated clicks lead from -1 to 1, then 2, then back to -1. A
    // click while the type column sorts with 4 matches neither key and starts at 1.
    if (current == ascending)
        return descending;
    if (current == descending)
        return -1;
    return ascending;
}

qint64 MyAgencyBloc::toggledStatus(const std::optional<User> &agent)
{
    // A missing member or a missing status gives 1, because an empty optional does not equal 1.
    return agent && agent->status == 1 ? 2 : 1;
}

void MyAgencyBloc::handlerFailed(const std::exception_ptr &error)
{
    BlocBase::handlerFailed(error);
    // A store that refused, or an answer that did not read: the list stays as it was.
    m_toast(kErrorText.toString(), true);
}

std::vector<User> MyAgencyBloc::reload(const MyAgencyState &state, int sortKey) const
{
    // This test also guards the dereference of rights below, as mayManage is false when rights is
    // empty.
    if (!state.mayManage())
        return {};
    return m_agency.local().searchAgents(state.rights->accountOwner(), state.searchText(), sortKey);
}

void MyAgencyBloc::publishReloaded()
{
    MyAgencyState next = state();
    next.status = MyAgencyStatus::normal;
    next.agents = reload(next, next.sortKey);
    // Clearing the selection makes a second toggle or deletion end in actionableAgentId until
    // another row is tapped.
    next.selectedAgent.reset();
    publish(std::move(next));
}

std::optional<QString> MyAgencyBloc::actionableAgentId() const
{
    const MyAgencyState &now = state();
    if (!now.mayManage() || !now.selectedAgent)
        return std::nullopt;
    const QString id = now.selectedAgent->serverId.value_or(QString());
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

QCoro::Task<> MyAgencyBloc::onLoad(MyAgencyLoadRequested)
{
    MyAgencyState next = state();
    next.status = MyAgencyStatus::normal;
    next.rights = m_agency.local().accessRights();
    next.searchController = std::make_shared<TextController>();
    // Rights and controller must already be in next, since reload reads both from the state it is
    // given.
    next.agents = reload(next, next.sortKey);
    if (next.mayManage()) {
        // The notice is queued as an event of its own, so the refresh takes the same handler route
        // as the page's requests.
        subscribePageEvent(m_events, u"account_notify"_s, [this](const QVariant &) { add(AgencyRefreshRequested{}); });
    }
    publish(std::move(next));
    co_return;
}

QCoro::Task<> MyAgencyBloc::onNewAgent(NewAgentRequested)
{
    if (!state().mayManage())
        co_return;
    MyAgencyState next = state();
    next.status = MyAgencyStatus::newAgent;
    publish(std::move(next));
}

QCoro::Task<> MyAgencyBloc::onRowTapped(AgentRowTapped event)
{
    if (!state().mayManage())
        co_return;
    MyAgencyState next = state();
    next.status = MyAgencyStatus::contextMenu;
    next.selectedAgent = std::move(event.agent);
    publish(std::move(next));
}

QCoro::Task<> MyAgencyBloc::onStatusToggled(AgentStatusToggled)
{
    const auto agentId = actionableAgentId();
    if (!agentId)
        co_return;
    const qint64 status = toggledStatus(state().selectedAgent);
    // The bloc may be destroyed or closed while the call is awaited. self is tested first, because
    // isClosed() already needs a living object.
    QPointer self(this);
    const bool changed = co_await m_agency.changeAgentStatus(*agentId, status);
    if (!self || isClosed() || !changed)
        co_return;
    publishReloaded();
}

QCoro::Task<> MyAgencyBloc::onDeleteRequested(AgentDeleteRequested)
{
    const auto agentId = actionableAgentId();
    if (!agentId)
        co_return;
    QPointer self(this);
    const bool removed = co_await m_agency.removeAgent(*agentId);
    // An answer of false leaves both the list and the selected member as they were.
    if (!self || isClosed() || !removed)
        co_return;
    publishReloaded();
}

QCoro::Task<> MyAgencyBloc::onSaved(AgentSaved)
{
    publishReloaded();
    co_return;
}

QCoro::Task<> MyAgencyBloc::onBinderAccess(AgentBinderAccessChanged event)
{
    const auto agentId = actionableAgentId();
    if (!agentId)
        co_return;
    QPointer self(this);
    const bool done = co_await m_agency.setBinderAccess(event.added, *agentId, event.removed);
    // Success publishes nothing here, so the selected member stays chosen; only a failure leads to
    // a fresh read.
    if (!self || isClosed() || done)
        co_return;
    // The ticks may have been read from lists the server no longer has: show them afresh.
    publishReloaded();
}

QCoro::Task<> MyAgencyBloc::onWardrobeAccess(AgentWardrobeAccessChanged event)
{
    const auto agentId = actionableAgentId();
    if (!agentId)
        co_return;
    QPointer self(this);
    const bool done = co_await m_agency.setWardrobeAccess(event.added, *agentId, event.removed);
    if (!self || isClosed() || done)
        co_return;
    publishReloaded();
}

QCoro::Task<> MyAgencyBloc::onSearch(AgentSearchChanged event)
{
    MyAgencyState next = state();
    // A status that opens something once is not carried into a state that only changes the list.
    next.status = MyAgencyStatus::normal;
    // The text is set before reload, which searches by it. The controller is shared by all copies
    // of the state, so earlier ones see the new text too.
    if (next.searchController)
        next.searchController->setText(event.text);
    next.agents = reload(next, next.sortKey);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> MyAgencyBloc::onSort(AgentSortChanged event)
{
    MyAgencyState next = state();
    next.status = MyAgencyStatus::normal;
    next.sortKey = event.sortKey;
    next.agents = reload(next, event.sortKey);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> MyAgencyBloc::onRefresh(AgencyRefreshRequested)
{
    MyAgencyState next = state();
    next.status = MyAgencyStatus::normal;
    // Rights are read anew as well: if they were lost, reload empties the list and the page can
    // show its refusal. The selected member is kept, so a menu open at that moment still has its
    // target.
    next.rights = m_agency.local().accessRights();
    next.agents = reload(next, next.sortKey);
    publish(std::move(next));
    co_return;
}

} // namespace dv
