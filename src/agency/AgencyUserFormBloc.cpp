/*
 * Holds the state of the agency user form and answers its events; the simple handlers copy the
 * state, change the copy and publish it. Loading comes first, as it fills the fields and the
 * entries that search, select-all and submit work on. Those entries are shared pointers, so every
 * copy of the state sees the same ticks. Submitting awaits the repository, hands the saved member
 * to the callback and then publishes the status that closes the page.
 */
#include "agency/AgencyUserFormBloc.h"

#include "services/wardrobes/BinderTexts.h"
#include "common/messages/AppToast.h"

#include <QtCore/QScopeGuard>

namespace dv {

namespace {

// Callers pass the full list, so a tick hidden by a search still counts. A ticked entry without a
// server id is skipped, as there is nothing to send for it.
QStringList selectedIds(const std::vector<AccessEntryRef> &entries)
{
    QStringList ids;
    for (const AccessEntryRef &entry : entries) {
        if (entry->selected && !entry->serverId.isEmpty())
            ids.append(entry->serverId);
    }
    return ids;
}

// Copies the pointers, not the entries. The match is case-sensitive, and an empty text matches
// every entry, so clearing the search brings the whole list back.
std::vector<AccessEntryRef> entriesMatching(const std::vector<AccessEntryRef> &entries, const QString &text)
{
    std::vector<AccessEntryRef> shown;
    for (const AccessEntryRef &entry : entries) {
        if (entry->label.contains(text))
            shown.push_back(entry);
    }
    return shown;
}

} // namespace

const std::vector<AgentAccess> &AgencyUserFormBloc::switchRights()
{
    static const std::vector<AgentAccess> rights{
        AgentAccess::add,           AgentAccess::edit,          AgentAccess::remove,
        AgentAccess::advancedSearch, AgentAccess::sensitiveInfo, AgentAccess::phoneBook,
        AgentAccess::loginWithDesktop, AgentAccess::loginWithAndroid, AgentAccess::loginWithIOS,
        AgentAccess::lockDevice,
    };
    return rights;
}

AgencyUserFormBloc::AgencyUserFormBloc(AgencyRepository agency, std::optional<PendingRouteResult> resultCallback,
                                       Toast toast, QObject *parent)
    : Bloc(AgentFormState{}, QStringLiteral("agent"), parent)
    , m_agency(std::move(agency))
    , m_resultCallback(std::move(resultCallback))
    , m_toast(toast ? std::move(toast) : Toast([](const QString &text, bool error) { showToast(text, error); }))
{
    on(&AgencyUserFormBloc::onLoad);
    on(&AgencyUserFormBloc::onTypeChanged);
    on(&AgencyUserFormBloc::onAccessToggled);
    on(&AgencyUserFormBloc::onPageChanged);
    on(&AgencyUserFormBloc::onSearch);
    on(&AgencyUserFormBloc::onSelectAll);
    on(&AgencyUserFormBloc::onSubmit);
}

qint64 AgencyUserFormBloc::toggledAccess(qint64 access, AgentAccess right, bool on)
{
    // With a mask of 4, rights of 3 become 7 when switched on and 7 becomes 3 when switched off;
    // repeating either changes nothing.
    const qint64 mask = bitValueOf(right);
    return on ? (access | mask) : (access & ~mask);
}

void AgencyUserFormBloc::handlerFailed(const std::exception_ptr &error)
{
    // The base sees the failure first; the toast with the fixed text comes on top of that.
    BlocBase::handlerFailed(error);
    m_toast(kErrorText.toString(), true);
}

QCoro::Task<> AgencyUserFormBloc::onLoad(LoadAgentAccess event)
{
    const AgentFormArgs args = AgentFormArgs::fromJsonText(event.query);
    AgentFormState next = state();
    next.status = AgentStatus::normal;
    next.allowed = m_agency.local().accessRights().isManager();
    next.editing = args.isEditing;
    next.type = args.type;
    next.access = args.access;
    next.image = args.image;
    next.fullName = args.fullName;
    next.mobile = args.mobile;
    next.agentId = args.agentId;
    next.page = 0;
    next.binders.clear();
    next.wardrobes.clear();
    // Without permission both lists stay empty, and submit checks the same flag again.
    if (next.allowed) {
        for (const Dravonel &binder : m_agency.local().accountBinders()) {
            next.binders.push_back(std::make_shared<AccessEntry>(
                AccessEntry{binderTitle(m_agency.hub(), binder), binder.serverId.value_or(QString()), false}));
        }
        for (const Shelves &shelf : m_agency.local().visibleShelves()) {
            next.wardrobes.push_back(std::make_shared<AccessEntry>(
                AccessEntry{shelf.title.value_or(QString()), shelf.serverId.value_or(QString()), false}));
        }
    }
    // Both views start out with the same entries; a search later replaces only the shown vectors.
    next.shownBinders = next.binders;
    next.shownWardrobes = next.wardrobes;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> AgencyUserFormBloc::onTypeChanged(AgentTypeChanged event)
{
    AgentFormState next = state();
    next.type = event.type;
    // Choosing a type drops switches set by hand: the rights start again from the type's defaults.
    next.access = defaultAccessOf(event.type);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> AgencyUserFormBloc::onAccessToggled(AgentAccessToggled event)
{
    AgentFormState next = state();
    // A vice-manager holds every right whatever the bits say: its switches stay as they are.
    if (next.type != AgentType::viceManager)
        next.access = toggledAccess(next.access, event.access, event.on);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> AgencyUserFormBloc::onPageChanged(AgentFormPageChanged event)
{
    AgentFormState next = state();
    // 0 is the rights page, 1 the binders, 2 the wardrobes; a request for 3 ends at 2.
    next.page = std::clamp(event.page, 0, 2);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> AgencyUserFormBloc::onSearch(AgentAccessSearchChanged event)
{
    AgentFormState next = state();
    // The event carries no page, so the current one decides which list is filtered; on page 0 the
    // text has no effect.
    if (next.page == 1)
        next.shownBinders = entriesMatching(next.binders, event.text);
    else if (next.page == 2)
        next.shownWardrobes = entriesMatching(next.wardrobes, event.text);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> AgencyUserFormBloc::onSelectAll(AgentAccessSelectAll event)
{
    AgentFormState next = state();
    if (next.page == 1) {
        // Runs over the full list, so entries hidden by a search are ticked or cleared as well.
        for (const AccessEntryRef &entry : next.binders)
            entry->selected = event.value;
        next.allBindersSelected = event.value;
    } else if (next.page == 2) {
        for (const AccessEntryRef &entry : next.wardrobes)
            entry->selected = event.value;
        next.allWardrobesSelected = event.value;
    }
    publish(std::move(next));
    co_return;
}

QCoro::Task<> AgencyUserFormBloc::onSubmit(AgentFormSubmitted)
{
    const AgentFormState now = state();
    // One save at a time: a second press while the first is under way would add twice.
    if (!now.allowed || m_submitting)
        co_return;
    m_submitting = true;
    QPointer self(this);
    // The guard runs on every way out, an exception included, so a failed save can be tried again.
    // It checks the pointer because the form may be gone once the await returns.
    const auto release = qScopeGuard([self] {
        if (self)
            self->m_submitting = false;
    });
    // Left as nullopt when editing; when adding, having no ticks gives empty lists instead.
    std::optional<QStringList> binderIds;
    std::optional<QStringList> wardrobeIds;
    if (!now.editing) {
        binderIds = selectedIds(now.binders);
        wardrobeIds = selectedIds(now.wardrobes);
    }
    const std::optional<User> saved = co_await m_agency.saveAgent(now.access, now.agentId, now.editing, wardrobeIds,
                                                                  formCodeOf(now.type), binderIds);
    // Without an answer the form stays open with its fields as they were.
    if (!self || isClosed() || !saved)
        co_return;
    if (!m_resultCallback) {
        publish(state());
        co_return;
    }
    // Moved to a local and cleared before the call, so it runs at most once and does not depend on
    // this object living through it.
    const PendingRouteResult callback = std::move(*m_resultCallback);
    m_resultCallback.reset();
    callback(QVariant::fromValue(SavedAgent{*saved}));
    // The callback is outside code that may close or destroy the form, so this is checked again
    // before the state is touched.
    if (!self || isClosed())
        co_return;
    // Read afresh, since other events may have changed the state during the await; the copy taken
    // at the start could be stale.
    AgentFormState next = state();
    next.status = AgentStatus::close;
    publish(std::move(next));
}

} // namespace dv
