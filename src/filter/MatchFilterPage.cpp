/*
 * Builds the screen's rows from a bloc's state and hands one result to the opener. The constructor
 * listens to the bloc and then sends it the query; each published state, and each new width after
 * the first draw, clears the rows and lays them out again from matchLayout. Edits go from the rows
 * into the criteria list the bloc's state points to, so a rebuild picks them up and save reads
 * them there. Both buttons end in finish, which acts only once.
 */
#include "filter/MatchFilterPage.h"

#include "common/routing/DependencyScope.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/TabActions.h"
#include "filter/MatchRows.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

MatchFilterPage::MatchFilterPage(ApiSession &api, LocalStore &hub, const QString &query, QWidget *parent)
    : FilterPageFrame({.title = kTitle.toString(),
                       .bodyMargins = QMargins(0, 10, 0, 10),
                       .bodySpacing = 10,
                       .barSpacing = 15,
                       .firstButton = {.height = 50, .background = QColor(0xF4, 0x43, 0x36), .label = u"لغو فیلترها"_s,
                                       .labelSize = 18},
                       .secondButton = {.height = 50, .background = QColor(0x21, 0x96, 0xF3),
                                        .label = u"ذخیره فیلترها"_s, .labelSize = 18}},
                      parent)
    , m_opener(takePendingRouteResult())
{
    connect(cancelButton(), &TapArea::tapped, this, &MatchFilterPage::cancel);
    connect(saveButton(), &TapArea::tapped, this, &MatchFilterPage::save);
    m_bloc = new MatchingBloc(api, hub, this);
    // Connected before the load request is added, so that the state it publishes cannot be missed.
    connect(m_bloc, &BlocBase::changed, this, &MatchFilterPage::rebuild);
    m_bloc->add(MatchFilterLoadRequested{query});
}

void MatchFilterPage::resizeEvent(QResizeEvent *event)
{
    FilterPageFrame::resizeEvent(event);
    // The page draws itself again for a new width, as it does for a new state.
    if (m_drawnWidth >= 0 && width() != m_drawnWidth)
        rebuild();
}

void MatchFilterPage::rebuild()
{
    const MatchFilterState &state = m_bloc->state();
    m_drawnWidth = width();
    const int scrolledTo = scrolled();
    clearRows();
    m_ranges.clear();
    m_sections.clear();
    // Waits for the loaded state, as the trade code is 0 until a file is there. The code has 8
    // taken off above 8, so a file of trade 10 gets the total rent row like one of trade 2.
    if (!m_totalRentMade && state.status == MatchFilterStatus::normal) {
        m_totalRentMade = true;
        if (state.tradeCode() == 2 || state.tradeCode() == 6)
            m_totalRent = totalRentInput();
    }
    const MatchLayout layout = matchLayout(state, m_totalRent);
    const QPointer<MatchingBloc> holder(m_bloc);
    for (const MatchRowSpec &shape : layout.ranges) {
        auto *row = new MatchRangeRow(holder, shape, state.tradeCode());
        m_ranges.append(row);
        addRow(row);
    }
    for (const MatchSectionSpec &shape : layout.sections) {
        auto *section = new MatchCriteriaSection(holder, shape);
        m_sections.append(section);
        addRow(section);
    }
    finishRows(scrolledTo);
}

void MatchFilterPage::finish(const QVariant &result)
{
    if (m_closing)
        return;
    m_closing = true;
    // The slot is emptied before the callback runs, so the callback cannot be reached through it a
    // second time.
    if (m_opener && *m_opener)
        std::exchange(m_opener, std::nullopt).value()(result);
    closeScreen(this);
}

void MatchFilterPage::save()
{
    std::vector<FilterCriterion> enabled;
    for (const FilterCriterion &criterion : *m_bloc->state().criteria) {
        if (criterion.enabled)
            enabled.push_back(criterion);
    }
    finish(QVariant(jsonText(FilterCriterion::listToJson(enabled))));
}

// The bool false tells a cancel from a save, which hands back a text.
void MatchFilterPage::cancel() { finish(QVariant(false)); }

QWidget *buildMatchFilterPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new MatchFilterPage(session->apiSession(), session->store(), routeText(request.value), parent);
}

} // namespace dv
