#pragma once

#include "common/controls/TapArea.h"
#include "common/pickers/JalaliCalendarModel.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

// The title row over a day-capable calendar: the displayed month and year in green
// with a chevron; a tap switches between the day and the year view.
class CalendarModeHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 65;

    explicit CalendarModeHeader(JalaliCalendarPickerState *state, QWidget *parent = nullptr);

    static constexpr int kTurnMs = 200;

    QString title() const;
    TapArea *titleButton() const;
    // How far the chevron has turned, in whole turns: 0 in the day view, half a
    // turn in the year view, animated between the two.
    double arrowTurns() const { return m_turns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class TitleButton;
    QPointer<JalaliCalendarPickerState> m_state;
    TitleButton *m_button;
    double m_turns = 0;
    QVariantAnimation m_turn;
};

} // namespace dv
