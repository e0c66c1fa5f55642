#pragma once

#include <QtCore/QList>
#include <QtWidgets/QWidget>

namespace dv {

// Picture tiles three to a row from the start edge, each a third of the width and
// 1.33 times wider than high, with the gap between them; a short last row leaves its
// other places empty. The grid is as high as its rows.
class MediaGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr double kAspect = 1.33;

    explicit MediaGrid(QWidget *parent = nullptr, int gap = 0);
    // The grid takes the tile as its child.
    void add(QWidget *tile);
    int rowCount() const { return int((m_tiles.size() + kColumns - 1) / kColumns); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> m_tiles;
    int m_gap;
};

} // namespace dv
