/*
 * Holds the selected time, the unit being set and the entry mode, and tells the widgets of changes
 * by signals. Setters return early when nothing would change, so a widget that writes back the
 * current value starts no signal loop.
 */
#include "common/pickers/PersianTimePickerModel.h"

#include <QtCore/QLocale>

namespace dv {

TimeFormatShape PersianTimePickerState::persianTimeFormat()
{
    return timeFormatShapeOf(QLocale(QLocale::Persian, QLocale::Iran).timeFormat(QLocale::ShortFormat));
}

// m_time reads m_options, not the moved-from parameter, and relies on m_options being declared
// first.
PersianTimePickerState::PersianTimePickerState(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_time(m_options.initialTime)
{
}

bool PersianTimePickerState::isDialEntry() const
{
    return m_entryMode == PTimePickerEntryMode::dial || m_entryMode == PTimePickerEntryMode::dialOnly;
}

void PersianTimePickerState::changeTime(const TimeOfDay &time)
{
    if (time == m_time)
        return;
    m_time = time;
    Q_EMIT timeChanged(m_time);
}

void PersianTimePickerState::changeMode(TimePickerMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
    if (m_announcedMode != mode) {
        m_announcedMode = mode;
        Q_EMIT announcement(mode == TimePickerMode::hour ? QStringLiteral("hour") : QStringLiteral("minute"));
    }
}

void PersianTimePickerState::selectPeriod(bool afterNoon)
{
    if (m_time.isAfterNoon() == afterNoon)
        return;
    // Goes out before the time changes, so a listener still reads the old time here.
    Q_EMIT announcement(afterNoon ? QStringLiteral("PM") : QStringLiteral("AM"));
    changeTime(withOtherPeriod(m_time));
}

void PersianTimePickerState::toggleEntryMode(const std::function<void()> &saveTypedEntry)
{
    switch (m_entryMode) {
    case PTimePickerEntryMode::dial:
        m_entryMode = PTimePickerEntryMode::input;
        break;
    case PTimePickerEntryMode::input:
        // Must come before entryModeChanged(), whose handler removes the typed fields.
        if (saveTypedEntry)
            saveTypedEntry();
        m_entryMode = PTimePickerEntryMode::dial;
        break;
    case PTimePickerEntryMode::dialOnly:
    case PTimePickerEntryMode::inputOnly:
        return;
    }
    Q_EMIT entryModeChanged();
}

void PersianTimePickerState::announceInitialTime()
{
    if (m_announcedTime)
        return;
    // Set before the signal, so a listener that calls back in gets no second announcement.
    m_announcedTime = true;
    Q_EMIT announcement(hourText(m_time, format()) + timeSeparator(format()) + minuteText(m_time));
}

} // namespace dv
