#pragma once

#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "repositories/FilterCriterion.h"
#include "services/files/FileViewModel.h"
#include "store/entities/District.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"

#include <QtCore/QString>
#include <boost/json/object.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;

// The arguments of the related-files filter (route "match_filter", JSON text under
// "query"): the match list's criteria in order and the local id of the matched file.
struct MatchFilterArgs {
    std::vector<FilterCriterion> filters;
    qint64 fileId = 0;

    // "filters" first, "file_id" second.
    boost::json::object toJson() const;
    // None unless the text is a JSON object with a list "filters" of criteria and an
    // integer "file_id".
    static std::optional<MatchFilterArgs> fromJsonText(const QString &text);
};

// What the related-files filter shows. The criteria are the one working list the editors
// change in place (shared by every copy of the state), so that an edit needs no new state.
struct MatchFilterState {
    StateIdentity identity;
    MatchFilterStatus status = MatchFilterStatus::open;
    std::optional<FileViewModel> file;
    std::vector<FormCard> cards;
    std::shared_ptr<std::vector<FilterCriterion>> criteria = std::make_shared<std::vector<FilterCriterion>>();
    std::vector<District> districts;

    // The file's trade with the request offset of 8 taken off; 0 without a file.
    qint64 tradeCode() const;

    friend bool operator==(const MatchFilterState &a, const MatchFilterState &b) { return a.identity == b.identity; }
};

// The events of MatchingBloc, in the order their handlers are registered.
struct MatchFilterLoadRequested {
    QString query;
};
struct MatchPriceRangeChanged {
    FormInput input;
    QString minimum;
    QString maximum;
};
struct MatchRangeToggled {
    FormInput input;
    bool enabled = false;
    QString minimum;
    QString maximum;
};
// A chip of the page: a district ("district_array", the server id as requestTitle), a
// count of a card's stepper ("np") or a card's toggle.
struct MatchCriterionToggled {
    FormToggle chip;
    bool selected = false;
};

// The key of a range row's criterion: the input's group, a point and its key.
QString matchRangeKey(const FormInput &input);

// Whether the criteria select the chip: a district chip by the first "district_array"
// criterion holding its district text, any chip by a criterion of its group and key.
bool matchChipSelected(const std::vector<FilterCriterion> &criteria, const FormToggle &chip);

// The state holder of the related-files filter. It reads the local store only.
class MatchingBloc : public Bloc<MatchFilterState> {
    Q_OBJECT
public:
    static constexpr QStringView kDistrictSeparator = u"#,#,#,#";

    MatchingBloc(ApiSession &api, LocalStore &hub, QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(MatchFilterLoadRequested event);
    QCoro::Task<> onRange(MatchPriceRangeChanged event);
    QCoro::Task<> onToggled(MatchRangeToggled event);
    QCoro::Task<> onChip(MatchCriterionToggled event);

    ApiSession &m_api;
    LocalStore &m_hub;
};

} // namespace dv
