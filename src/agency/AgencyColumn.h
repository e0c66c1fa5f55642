#pragma once

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace dv {

// The content of the agency's pages: a column at most 700 wide, centred with equal side
// margins on a wider page.
class AgencyColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;

    explicit AgencyColumn(QWidget *parent = nullptr);

    // The column's own layout; widgets added to it lie inside the 700.
    QVBoxLayout *column() const { return m_column; }
    // The side margin for a page of the width: half of what exceeds 700.
    static int sideMargin(int width) { return width > kMaxWidth ? (width - kMaxWidth) / 2 : 0; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_column;
};

// A vertical list that scrolls inside the column, its rows added to rows().
class AgencyScrollList : public QScrollArea {
    Q_OBJECT
public:
    explicit AgencyScrollList(QWidget *parent = nullptr);
    QVBoxLayout *rows() const { return m_rows; }
    // Removes every row (the stretch at the end stays).
    void clearRows();
    // Adds a row before the stretch.
    void addRow(QWidget *row);
    QList<QWidget *> rowWidgets() const;

private:
    QVBoxLayout *m_rows;
};

} // namespace dv
