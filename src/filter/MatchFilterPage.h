#pragma once

#include "common/routing/PendingRouteResult.h"
#include "filter/FilterPageFrame.h"
#include "filter/MatchingBloc.h"

#include <optional>

namespace dv {

class MatchCriteriaSection;
class MatchRangeRow;
struct RouteRequest;

// The related-files filter (route "match_filter", the JSON text of a MatchFilterArgs under
// "query"): a range row per price or measure of the file, chip sections for its districts
// and features, and the two buttons that hand the enabled criteria back to the match list
// or cancel them. Leaving the page any other way hands back nothing.
class MatchFilterPage : public FilterPageFrame {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"فیلتر فایل های مرتبط";

    // Takes the result slot's callback as it is made, so that no later page hears it.
    MatchFilterPage(ApiSession &api, LocalStore &hub, const QString &query, QWidget *parent = nullptr);

    MatchingBloc &bloc() const { return *m_bloc; }
    QList<MatchRangeRow *> rangeRows() const { return m_ranges; }
    QList<MatchCriteriaSection *> sections() const { return m_sections; }
    AppButton *cancelButton() const { return firstButton(); }
    AppButton *saveButton() const { return secondButton(); }

    // "ذخیره فیلترها" and "لغو فیلترها".
    void save();
    void cancel();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void finish(const QVariant &result);

    std::optional<PendingRouteResult> m_opener;
    MatchingBloc *m_bloc = nullptr;
    QList<MatchRangeRow *> m_ranges;
    QList<MatchCriteriaSection *> m_sections;
    // The total rent row of rent trades: made once, whatever the number of redraws.
    std::optional<FormInput> m_totalRent;
    bool m_totalRentMade = false;
    int m_drawnWidth = -1;
    bool m_closing = false;
};

QWidget *buildMatchFilterPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
