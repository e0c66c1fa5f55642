#pragma once

#include "agency/AgencyRepository.h"
#include "common/controls/TextController.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "repositories/AccessRights.h"

#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class PageEventRegistry;

struct MyAgencyState {
    StateIdentity identity;
    MyAgencyStatus status = MyAgencyStatus::open;
    std::optional<AccessRights> rights;
    std::vector<User> agents;
    // The member whose menu was opened last.
    std::optional<User> selectedAgent;
    // -1 store order, 1 name ascending, 2 name descending, 3 type ascending, 4 type descending.
    int sortKey = -1;
    // The search field's text, made at load.
    std::shared_ptr<TextController> searchController;

    QString searchText() const { return searchController ? searchController->text() : QString(); }
    // The page may manage the agency: its manager or a vice-manager is signed in.
    bool mayManage() const { return rights && rights->isManager(); }
    // Every published state is new, so newAgent and contextMenu open their dialog each time.
    bool operator==(const MyAgencyState &other) const { return identity == other.identity; }
};

struct MyAgencyLoadRequested {};
struct NewAgentRequested {};
struct AgentRowTapped { User agent; };
struct AgentStatusToggled {};
struct AgentDeleteRequested {};
struct AgentSaved {};
struct AgentBinderAccessChanged { QStringList added; QStringList removed; };
struct AgentWardrobeAccessChanged { QStringList added; QStringList removed; };
struct AgentSearchChanged { QString text; };
struct AgentSortChanged { int sortKey = -1; };
struct AgencyRefreshRequested {};

// My agency: the members of the signed-in manager's agency, searched and sorted, and what
// the manager does to one of them. Changes go to the server first and, on its answer, to
// the store; the list is then read again with the search and the sort kept. The holder
// hears "account_notify" while it is open, so that changes made on other devices show.
class MyAgencyBloc : public Bloc<MyAgencyState> {
    Q_OBJECT
public:
    using Toast = std::function<void(const QString &text, bool isError)>;
    static constexpr QStringView kErrorText = u"خطایی رخ داده است (کد 102)";

    // toast: the application's toast when none is given.
    MyAgencyBloc(AgencyRepository agency, PageEventRegistry &events, Toast toast = {}, QObject *parent = nullptr);

    // A click on a header column: its descending key after its ascending one, none after
    // the descending one, else its ascending one.
    static int nextSortKey(int current, int ascending, int descending);
    // The status a toggle sends: 2 (inactive) for an active member, else 1.
    static qint64 toggledStatus(const std::optional<User> &agent);

    AgencyRepository &agency() { return m_agency; }

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onLoad(MyAgencyLoadRequested event);
    QCoro::Task<> onNewAgent(NewAgentRequested event);
    QCoro::Task<> onRowTapped(AgentRowTapped event);
    QCoro::Task<> onStatusToggled(AgentStatusToggled event);
    QCoro::Task<> onDeleteRequested(AgentDeleteRequested event);
    QCoro::Task<> onSaved(AgentSaved event);
    QCoro::Task<> onBinderAccess(AgentBinderAccessChanged event);
    QCoro::Task<> onWardrobeAccess(AgentWardrobeAccessChanged event);
    QCoro::Task<> onSearch(AgentSearchChanged event);
    QCoro::Task<> onSort(AgentSortChanged event);
    QCoro::Task<> onRefresh(AgencyRefreshRequested event);

    // The members as the state's search and sort find them.
    std::vector<User> reload(const MyAgencyState &state, int sortKey) const;
    // Reads the list again and publishes status normal, the members and no selected member.
    void publishReloaded();
    // The selected member's server id when the page may act on it; none otherwise, so
    // that no call goes out without a member.
    std::optional<QString> actionableAgentId() const;

    AgencyRepository m_agency;
    PageEventRegistry &m_events;
    Toast m_toast;
};

} // namespace dv
