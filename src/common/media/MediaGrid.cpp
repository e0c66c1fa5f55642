/*
 * Places its tiles in rows by their index and derives its height from its width, so a width of 300
 * gives rows of 75 and four tiles need 150.
 */
#include "common/media/MediaGrid.h"

#include "common/geometry/Placement.h"

namespace dv {

MediaGrid::MediaGrid(QWidget *parent, int gap) : QWidget(parent), m_gap(gap) {}

void MediaGrid::add(QWidget *tile)
{
    tile->setParent(this);
    m_tiles.append(tile);
    updateGeometry();
}

int MediaGrid::heightForWidth(int width) const { return rowCount() * qRound(width / double(kColumns) / kAspect); }

QSize MediaGrid::sizeHint() const { return QSize(500, heightForWidth(500)); }

void MediaGrid::resizeEvent(QResizeEvent *)
{
    const Placement placement(this);
    const double side = width() / double(kColumns);
    const int high = qRound(side / kAspect);
    // Each tile gives up half the gap on every side, so neighbours stand a full gap apart and the
    // outer edges keep half. An odd gap rounds down: 5 leaves 4 between tiles.
    const int half = m_gap / 2;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const QRect box(qRound((i % kColumns) * side), (i / kColumns) * high, qRound(side), high);
        m_tiles[i]->setGeometry(placement.place(box.adjusted(half, half, -half, -half)));
    }
    setMinimumHeight(heightForWidth(width()));
}

} // namespace dv
