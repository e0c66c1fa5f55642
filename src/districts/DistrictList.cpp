/*
 * Fills a scrolling list with one DistrictRow per shown district and supplies the base list with
 * the file counts. build replaces the rows, forwards their signals and then starts the counting;
 * the count source turns the asked local ids back into districts by looking through the present
 * rows and wraps their tally in DistrictCounts.
 */
#include "districts/DistrictList.h"

#include "common/controls/ScrollStyle.h"
#include "common/controls/SmoothScrollList.h"

#include <QtCore/QSet>

#include <unordered_map>
#include <utility>

namespace dv {

namespace {

// The wheel of the districts page: a notch moves 80 × 3 pixels over 400 ms.
SmoothScrollList *wheelScroll()
{
    auto *scroll =
        new SmoothScrollList(SmoothScrollSettings{3.0, 400, SmoothScrollSettings::cubic(0.35, 0.91, 0.33, 0.97), 80});
    styleKitScrollBars(scroll);
    return scroll;
}

// The rows' counts by local id from the tally of their districts.
class DistrictCounts final : public CountedRowList::Counts {
public:
    // Keeps copies of the districts, since the list asks by local id while the tally wants the
    // whole district, and the vector passed in ends with the caller. An id not among them counts
    // as 0.
    DistrictCounts(std::unique_ptr<DistrictFileTally> tally, const std::vector<District> &districts)
        : m_tally(std::move(tally))
    {
        for (const District &district : districts)
            m_byLocalId.emplace(district.id, district);
    }

    bool countSlice() override { return m_tally && m_tally->countSlice(); }
    qint64 count(qint64 localId) const override
    {
        const auto found = m_byLocalId.find(localId);
        return m_tally && found != m_byLocalId.end() ? m_tally->count(found->second) : 0;
    }

private:
    std::unique_ptr<DistrictFileTally> m_tally;
    std::unordered_map<qint64, District> m_byLocalId;
};

} // namespace

DistrictList::DistrictList(Tally tally, QWidget *parent) : CountedRowList(wheelScroll(), parent)
{
    setCountSource([this, tally = std::move(tally)](const std::vector<qint64> &localIds) -> std::unique_ptr<Counts> {
        if (!tally)
            return nullptr;
        const QSet<qint64> asked(localIds.begin(), localIds.end());
        std::vector<District> districts;
        for (const DistrictRow *row : rows()) {
            if (asked.contains(row->district().id))
                districts.push_back(row->district());
        }
        auto counts = tally(districts);
        return std::make_unique<DistrictCounts>(std::move(counts), districts);
    });
}

// The cast holds because the constructor gives the base a SmoothScrollList.
SmoothScrollList *DistrictList::scroll() const { return static_cast<SmoothScrollList *>(scrollArea()); }

void DistrictList::build(const std::vector<District> &shown, const std::vector<District> &all)
{
    clearRows();
    // One shared copy serves the whole list: 200 rows hold 200 pointers to it rather than 200
    // vectors.
    const auto everyDistrict = std::make_shared<const std::vector<District>>(all);
    int index = 0;
    for (const District &district : shown) {
        auto *row = new DistrictRow(district, index++, everyDistrict);
        connect(row, &DistrictRow::editRequested, this, &DistrictList::editRequested);
        connect(row, &DistrictRow::deleteConfirmed, this, &DistrictList::deleteConfirmed);
        connect(row, &DistrictRow::mergeChosen, this, &DistrictList::mergeChosen);
        connect(row, &DistrictRow::opened, this, &DistrictList::opened);
        addRow(row, district.id);
    }
    // Comes after the rows are added, because the count source finds its districts through rows().
    countInTurns();
}

} // namespace dv
