#include "districts/DistrictList.h"

#include "common/controls/ScrollStyle.h"
#include "common/controls/SmoothScrollList.h"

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

} // namespace

DistrictList::DistrictList(DistrictRow::Counter counter, QWidget *parent)
    : CountedRowList(wheelScroll(), parent), m_counter(std::move(counter))
{
}

SmoothScrollList *DistrictList::scroll() const { return static_cast<SmoothScrollList *>(scrollArea()); }

void DistrictList::build(const std::vector<District> &shown, const std::vector<District> &all)
{
    clearRows();
    const auto everyDistrict = std::make_shared<const std::vector<District>>(all);
    int index = 0;
    for (const District &district : shown) {
        auto *row = new DistrictRow(district, index++, everyDistrict);
        connect(row, &DistrictRow::editRequested, this, &DistrictList::editRequested);
        connect(row, &DistrictRow::deleteConfirmed, this, &DistrictList::deleteConfirmed);
        connect(row, &DistrictRow::mergeChosen, this, &DistrictList::mergeChosen);
        connect(row, &DistrictRow::opened, this, &DistrictList::opened);
        addRow(row, district.id, [this, row] { row->countFiles(m_counter); });
    }
    countInTurns();
}

} // namespace dv
