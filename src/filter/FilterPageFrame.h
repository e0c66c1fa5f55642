#pragma once

#include "common/controls/Buttons.h"

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class PageFrame;

// The frame of the two filter pages (routes "filter" and "match_filter"): the page's
// rows in a scrolling column at most 700 wide and centred, and under them the bar of its
// two buttons; the rows and the bar keep above the desktop's taskbar.
class FilterPageFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;

    PageFrame *frame() const { return m_frame; }
    // The side margin of the rows and the bar: what the width leaves beside the column.
    int sideMargin() const;

protected:
    struct Shape {
        QString title;
        // Around the rows and the bar together.
        QMargins bodyMargins;
        int bodySpacing = 0;
        // Around the rows and the bar's buttons, before the side margins.
        QMargins rowMargins;
        int rowSpacing = 0;
        QMargins barMargins;
        int barSpacing = 0;
        std::optional<int> barHeight;
        // The bar's buttons, at the start (the right) first.
        AppButton::Options firstButton;
        AppButton::Options secondButton;
    };
    FilterPageFrame(Shape shape, QWidget *parent);

    QWidget *bar() const { return m_bar; }
    AppButton *firstButton() const { return m_first; }
    AppButton *secondButton() const { return m_second; }

    // Where the rows are scrolled to, to keep across a redraw.
    int scrolled() const;
    // Takes every row out; a row's own tap may be what runs this.
    void clearRows();
    void addRow(QWidget *row);
    // Lays the new rows out at the place the column was scrolled to.
    void finishRows(int scrolled);
    void placeMargins();

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QMargins m_rowMargins;
    QMargins m_barMargins;
    PageFrame *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_bar = nullptr;
    AppButton *m_first = nullptr;
    AppButton *m_second = nullptr;
};

} // namespace dv
