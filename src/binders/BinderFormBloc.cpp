/*
 * Holds the state of the form for a new binder and sends the finished form to the server. The
 * event handlers edit a copy of the state through one helper and publish it, which is how a change
 * reaches the page. The criteria list is positional: index 0 is the trade, index 1 the property
 * type, and added filters start at index 2. Submitting is the one step that waits, and two flags
 * keep a second request from starting.
 */
#include "binders/BinderFormBloc.h"

#include "common/messages/AppToast.h"
#include "repositories/AccountRepository.h"
#include "services/wardrobes/ShelfService.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// isDefault marks the trade and property entries, whose rows get no remove button.
FilterCriterion defaultCriterion(const QString &key, const QString &title, std::optional<QString> value)
{
    FilterCriterion criterion = FilterCriterion::make(key, std::move(value));
    criterion.title = title;
    criterion.isDefault = true;
    return criterion;
}

// Text that is empty, not a number or too large for 64 bits gives 0: "12" becomes 12, "12a"
// becomes 0.
qint64 integerOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

BinderFormActions BinderFormActions::ofShell()
{
    BinderFormActions actions;
    actions.showError = [](const QString &text) { showToast(text, true); };
    return actions;
}

BinderFormBloc::BinderFormBloc(SessionManager &session, std::optional<PendingRouteResult> result,
                               BinderFormActions actions, QObject *parent)
    : Bloc(BinderFormState{}, u"dravonel_create"_s, parent)
    , m_session(session)
    , m_result(std::move(result))
    , m_actions(std::move(actions))
    , m_binders(session.apiSession(), session.store())
{
    on(&BinderFormBloc::onLoad);
    on(&BinderFormBloc::onOpenColors);
    on(&BinderFormBloc::onColor);
    on(&BinderFormBloc::onTrade);
    on(&BinderFormBloc::onProperty);
    on(&BinderFormBloc::onAdd);
    on(&BinderFormBloc::onRemove);
    on(&BinderFormBloc::onName);
    on(&BinderFormBloc::onSubmit);
}

void BinderFormBloc::publishWith(const std::function<void(BinderFormState &)> &change)
{
    BinderFormState next = state();
    change(next);
    publish(std::move(next));
}

QCoro::Task<> BinderFormBloc::onLoad(LoadBinderForm event)
{
    AccessRights rights = AccountRepository(m_session.apiSession(), m_session.store()).accessRights();
    publishWith([&](BinderFormState &next) {
        next.status = DravonelCreateStatus::colorSelect;
        next.criteria = {defaultCriterion(u"trade"_s, u"نوع معامله"_s, std::nullopt)};
        next.shelvesId = event.shelvesId;
        next.accessRights = std::move(rights);
    });
    co_return;
}

QCoro::Task<> BinderFormBloc::onOpenColors(OpenBinderColorGrid)
{
    publishWith([](BinderFormState &next) { next.status = DravonelCreateStatus::colorSelect; });
    co_return;
}

QCoro::Task<> BinderFormBloc::onColor(BinderColorSelected event)
{
    publishWith([&](BinderFormState &next) {
        next.status = DravonelCreateStatus::normal;
        next.color = event.color;
    });
    co_return;
}

QCoro::Task<> BinderFormBloc::onTrade(SelectBinderTradeType event)
{
    const QString code = QString::number(event.code);
    publishWith([&](BinderFormState &next) {
        next.status = DravonelCreateStatus::normal;
        // A new trade replaces the whole list, so the earlier property type and the added filters
        // go; the property types on offer depend on the trade.
        next.criteria = {defaultCriterion(u"trade"_s, event.title, code),
                         defaultCriterion(u"property"_s, u"نوع ملک"_s, code)};
        next.propertyChosen = false;
    });
    co_return;
}

