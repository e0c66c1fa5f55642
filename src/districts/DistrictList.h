#pragma once

#include "districts/DistrictRow.h"
#include "services/files/DistrictFileTally.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <deque>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace dv {

class SmoothScrollList;

// The scrolling column of the shown districts: new rows at every build, the rows without
// a known count counted together, a slice of the files per event-loop turn (never while
// painting), and the actions of one row at a time.
class DistrictList : public QWidget {
    Q_OBJECT
public:
    // Starts the count of the given districts' files.
    using Tally = std::function<std::unique_ptr<DistrictFileTally>(const std::vector<District> &)>;

    explicit DistrictList(Tally tally, QWidget *parent = nullptr);

    // all: every district of the account, for the rows' merge lists.
    void build(const std::vector<District> &shown, const std::vector<District> &all);
    QList<DistrictRow *> rows() const { return m_rows; }
    // The row whose actions were last shown, if it still exists.
    DistrictRow *rememberedRow() const { return m_remembered; }
    SmoothScrollList *scroll() const { return m_scroll; }
    // Rows still waiting for their turn to count.
    std::size_t pendingCounts() const { return m_toCount.size(); }

Q_SIGNALS:
    void counted(qint64 count, qint64 localId);
    void editRequested(int index, qint64 localId);
    void deleteConfirmed(int index, qint64 localId);
    void mergeChosen(const QString &sourceId, const QString &targetId);
    void opened(const District &district);

private:
    void onRowActionsShown(DistrictRow *row);
    void countNext();

    Tally m_tally;
    std::unique_ptr<DistrictFileTally> m_counting;   // of the rows in m_toCount
    SmoothScrollList *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QList<DistrictRow *> m_rows;
    QPointer<DistrictRow> m_remembered;
    std::deque<QPointer<DistrictRow>> m_toCount;
    bool m_countScheduled = false;
};

} // namespace dv
