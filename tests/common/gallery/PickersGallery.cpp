/*
 * Puts the date and time pickers into fixed, repeatable states and hands them over as gallery
 * pages. Small factories build one picker at a set date or time and size; the page bodies then
 * drive its state object before adding it to the sheet. The date picker sheets go another way: a
 * registrar supplies an empty host widget and a second function that opens the sheet over it.
 */
#include "GalleryRegistry.h"

#include "common/pickers/DatePickerSheet.h"
#include "common/pickers/JalaliCalendarPicker.h"
#include "common/pickers/PersianTimeInput.h"
#include "common/pickers/PersianTimePicker.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"

#include <QtWidgets/QHBoxLayout>

using namespace dv;

namespace {

// Shared range of the calendar samples. The last date is the first of its month, so 1408/12/2
// already lies outside it.
const JalaliDate kFirst{1370, 8, 1};
const JalaliDate kLast{1408, 12, 1};

JalaliCalendarPicker *calendar(JalaliDate initial, PDatePickerMode mode)
{
    auto *picker = new JalaliCalendarPicker({initial, kFirst, kLast, mode});
    picker->setFixedSize(360, 370);
    return picker;
}

} // namespace

DV_GALLERY_PAGE(jalaliCalendar, 1160, 440)
{
    auto *sheet = new gallery::SampleSheet(3);
    sheet->add(QStringLiteral("day mode, 1402/05/10 selected"), calendar({1402, 5, 10}, PDatePickerMode::day));
    auto *years = calendar({1402, 5, 10}, PDatePickerMode::day);
    // The toggle changes the view but not the mode, so this sample stays a day picker, unlike the
    // next one, which is built in year mode.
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
    // Esfand has 30 days in a leap year and 29 otherwise, so this date exists only because 1403 is
    // leap.
    sheet->add(QStringLiteral("Esfand 1403 (leap): 30 days"), calendar({1403, 12, 30}, PDatePickerMode::day));
    return sheet;
}

namespace {

PersianTimePicker *timePicker(TimeOfDay time, Qt::Orientation orientation, std::optional<TimeFormatShape> format = {})
{
    PersianTimePickerState::Options options;
    options.initialTime = time;
    // Left unset, the options keep their own default format, which the 24-hour samples rely on.
    if (format)
        options.localeFormat = *format;
    auto *picker = new PersianTimePicker(options, orientation);
    // The size is frozen here once. A caller that changes the entry mode afterwards has to ask for
    // the box size again.
    picker->setFixedSize(picker->boxSize());
    return picker;
}

// The time picker stands in a dialog: its samples are drawn on the dialog's card.
QWidget *onCard(QWidget *page)
{
    fillBackground(page, PaletteSlot::card);
    return page;
}

} // namespace

DV_GALLERY_PAGE(persianTimePicker, 1280, 560)
{
    auto *sheet = new gallery::SampleSheet(3);
    sheet->add(QStringLiteral("Persian clock (24 hours), portrait, 09:30"), timePicker({9, 30}, Qt::Vertical));
    sheet->add(QStringLiteral("12-hour clock, portrait, 21:30"),
               timePicker({21, 30}, Qt::Vertical, TimeFormatShape::hColonMmPeriod));
    auto *minutes = timePicker({14, 7}, Qt::Horizontal);
    minutes->state()->changeMode(TimePickerMode::minute);
    sheet->add(QStringLiteral("landscape, minutes, 14:07"), minutes);
    return onCard(sheet);
}

DV_GALLERY_PAGE(persianTimeInput, 760, 300)
{
    auto *sheet = new gallery::SampleSheet(2);
    auto *typed = timePicker({15, 45}, Qt::Vertical);
    typed->state()->toggleEntryMode();
    // Typed entry has its own box size, so the size fixed by the factory is replaced after the
    // toggle.
    typed->setFixedSize(typed->boxSize());
    sheet->add(QStringLiteral("typed entry, 15:45"), typed);
    auto *invalid = timePicker({9, 5}, Qt::Vertical, TimeFormatShape::hColonMmPeriod);
    invalid->state()->toggleEntryMode();
    invalid->setFixedSize(invalid->boxSize());
    // 60 is one past the last valid minute. Setting the text comes first, since saving is what
    // takes the field's content and brings up the invalid state.
    invalid->input()->minuteField()->setText(QStringLiteral("60"));
    invalid->input()->saveMinute();
    sheet->add(QStringLiteral("12-hour typed entry, minute 60 invalid"), invalid);
    return onCard(sheet);
}

namespace {

void openSheet(QWidget *host, PDatePickerMode mode)
{
    DatePickerSheet::Options options;
    options.initialValue = jalaliLocalMidnightMillis({1402, 5, 10});
    options.mode = mode;
    // Day mode keeps the default title of the options.
    if (mode == PDatePickerMode::year)
        options.title = QStringLiteral("انتخاب سال ساخت");
    (new DatePickerSheet(options))->show(host);
}

const gallery::Registrar kDaySheet(gallery::GalleryPage{
    QStringLiteral("datePickerSheet"), QSize(760, 720), [] { return new QWidget; },
    [](QWidget *host) { openSheet(host, PDatePickerMode::day); }, 400});

const gallery::Registrar kYearSheet(gallery::GalleryPage{
    QStringLiteral("datePickerSheetYear"), QSize(760, 620), [] { return new QWidget; },
    [](QWidget *host) { openSheet(host, PDatePickerMode::year); }, 400});

} // namespace
