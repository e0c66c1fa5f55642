#pragma once

#include "agency/AgencyRepository.h"
#include "agency/AgentFormArgs.h"
#include "common/routing/PendingRouteResult.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "store/AgentAccess.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

// One binder or wardrobe of the form's lists. The full and the shown list hold the same
// entries, so a tick made while a search hides others shows in both.
struct AccessEntry {
    QString label;
    QString serverId;
    bool selected = false;
};
using AccessEntryRef = std::shared_ptr<AccessEntry>;

struct AgentFormState {
    StateIdentity identity;
    AgentStatus status = AgentStatus::open;
    // A manager or a vice-manager is signed in; nobody else may add or edit members.
    bool allowed = false;
    bool editing = false;
    AgentType type = AgentType::agent;
    qint64 access = 0;
    QString image;
    QString fullName;
    QString mobile;
    QString agentId;
    // The pager's page, 0 to 2.
    int page = 0;
    std::vector<AccessEntryRef> binders;
    std::vector<AccessEntryRef> wardrobes;
    std::vector<AccessEntryRef> shownBinders;
    std::vector<AccessEntryRef> shownWardrobes;
    bool allBindersSelected = false;
    bool allWardrobesSelected = false;

    bool operator==(const AgentFormState &other) const { return identity == other.identity; }
};

struct LoadAgentAccess { QString query; };
struct AgentTypeChanged { AgentType type = AgentType::agent; };
struct AgentAccessToggled { AgentAccess access = AgentAccess::add; bool on = false; };
struct AgentFormPageChanged { int page = 0; };
struct AgentAccessSearchChanged { QString text; };
struct AgentAccessSelectAll { bool value = false; };
struct AgentFormSubmitted {};

// The agency user form: adds a user found by mobile to the agency with its type, rights,
// binders and wardrobes, or edits a member's type and rights. The saved member goes to
// the callback the page took from the result slot when it opened, then the form closes.
class AgencyUserFormBloc : public Bloc<AgentFormState> {
    Q_OBJECT
public:
    using Toast = std::function<void(const QString &text, bool isError)>;
    static constexpr QStringView kErrorText = u"خطایی رخ داده است (کد 102)";
    // The rights a switch offers, in the form's order (every right but unknown).
    static const std::vector<AgentAccess> &switchRights();

    AgencyUserFormBloc(AgencyRepository agency, std::optional<PendingRouteResult> resultCallback, Toast toast = {},
                       QObject *parent = nullptr);

    // The rights with one switch set or cleared: the bits of the right, and only those, change.
    static qint64 toggledAccess(qint64 access, AgentAccess right, bool on);

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onLoad(LoadAgentAccess event);
    QCoro::Task<> onTypeChanged(AgentTypeChanged event);
    QCoro::Task<> onAccessToggled(AgentAccessToggled event);
    QCoro::Task<> onPageChanged(AgentFormPageChanged event);
    QCoro::Task<> onSearch(AgentAccessSearchChanged event);
    QCoro::Task<> onSelectAll(AgentAccessSelectAll event);
    QCoro::Task<> onSubmit(AgentFormSubmitted event);

    AgencyRepository m_agency;
    std::optional<PendingRouteResult> m_resultCallback;
    Toast m_toast;
    bool m_submitting = false;
};

} // namespace dv
