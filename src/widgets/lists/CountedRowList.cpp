#include "widgets/lists/CountedRowList.h"

#include "common/clock/KitTimer.h"
#include "widgets/lists/CountedRow.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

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
    for (CountedRow *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_toCount.clear();
}

void CountedRowList::addRow(CountedRow *row, qint64 localId, std::function<void()> runCount)
{
    m_column->insertWidget(m_column->count() - 1, row);
    m_rows.append(row);
    connect(row, &CountedRow::counted, this, [this, localId](qint64 count) { Q_EMIT counted(count, localId); });
    connect(row, &CountedRow::actionsRevealed, this, [this, row] { onRowActionsShown(row); });
    if (row->needsCount())
        m_toCount.emplace_back(row, std::move(runCount));
}

void CountedRowList::onRowActionsShown(CountedRow *row)
{
    if (row == m_remembered)
        return;
    if (m_remembered)
        m_remembered->toggleActions(false);
    m_remembered = row;
}

void CountedRowList::countInTurns()
{
    if (m_countScheduled || m_toCount.empty())
        return;
    m_countScheduled = true;
    KitTimer::singleShot(0, this, [this] {
        m_countScheduled = false;
        while (!m_toCount.empty()) {
            auto [row, runCount] = std::move(m_toCount.front());
            m_toCount.pop_front();
            if (row) {
                runCount();
                break;
            }
        }
        countInTurns();
    });
}

} // namespace dv
