#include "filter/MatchFilterPage.h"

#include "common/controls/Buttons.h"
#include "common/controls/ScrollStyle.h"
#include "common/frames/PageFrame.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/TabActions.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "filter/MatchRows.h"
#include "shell/DesktopTaskbar.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

MatchFilterPage::MatchFilterPage(ApiSession &api, LocalStore &hub, const QString &query, QWidget *parent)
    : QWidget(parent), m_opener(takePendingRouteResult())
{
    setLayoutDirection(Qt::RightToLeft);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(10);
    m_scroll = new QScrollArea(content);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleKitScrollBars(m_scroll);
    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_rows->addStretch(1);
    m_scroll->setWidget(list);
    followTheme(m_scroll, [this] {
        QPalette palette = m_scroll->viewport()->palette();
        palette.setColor(QPalette::Window, AppPalette::background());
        m_scroll->viewport()->setPalette(palette);
        m_scroll->widget()->setPalette(palette);
    });
    column->addWidget(m_scroll, 1);

    m_bar = new QWidget(content);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(15);
    m_cancel = new AppButton({.height = 50, .background = QColor(0xF4, 0x43, 0x36), .label = u"لغو فیلترها"_s,
                              .labelSize = 18},
                             m_bar);
    m_save = new AppButton({.height = 50, .background = QColor(0x21, 0x96, 0xF3), .label = u"ذخیره فیلترها"_s,
                            .labelSize = 18},
                           m_bar);
    bar->addWidget(m_cancel, 1);
    bar->addWidget(m_save, 1);
    connect(m_cancel, &TapArea::tapped, this, &MatchFilterPage::cancel);
    connect(m_save, &TapArea::tapped, this, &MatchFilterPage::save);
    column->addWidget(m_bar);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"filter"_s);
    frame.body = content;
    m_frame = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    fillBackground(this, PaletteSlot::background);

    m_bloc = new MatchingBloc(api, hub, this);
    connect(m_bloc, &BlocBase::changed, this, &MatchFilterPage::rebuild);
    m_bloc->add(MatchFilterLoadRequested{query});
}

int MatchFilterPage::sideMargin() const { return std::max(0, (width() - kColumnWidth) / 2); }

void MatchFilterPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeMargins();
    // The page draws itself again for a new width, as it does for a new state.
    if (m_drawnWidth >= 0 && width() != m_drawnWidth)
        rebuild();
}

void MatchFilterPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeMargins();
}

void MatchFilterPage::placeMargins()
{
    // The desktop's taskbar lies over the bottom of the window: the buttons stay above it.
    int covered = 0;
    if (auto *taskbar = window()->findChild<DesktopTaskbar *>(); taskbar && taskbar->isVisible() && isVisible()) {
        const QRect bar(taskbar->mapTo(window(), QPoint(0, 0)), taskbar->size());
        const QRect mine(mapTo(window(), QPoint(0, 0)), size());
        covered = mine.intersected(bar).height();
    }
    layout()->setContentsMargins(0, 0, 0, covered);
    const int side = sideMargin();
    m_rows->setContentsMargins(side, 0, side, 0);
    m_bar->layout()->setContentsMargins(side, 0, side, 0);
}

void MatchFilterPage::rebuild()
{
    const MatchFilterState &state = m_bloc->state();
    m_drawnWidth = width();
    const int scrolled = m_scroll->verticalScrollBar()->value();
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_ranges.clear();
    m_sections.clear();
    if (!m_totalRentMade && state.status == MatchFilterStatus::normal) {
        m_totalRentMade = true;
        if (state.tradeCode() == 2 || state.tradeCode() == 6)
            m_totalRent = totalRentInput();
    }
    const MatchLayout layout = matchLayout(state, m_totalRent);
    const QPointer<MatchingBloc> holder(m_bloc);
    const auto insert = [this](QWidget *row) { m_rows->insertWidget(m_rows->count() - 1, row); };
    for (const MatchRowSpec &shape : layout.ranges) {
        auto *row = new MatchRangeRow(holder, shape, state.tradeCode());
        m_ranges.append(row);
        insert(row);
    }
    for (const MatchSectionSpec &shape : layout.sections) {
        auto *section = new MatchCriteriaSection(holder, shape);
        m_sections.append(section);
        insert(section);
    }
    placeMargins();
    m_rows->activate();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void MatchFilterPage::finish(const QVariant &result)
{
    if (m_closing)
        return;
    m_closing = true;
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

void MatchFilterPage::cancel() { finish(QVariant(false)); }

QWidget *buildMatchFilterPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new MatchFilterPage(session->apiSession(), session->store(), routeText(request.value), parent);
}

} // namespace dv
