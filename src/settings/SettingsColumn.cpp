/*
 * Centres a scrolling column by recomputing its side margins at each resize. A stretch stays last
 * in the layout, so cards gather at the top.
 */
#include "settings/SettingsColumn.h"

#include "common/controls/ScrollStyle.h"
#include "common/theme/ThemeChange.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace dv {

SettingsColumn::SettingsColumn(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("settingsColumn"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 12, 0, 12);
    m_column->setSpacing(12);
    m_column->addStretch(1);
    setWidget(content);
    styleKitScrollBars(this);
    fillBackground(viewport(), PaletteSlot::background);
    fillBackground(content, PaletteSlot::background);
}

void SettingsColumn::addWidget(QWidget *widget)
{
    // The last item is the stretch, so inserting at count - 1 puts the widget after the earlier
    // ones and before it.
    m_column->insertWidget(m_column->count() - 1, widget);
}

void SettingsColumn::resizeEvent(QResizeEvent *event)
{
    // The event carries the viewport's size. A width of 1000 gives 150 on each side; 600 gives 0.
    const int side = sideMargin(event->size().width());
    const QMargins margins = m_column->contentsMargins();
    m_column->setContentsMargins(side, margins.top(), side, margins.bottom());
    QScrollArea::resizeEvent(event);
}

} // namespace dv
