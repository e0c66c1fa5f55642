#include "GalleryRegistry.h"

#include "common/pickers/JalaliCalendarPicker.h"

#include <QtWidgets/QHBoxLayout>

using namespace dv;

namespace {

const JalaliDate kFirst{1370, 8, 1};
const JalaliDate kLast{1408, 12, 1};

JalaliCalendarPicker *calendar(JalaliDate initial, PDatePickerMode mode)
{
    auto *picker = new JalaliCalendarPicker({initial, kFirst, kLast, mode, {}});
    picker->setFixedSize(360, 370);
    return picker;
}

} // namespace

DV_GALLERY_PAGE(jalaliCalendar, 1160, 440)
{
    auto *sheet = new gallery::SampleSheet(3);
    sheet->add(QStringLiteral("day mode, 1402/05/10 selected"), calendar({1402, 5, 10}, PDatePickerMode::day));
    auto *years = calendar({1402, 5, 10}, PDatePickerMode::day);
    years->state()->toggleView();
    sheet->add(QStringLiteral("day mode, year view"), years);
    sheet->add(QStringLiteral("year mode"), calendar({1395, 1, 1}, PDatePickerMode::year));
    return sheet;
}

DV_GALLERY_PAGE(jalaliCalendarEdges, 1160, 440)
{
    auto *sheet = new gallery::SampleSheet(3);
    sheet->add(QStringLiteral("Esfand 1408: days after the last date disabled"), calendar({1408, 12, 1}, PDatePickerMode::day));
    sheet->add(QStringLiteral("Aban 1370: first month"), calendar({1370, 8, 1}, PDatePickerMode::day));
    sheet->add(QStringLiteral("Esfand 1403 (leap): 30 days"), calendar({1403, 12, 30}, PDatePickerMode::day));
    return sheet;
}
