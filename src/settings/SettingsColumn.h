#pragma once

#include <QtWidgets/QScrollArea>

class QVBoxLayout;

namespace dv {

// The scrolling body of the settings pages: a column at most 700 wide, with equal
// empty margins on each side of a wider page.
class SettingsColumn : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;

    explicit SettingsColumn(QWidget *parent = nullptr);

    // The column's layout: what is added to it lies inside the 700, above a stretch.
    QVBoxLayout *column() const { return m_column; }
    void addWidget(QWidget *widget);
    // Half of what a page of that width has beyond 700.
    static int sideMargin(int width) { return width > kMaxWidth ? (width - kMaxWidth) / 2 : 0; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_column;
};

} // namespace dv
