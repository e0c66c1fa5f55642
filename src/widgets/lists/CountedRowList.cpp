/*
 * Keeps a scrolling column of rows and fills in their missing counts from the event loop, a piece
 * at a time. addRow queues the rows that need a count, and countInTurns schedules a zero-delay
 * turn that does one piece and schedules the next until the queue is empty. With a source set, a
 * turn advances one shared count for a batch at the front of the queue; otherwise it runs one
 * row's own function.
 */
#include "widgets/lists/CountedRowList.h"

#include "common/clock/KitTimer.h"
#include "widgets/lists/CountedRow.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <iterator>
#include <utility>

namespace dv {

CountedRowList::CountedRowList(QScrollArea *scroll, QWidget *parent) : QWidget(parent), m_scroll(scroll)
{
    m_scroll->setParent(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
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

void CountedRowList::clearRows()
{
    // Deleting a row also takes it out of the layout, and m_remembered, a QPointer, turns null if
    // it pointed to it.
    for (CountedRow *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_toCount.clear();
    // The unfinished batch belongs to the old queue and goes with it. A turn already scheduled
    // still runs, on whatever the queue holds by then.
    m_counting.reset();
    m_countingRows = 0;
}

void CountedRowList::addRow(CountedRow *row, qint64 localId, std::function<void()> runCount)
{
    // The last item is the constructor's stretch, so inserting before it keeps the rows at the top
    // in the order they were added.
    m_column->insertWidget(m_column->count() - 1, row);
    m_rows.append(row);
    connect(row, &CountedRow::counted, this, [this, localId](qint64 count) { Q_EMIT counted(count, localId); });
    connect(row, &CountedRow::actionsRevealed, this, [this, row] { onRowActionsShown(row); });
    if (row->needsCount())
        m_toCount.push_back({row, localId, std::move(runCount)});
}

void CountedRowList::onRowActionsShown(CountedRow *row)
{
    if (row == m_remembered)
        return;
    // The explicit false keeps a row that was closed by hand closed, where a plain toggle would
    // open it again.
    if (m_remembered)
        m_remembered->toggleActions(false);
    m_remembered = row;
}

void CountedRowList::countInTurns()
{
    // While a turn is pending a further call adds no second timer.
    if (m_countScheduled || m_toCount.empty())
        return;
    m_countScheduled = true;
    KitTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a count which itself calls countInTurns can schedule
        // the next turn; the call at the end then finds it set.
        m_countScheduled = false;
        if (m_source)
            countSliceOfAll();
        else
            countOne();
        countInTurns();
    });
}

void CountedRowList::countOne()
{
    // Rows deleted while they waited are skipped within the same turn; the first living one ends
    // it.
    while (!m_toCount.empty()) {
        Waiting waiting = std::move(m_toCount.front());
        m_toCount.pop_front();
        if (waiting.row) {
            if (waiting.runCount)
                waiting.runCount();
            return;
        }
    }
}

void CountedRowList::countSliceOfAll()
{
    if (!m_counting) {
        std::vector<qint64> localIds;
        for (const Waiting &waiting : m_toCount) {
            if (waiting.row)
                localIds.push_back(waiting.localId);
        }
        // Deleted rows are counted here too, because this number later cuts the front off the
        // queue: 5 entries with 1 row gone give 4 ids but 5 here. addRow appends at the back, so
        // the batch stays in front.
        m_countingRows = m_toCount.size();
        m_counting = m_source(localIds);
    }
    // When the source returned null there is nothing to wait for, and the rows below get 0.
    if (m_counting && m_counting->countSlice())
        return;
    // The rows the counts were asked for leave the queue before they report, so that
    // whatever their reports start meets a queue of the others only; a row added since
    // waits for counts of its own, and a row gone meanwhile is skipped.
    const std::unique_ptr<Counts> counts = std::move(m_counting);
    const auto asked = m_toCount.begin() + std::ptrdiff_t(std::exchange(m_countingRows, 0));
    const std::vector<Waiting> counted(std::make_move_iterator(m_toCount.begin()), std::make_move_iterator(asked));
    m_toCount.erase(m_toCount.begin(), asked);
    for (const Waiting &waiting : counted) {
        // Checked just before each use, since a handler of an earlier row's report may have
        // deleted this one.
        if (waiting.row)
            waiting.row->countFiles([&] { return counts ? counts->count(waiting.localId) : 0; });
    }
}

} // namespace dv
