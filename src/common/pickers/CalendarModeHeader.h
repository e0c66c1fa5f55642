#pragma once

#include "common/controls/TapArea.h"
#include "common/pickers/JalaliCalendarModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace dv {

// The title row over a day-capable calendar: the displayed month and year in green
// with a chevron; a tap switches between the day and the year view.
class CalendarModeHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 65;

    explicit CalendarModeHeader(JalaliCalendarPickerState *state, QWidget *parent = nullptr);

    QString title() const;
    TapArea *titleButton() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class TitleButton;
    QPointer<JalaliCalendarPickerState> m_state;
    TitleButton *m_button;
};

} // namespace dv
