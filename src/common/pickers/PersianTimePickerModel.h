#pragma once

#include "common/pickers/PersianTime.h"

#include <QtCore/QObject>

#include <functional>

namespace dv {

// The behaviour of the time picker behind its widgets: the selected time, which
// unit the dial sets, dial or typed entry, and the clock's format.
class PersianTimePickerState : public QObject {
    Q_OBJECT
public:
    struct Options {
        TimeOfDay initialTime;
        // Not shown: the notes sheet passes the empty text.
        QString helpText;
        // Not read either: the picker always opens on the dial.
        PTimePickerEntryMode entryMode = PTimePickerEntryMode::dial;
        // The interface locale's clock and the platform's setting that forces 24 hours.
        TimeFormatShape localeFormat = persianTimeFormat();
        bool alwaysUse24HourFormat = false;
    };

    // The clock of the Persian locale the interface runs in.
    static TimeFormatShape persianTimeFormat();

    explicit PersianTimePickerState(Options options, QObject *parent = nullptr);

    const Options &options() const { return m_options; }
    TimeOfDay selectedTime() const { return m_time; }
    TimePickerMode mode() const { return m_mode; }
    PTimePickerEntryMode entryMode() const { return m_entryMode; }
    bool isDialEntry() const;

    TimeFormatShape format() const { return effectiveTimeFormat(m_options.localeFormat, m_options.alwaysUse24HourFormat); }
    bool usesTwentyFourHourDial() const { return isTwentyFourHour(format()); }

    // Sets the time and emits timeChanged(); the same time again changes nothing.
    void changeTime(const TimeOfDay &time);
    void changeMode(TimePickerMode mode);
    // A tap on a half of the period control; the selected half does nothing.
    void selectPeriod(bool afterNoon);
    // The entry-mode button. Leaving typed entry first runs saveTypedEntry, which
    // applies the valid typed values.
    void toggleEntryMode(const std::function<void()> &saveTypedEntry = {});
    // Said once, when the picker is first shown.
    void announceInitialTime();

Q_SIGNALS:
    // The selected time changed (by the dial, typed entry, the period or changeTime()).
    void timeChanged(const TimeOfDay &time);
    void modeChanged();
    void entryModeChanged();
    void announcement(const QString &text);

private:
    Options m_options;
    TimeOfDay m_time;
    TimePickerMode m_mode = TimePickerMode::hour;
    PTimePickerEntryMode m_entryMode = PTimePickerEntryMode::dial;
    std::optional<TimePickerMode> m_announcedMode;
    bool m_announcedTime = false;
};

} // namespace dv
