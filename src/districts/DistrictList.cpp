#include "districts/DistrictList.h"

#include "common/clock/KitTimer.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/SmoothScrollList.h"

#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace dv {

namespace {

// The wheel of the districts page: a notch moves 80 × 3 pixels over 400 ms.
SmoothScrollSettings wheelSettings()
{
    return SmoothScrollSettings{3.0, 400, SmoothScrollSettings::cubic(0.35, 0.91, 0.33, 0.97), 80};
}

} // namespace

DistrictList::DistrictList(Tally tally, QWidget *parent) : QWidget(parent), m_tally(std::move(tally))
{
    m_scroll = new SmoothScrollList(wheelSettings(), this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    styleKitScrollBars(m_scroll);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_content);
    // Room at the end for the round add button that floats over the list.
    m_column->setContentsMargins(0, 5, 0, 80);
    m_column->setSpacing(6);
    m_column->addStretch();
    m_scroll->setWidget(m_content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

void DistrictList::build(const std::vector<District> &shown, const std::vector<District> &all)
{
    for (DistrictRow *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_toCount.clear();
    m_counting.reset();
    const auto everyDistrict = std::make_shared<const std::vector<District>>(all);
    int index = 0;
    for (const District &district : shown) {
        auto *row = new DistrictRow(district, index++, everyDistrict);
        m_column->insertWidget(m_column->count() - 1, row);
        m_rows.append(row);
        const qint64 localId = district.id;
        connect(row, &DistrictRow::counted, this, [this, localId](qint64 count) { Q_EMIT counted(count, localId); });
        connect(row, &DistrictRow::actionsRevealed, this, [this, row] { onRowActionsShown(row); });
        connect(row, &DistrictRow::editRequested, this, &DistrictList::editRequested);
        connect(row, &DistrictRow::deleteConfirmed, this, &DistrictList::deleteConfirmed);
        connect(row, &DistrictRow::mergeChosen, this, &DistrictList::mergeChosen);
        connect(row, &DistrictRow::opened, this, &DistrictList::opened);
        if (row->needsCount())
            m_toCount.emplace_back(row);
    }
    countNext();
}

void DistrictList::onRowActionsShown(DistrictRow *row)
{
    if (row == m_remembered)
        return;
    if (m_remembered)
        m_remembered->toggleActions(false);
    m_remembered = row;
}

void DistrictList::countNext()
{
    // A slice of the files per event-loop turn: a long list stays responsive while it
    // counts, and every row's count comes from the one read of the files.
    if (m_countScheduled || m_toCount.empty())
        return;
    m_countScheduled = true;
    KitTimer::singleShot(0, this, [this] {
        m_countScheduled = false;
        if (m_toCount.empty())
            return;
        if (!m_counting) {
            std::vector<District> districts;
            for (const QPointer<DistrictRow> &row : m_toCount) {
                if (row)
                    districts.push_back(row->district());
            }
            m_counting = m_tally ? m_tally(districts) : nullptr;
        }
        if (m_counting && m_counting->countSlice()) {
            countNext();
            return;
        }
        const std::unique_ptr<DistrictFileTally> counted = std::move(m_counting);
        const auto counter = [&counted](const District &district) { return counted ? counted->count(district) : 0; };
        // A row gone meanwhile is skipped; the rows of a build meanwhile count on their own.
        const std::deque<QPointer<DistrictRow>> rows = std::exchange(m_toCount, {});
        for (const QPointer<DistrictRow> &row : rows) {
            if (row)
                row->countFiles(counter);
        }
        countNext();
    });
}

} // namespace dv