QCoro::Task<> BinderFormBloc::onProperty(SelectBinderPropertyType event)
{
    if (state().criteria.empty())
        co_return;
    publishWith([&](BinderFormState &next) {
        next.status = DravonelCreateStatus::normal;
        // The new list is built with a copy of the trade entry before it replaces the old one, so
        // front() is read in time. Filters are dropped: [trade, property, a, b] becomes [trade,
        // new property].
        next.criteria = {next.criteria.front(),
                         defaultCriterion(u"property"_s, event.title, QString::number(event.code))};
        next.propertyChosen = true;
    });
}

QCoro::Task<> BinderFormBloc::onAdd(AddBinderCriterion event)
{
    const auto &criteria = state().criteria;
    // The search covers the trade and property entries too; a duplicate leaves list and status as
    // they are.
    if (std::find(criteria.begin(), criteria.end(), event.criterion) != criteria.end()) {
        m_actions.showError(kDuplicateText.toString());
        co_return;
    }
    publishWith([&](BinderFormState &next) {
        next.status = DravonelCreateStatus::normal;
        next.criteria.push_back(event.criterion);
        next.propertyChosen = true;
    });
}

QCoro::Task<> BinderFormBloc::onRemove(RemoveBinderCriterion event)
{
    publishWith([&](BinderFormState &next) {
        const auto found = std::find(next.criteria.begin(), next.criteria.end(), event.criterion);
        // Only the first equal entry goes; without a match the list is published unchanged.
        if (found != next.criteria.end())
            next.criteria.erase(found);
        next.status = DravonelCreateStatus::normal;
        next.propertyChosen = true;
    });
    co_return;
}

QCoro::Task<> BinderFormBloc::onName(ChangeBinderName event)
{
    publishWith([&](BinderFormState &next) {
        next.status = DravonelCreateStatus::normal;
        // An empty name counts as none, which lets the preview show trade, property and filters
        // again.
        next.name = event.name.isEmpty() ? std::nullopt : std::optional(event.name);
    });
    co_return;
}

QCoro::Task<> BinderFormBloc::onSubmit(SubmitBinderForm event)
{
    // A failed submit clears submitting, so the user can try again; a successful one blocks
    // further submits for good.
    if (state().submitting || state().submitted)
        co_return;
    const BinderFormState &now = state();
    NewBinder binder;
    binder.access = event.access;
    binder.color = now.color;
    for (std::size_t i = 2; i < now.criteria.size(); ++i)
        binder.filters.push_back(now.criteria[i]);
    binder.name = now.name.value_or(QString());
    binder.tradeType = now.criteria.empty() ? 0 : integerOf(now.criteria[0].value.value1.value_or(QString()));
    binder.propertyType = now.criteria.size() < 2 ? 0 : integerOf(now.criteria[1].value.value1.value_or(QString()));
    const auto shelf = ShelfService(m_session.apiSession(), m_session.store()).shelfById(integerOf(now.shelvesId));
    binder.shelfServerId = shelf ? shelf->serverId.value_or(QString()) : QString();

    // The form's values are all read before this point, as publishing changes the state that now
    // refers to. Setting the flag before the wait turns away a second tap.
    publishWith([](BinderFormState &next) { next.submitting = true; });
    // The page owns this object and can be closed during the wait, so self is checked before a
    // member is used again.
    QPointer self(this);
    std::optional<BinderViewModel> created;
    try {
        created = co_await m_binders.createBinder(std::move(binder));
    } catch (const std::exception &error) {
        // An answer without the binder's record: nothing was stored.
        qWarning("binder form: the server's answer was not read: %s", error.what());
        if (self && !isClosed())
            m_actions.showError(kErrorText.toString());
    }
    if (!self || isClosed())
        co_return;
    if (!created) {
        publishWith([](BinderFormState &next) { next.submitting = false; });
        co_return;
    }
    const bool delivered = m_result.has_value();
    if (delivered)
        (*m_result)(QVariant::fromValue(CreatedBinder{created}));
    // The opener's callback may itself close this screen, so the object is checked once more
    // before it publishes.
    if (!self || isClosed())
        co_return;
    publishWith([&](BinderFormState &next) {
        next.submitting = false;
        next.submitted = true;
        if (delivered)
            next.status = DravonelCreateStatus::close;
    });
}

} // namespace dv
