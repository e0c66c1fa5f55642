#include "districts/DistrictsBloc.h"

#include "common/state/PageEventRegistry.h"
#include "common/state/RowFileCount.h"
#include "repositories/FilterCriterion.h"
#include "services/files/FileService.h"
#include "services/lists/RecordLists.h"

#include <QtCore/QPointer>


using namespace Qt::Literals::StringLiterals;

namespace dv {

std::optional<District> DistrictsState::editing() const
{
    return status == DistrictStatus::edit ? recordAt(shownDistricts, editIndex) : std::nullopt;
}

DistrictsBloc::DistrictsBloc(DistrictsServices services, QObject *parent)
    : Bloc(DistrictsState{}, u"district_page"_s, parent)
    , m_services(std::move(services.withDefaultToast()))
    , m_districts(m_services.api, m_services.hub, m_services.tokens)
{
    on(&DistrictsBloc::onLoad);
    on(&DistrictsBloc::onSearch);
    on(&DistrictsBloc::onFileCount);
    on(&DistrictsBloc::onSave);
    on(&DistrictsBloc::onAction);
    on(&DistrictsBloc::onDelete);
    on(&DistrictsBloc::onMerge);
    on(&DistrictsBloc::onReload);
    on(&DistrictsBloc::onChanged);
}

std::vector<District> DistrictsBloc::matching(const std::vector<District> &districts, const QString &text)
{
    return recordsMatching(districts, text);
}

void DistrictsBloc::handlerFailed(const std::exception_ptr &error)
{
    // A store that fails under a handler leaves the lists as they were, with the usual message.
    BlocBase::handlerFailed(error);
    m_services.showError(kErrorText.toString());
}

bool DistrictsBloc::stillShown(int index, qint64 localId) const
{
    const auto &shown = state().shownDistricts;
    return index >= 0 && index < int(shown.size()) && shown[std::size_t(index)].id == localId;
}

QCoro::Task<> DistrictsBloc::onLoad(LoadDistrictsEvent)
{
    if (!m_subscribed) {
        m_subscribed = true;
        QPointer self(this);
        // The realtime layer has stored the change before it publishes.
        subscribePageEvent(m_services.bus, u"district_notify"_s, [self](const QVariant &value) {
            if (!self)
                return;
            const QVariantMap payload = value.toMap();
            if (payload.value(u"type"_s).toString() == u"merge")
                self->add(ReloadDistrictsEvent{});
            else
                self->add(DistrictChangedEvent{payload});
        });
    }
    DistrictsState next = state();
    next.status = DistrictStatus::normal;
    next.allDistricts = m_districts.allDistricts();
    next.shownDistricts = next.allDistricts;
    next.searchController = std::make_shared<TextController>();
    next.editIndex = -1;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> DistrictsBloc::onSearch(SearchDistrictsEvent event)
{
    DistrictsState next = state();
    next.shownDistricts = matching(next.allDistricts, event.text);
    next.status = DistrictStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> DistrictsBloc::onFileCount(DistrictFileCountEvent event)
{
    amendQuietly([&](DistrictsState &now) {
        updateRowFileCount(now.allDistricts, now.shownDistricts, event.count, event.localId);
    });
    co_return;
}

QCoro::Task<> DistrictsBloc::onSave(SaveDistrictEvent event)
{
    // Also refuses a rename that keeps the title.
    if (m_districts.findByTitle(event.title)) {
        m_services.showError(kDuplicateText.toString());
        co_return;
    }
    std::optional<QString> serverId;
    if (event.index) {
        if (!stillShown(*event.index, event.localId))
            co_return;
        serverId = state().shownDistricts[std::size_t(*event.index)].serverId.value_or(QString());
    }
    QPointer self(this);
    // Named: g++ 12 destroys the temporaries of an awaited expression twice.
    QCoro::Task<std::optional<District>> saving = m_districts.saveDistrict(event.title, serverId);
    const std::optional<District> saved = co_await saving;
    if (!self || isClosed() || !saved)
        co_return;
    DistrictsState next = state();
    applySavedRecord(next.allDistricts, next.shownDistricts, *saved, !event.index,
                     [&](const District &district) { return district.id == event.localId; });
    next.status = DistrictStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
}

QCoro::Task<> DistrictsBloc::onAction(DistrictActionEvent event)
{
    if (!stillShown(event.index, event.localId))
        co_return;
    DistrictsState next = state();
    next.status = DistrictStatus::edit;
    next.editIndex = event.index;
    publish(std::move(next));
}

QCoro::Task<> DistrictsBloc::onDelete(DeleteDistrictEvent event)
{
    if (!stillShown(event.index, event.localId))
        co_return;
    const District district = state().shownDistricts[std::size_t(event.index)];
    LocalStore &hub = m_services.hub;
    ApiSession &api = m_services.api;
    // Live files only: a district whose files all lie in the bin may go.
    const std::vector<FilterCriterion> criteria{
        FilterCriterion::make(u"district_id"_s, QString::number(district.id))};
    if (FileService(api, hub, {}).countFilesMatching(criteria, std::nullopt, std::nullopt) > 0) {
        m_services.showError(kHasFilesText.toString());
        co_return;
    }
    QPointer self(this);
    QCoro::Task<bool> removing = m_districts.deleteDistrict(district.serverId.value_or(QString()));
    const bool removed = co_await removing;
    if (!self || isClosed() || !removed)
        co_return;
    DistrictsState next = state();
    eraseRecord(next.allDistricts, next.shownDistricts, [&](const District &d) { return d.id == district.id; });
    next.status = DistrictStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
}

QCoro::Task<> DistrictsBloc::onMerge(MergeDistrictsEvent event)
{
    QPointer self(this);
    QCoro::Task<bool> merging = m_districts.mergeDistricts(event.sourceId, event.targetId);
    const bool merged = co_await merging;
    if (self && !isClosed() && merged)
        add(ReloadDistrictsEvent{});
}

QCoro::Task<> DistrictsBloc::onReload(ReloadDistrictsEvent)
{
    DistrictsState next = state();
    next.allDistricts = m_districts.allDistricts();
    next.shownDistricts = matching(next.allDistricts, next.searchText());
    next.status = DistrictStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> DistrictsBloc::onChanged(DistrictChangedEvent event)
{
    const PushedRecordChange change = PushedRecordChange::of(event.payload);
    const std::optional<District> stored = m_districts.findDistrict(change.serverId);
    DistrictsState next = state();
    // The search's own rule, so that the same text always shows the same rows.
    const QString needle = recordSearchNeedle(next.searchText());
    const bool changed = applyPushedRecord(next.allDistricts, next.shownDistricts, change, stored, [&](const District &d) {
        return needle.isEmpty() || recordTitleHolds(d, needle);
    });
    if (!changed)
        co_return;
    next.status = DistrictStatus::normal;
    next.editIndex = -1;
    publish(std::move(next));
}

} // namespace dv
