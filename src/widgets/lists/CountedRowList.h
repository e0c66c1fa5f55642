#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class CountedRow;

// The scrolling column of a list page's rows: new rows at every build, the rows that need
// a count counted one per event-loop turn (never while painting, so that a long list stays
// responsive), and the actions of one row at a time. The scroll area is the page's own,
// with its wheel and its bars. A list whose rows are cheaper counted together gives a count
// source: the waiting rows are then counted at once, a slice per event-loop turn.
class CountedRowList : public QWidget {
    Q_OBJECT
public:
    // The counts of many rows, made a slice at a time.
    class Counts {
    public:
        virtual ~Counts() = default;
        // Counts the next slice; false once every count is known.
        virtual bool countSlice() = 0;
        // The count of one of the rows asked for, by its local id, once finished.
        virtual qint64 count(qint64 localId) const = 0;
    };
    // Starts the counts of the rows with these local ids; none counts them all 0.
    using CountSource = std::function<std::unique_ptr<Counts>(const std::vector<qint64> &localIds)>;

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

    // From then on the rows are counted together through the source, not by their runCount.
    void setCountSource(CountSource source) { m_source = std::move(source); }
    // Deletes every row and forgets the counts still to come.
    void clearRows();
    // Puts the row at the end; when it needs a count, runCount runs in its turn (or the
    // count source counts it).
    void addRow(CountedRow *row, qint64 localId, std::function<void()> runCount = {});
    // Starts the turns of the counts added since the last build.
    void countInTurns();

private:
    struct Waiting {
        QPointer<CountedRow> row;
        qint64 localId;
        std::function<void()> runCount;
    };

    void onRowActionsShown(CountedRow *row);
    void countOne();
    void countSliceOfAll();

    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QList<CountedRow *> m_rows;
    QPointer<CountedRow> m_remembered;
    std::deque<Waiting> m_toCount;
    bool m_countScheduled = false;
    CountSource m_source;
    std::unique_ptr<Counts> m_counting;   // of the first m_countingRows rows of m_toCount
    std::size_t m_countingRows = 0;
};

} // namespace dv
