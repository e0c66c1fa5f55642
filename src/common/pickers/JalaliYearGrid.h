#pragma once

#include "common/pickers/JalaliCalendarModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

#include <optional>

namespace dv {

// The year view: three years to a row between two dividers (the top one only in a
// day-capable calendar), at least 18 cells with the real years in the middle.
class JalaliYearGrid : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double kColumnGap = 8;
    static constexpr double kSideSpace = 16;
    static constexpr QSizeF kCellBox{72, 36};

    explicit JalaliYearGrid(JalaliCalendarPickerState *state, QWidget *parent = nullptr);

    // The cell rectangle of a grid position, in the coordinates of the scrolled content.
    QRectF cellRect(int cell) const;
    std::optional<int> cellAt(QPointF contentPoint) const;
    // Taps the year as a person would: only enabled cells react.
    void tapCell(int cell);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Cells;
    void styleScrollBar();
    QPointer<JalaliCalendarPickerState> m_state;
    Cells *m_cells = nullptr;
    bool m_scrolled = false;
};

} // namespace dv
