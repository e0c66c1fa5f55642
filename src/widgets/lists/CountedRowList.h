#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <deque>
#include <functional>
#include <utility>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class CountedRow;

// The scrolling column of a list page's rows: new rows at every build, the rows that need
// a count counted one per event-loop turn (never while painting, so that a long list stays
// responsive), and the actions of one row at a time. The scroll area is the page's own,
// with its wheel and its bars.
class CountedRowList : public QWidget {
    Q_OBJECT
public:
    // Rows still waiting for their turn to count.
    std::size_t pendingCounts() const { return m_toCount.size(); }

Q_SIGNALS:
    // A row counted the files of the record with that local id.
    void counted(qint64 count, qint64 localId);

protected:
    CountedRowList(QScrollArea *scroll, QWidget *parent);

    QScrollArea *scrollArea() const { return m_scroll; }
    template <class Row>
    QList<Row *> rowsAs() const
    {
        QList<Row *> out;
        for (CountedRow *row : m_rows)
            out.append(static_cast<Row *>(row));
        return out;
    }
    CountedRow *remembered() const { return m_remembered; }

    // Deletes every row and forgets the counts still to come.
    void clearRows();
    // Puts the row at the end; when it needs a count, runCount runs in its turn.
    void addRow(CountedRow *row, qint64 localId, std::function<void()> runCount);
    // Starts the turns of the counts added since the last build.
    void countInTurns();

private:
    void onRowActionsShown(CountedRow *row);

    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QList<CountedRow *> m_rows;
    QPointer<CountedRow> m_remembered;
    std::deque<std::pair<QPointer<CountedRow>, std::function<void()>>> m_toCount;
    bool m_countScheduled = false;
};

} // namespace dv
