#pragma once

#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "widgets/form/FilterLabelSelector.h"
#include "repositories/FilterCriterion.h"
#include "repositories/SearchRepository.h"
#include "store/entities/District.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Hashtag.h"

#include <QtCore/QStringView>

#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;

// What the filter page shows: the chosen trade and property type with their row texts,
// the working criteria, the form cards of the pair, the districts, hashtags and label.
struct FilterState {
    StateIdentity identity;
    FilterStatus status = FilterStatus::open;
    // -1 after a reset; the property type is -1 or -2 while none is chosen.
    std::optional<qint64> tradeType;
    std::optional<qint64> propertyType;
    std::optional<QString> tradeTitle;
    std::optional<QString> propertyTitle;
    std::vector<FilterCriterion> criteria;
    // As the arguments gave them: whether a field or chip is locked is asked of these.
    std::vector<FilterCriterion> loadedCriteria;
    std::vector<FormCard> formCards;
    bool canChangeTrade = true;
    // 1 to 6, or -1 for none.
    std::optional<qint64> label;
    std::vector<District> allDistricts;
    std::vector<District> selectedDistricts;
    std::vector<Hashtag> hashtags;
    bool returnResults = false;

    friend bool operator==(const FilterState &a, const FilterState &b) { return a.identity == b.identity; }
};

// The events of FilterBloc, in the order their handlers are registered.
struct FilterLoadEvent {
    QString query;  // the route's "query" text, "" when absent
};
struct TradePickerRequested {};
struct TradeSelected {
    qint64 code = 0;
    QString title;
};
struct PropertyPickerRequested {};
struct PropertyTypeSelected {
    qint64 code = 0;
    QString title;
};
struct RangeValueChanged {
    QString text;
    bool isLower = true;
    FormInput input;
};
struct ToggleCriterionChanged {
    bool add = true;
    FormToggle toggle;
};
struct CriteriaReplaced {
    std::vector<FilterCriterion> criteria;
};
struct LabelSelected {
    qint64 label = -1;
};
// The chosen districts; a district made in the picker also comes with the grown list of
// all districts, so that it stays offered.
struct DistrictsSelected {
    std::vector<District> districts;
    std::optional<std::vector<District>> allDistricts;
};
struct FiltersReset {};

// The state holder of route "filter". Every handler reads the local store only; the
// count of the files a saved filter finds is countMatchingFiles.
class FilterBloc : public Bloc<FilterState>, public FilterLabelReceiver {
    Q_OBJECT
public:
    static constexpr QStringView kChooseTradeText = u"نوع معامله رو انتخاب کنید";

    FilterBloc(ApiSession &api, LocalStore &hub, QObject *parent = nullptr);

    // The files the criteria select among those the signed-in user may see: every stored
    // file of that trade and property type for a manager; else each file once that lies
    // in a visible binder of that trade and property type and that the criteria and the
    // binder's own filters select. It yields after each binder.
    QCoro::Task<quint64> countMatchingFiles(std::vector<FilterCriterion> criteria, std::optional<qint64> propertyType,
                                            std::optional<qint64> tradeType);

    const SearchRepository &search() const { return m_search; }

    void filterLabelSelected(FilterLabelSelected event) override { add(LabelSelected{event.label}); }

private:
    QCoro::Task<> onLoad(FilterLoadEvent event);
    QCoro::Task<> onTradePicker(TradePickerRequested event);
    QCoro::Task<> onTrade(TradeSelected event);
    QCoro::Task<> onPropertyPicker(PropertyPickerRequested event);
    QCoro::Task<> onProperty(PropertyTypeSelected event);
    QCoro::Task<> onRange(RangeValueChanged event);
    QCoro::Task<> onToggle(ToggleCriterionChanged event);
    QCoro::Task<> onReplaced(CriteriaReplaced event);
    QCoro::Task<> onLabel(LabelSelected event);
    QCoro::Task<> onDistricts(DistrictsSelected event);
    QCoro::Task<> onReset(FiltersReset event);

    void publishWith(FilterStatus status, const std::function<void(FilterState &)> &change);

    ApiSession &m_api;
    LocalStore &m_hub;
    SearchRepository m_search;
};

// The count of FilterBloc::countMatchingFiles, over the session's store.
QCoro::Task<quint64> countMatchingFiles(ApiSession &api, LocalStore &hub, std::vector<FilterCriterion> criteria,
                                        std::optional<qint64> propertyType, std::optional<qint64> tradeType);

} // namespace dv
