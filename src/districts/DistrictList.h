#pragma once

#include "districts/DistrictRow.h"
#include "services/files/DistrictFileTally.h"
#include "widgets/lists/CountedRowList.h"

#include <functional>
#include <memory>
#include <vector>

namespace dv {

class SmoothScrollList;

// The scrolling column of the shown districts: new rows at every build, the rows without
// a known count counted together, a slice of the files per event-loop turn (never while
// painting), and the actions of one row at a time.
class DistrictList : public CountedRowList {
    Q_OBJECT
public:
    // Starts the count of the given districts' files.
    using Tally = std::function<std::unique_ptr<DistrictFileTally>(const std::vector<District> &)>;

    explicit DistrictList(Tally tally, QWidget *parent = nullptr);

    // all: every district of the account, for the rows' merge lists.
    void build(const std::vector<District> &shown, const std::vector<District> &all);
    QList<DistrictRow *> rows() const { return rowsAs<DistrictRow>(); }
    // The row whose actions were last shown, if it still exists.
    DistrictRow *rememberedRow() const { return static_cast<DistrictRow *>(remembered()); }
    SmoothScrollList *scroll() const;

Q_SIGNALS:
    void editRequested(int index, qint64 localId);
    void deleteConfirmed(int index, qint64 localId);
    void mergeChosen(const QString &sourceId, const QString &targetId);
    void opened(const District &district);
};

} // namespace dv
