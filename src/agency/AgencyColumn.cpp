/*
 * Keeps two layouts in shape: a column whose side margins are worked out again on each resize, and
 * a scroll area whose rows sit in a layout that ends in one stretch. Adding, clearing and listing
 * rows all count on that stretch being the last item.
 */
#include "agency/AgencyColumn.h"

#include <QtWidgets/QVBoxLayout>

namespace dv {

AgencyColumn::AgencyColumn(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 10, 0, 10);
    m_column->setSpacing(10);
}

void AgencyColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fixed 10 comes on top of the centring: at 900 wide sideMargin gives 100, each side gets
    // 110 and 680 remain for the widgets.
    const int side = sideMargin(width());
    m_column->setContentsMargins(side + 10, 10, side + 10, 10);
}

AgencyScrollList::AgencyScrollList(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_rows->addStretch();
    setWidget(list);
}

void AgencyScrollList::clearRows()
{
    while (m_rows->count() > 1) {
        // takeAt only detaches the item, so the widget and its layout item are both deleted here.
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
}

void AgencyScrollList::addRow(QWidget *row)
{
    m_rows->insertWidget(m_rows->count() - 1, row);
}

QList<QWidget *> AgencyScrollList::rowWidgets() const
{
    QList<QWidget *> out;
    for (int i = 0; i + 1 < m_rows->count(); ++i) {
        if (QWidget *row = m_rows->itemAt(i)->widget())
            out.append(row);
    }
    return out;
}

} // namespace dv
