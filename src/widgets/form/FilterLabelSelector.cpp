/*
 * Draws a card with a row of colour dots and reports taps on them to a receiver. The selection is
 * fixed at construction: a tap sends an event but changes nothing here, so the owner has to build
 * a new selector to show the new choice.
 */
#include "widgets/form/FilterLabelSelector.h"

#include "common/controls/Buttons.h"
#include "common/controls/Surface.h"
#include "common/theme/AppPalette.h"
#include "services/files/LabelColor.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace dv {

FilterLabelSelector::FilterLabelSelector(qint64 selected, FilterLabelReceiver *receiver, QWidget *parent)
    : QWidget(parent), m_selected(selected), m_receiver(receiver)
{
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(0);
    for (qint64 code = 6; code >= 1; --code) {
        // With a selection of -1 no code matches, so no dot is ticked.
        auto *dot = new ColorDotButton({.value = int(code),
                                        .colorOfValue = [](int value) { return labelColor(value); },
                                        .diameter = kDotDiameter,
                                        .selected = code == selected,
                                        .tickSize = 22});
        m_dots.append(dot);
        // Six equal cells, a dot in the middle of each.
        row->addWidget(dot, 1, Qt::AlignCenter);
        connect(dot, &TapArea::tapped, this, [this, code] { onDotTap(code); });
    }
}

void FilterLabelSelector::onDotTap(qint64 code)
{
    // With label 3 selected, tapping 3 sends -1 and tapping 5 sends 5. Without a receiver a tap
    // does nothing.
    if (m_receiver)
        m_receiver->filterLabelSelected(FilterLabelSelected{code == m_selected ? -1 : code});
}

void FilterLabelSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurface(painter, QRectF(rect()).adjusted(2, 2, -2, -2), CornerRadii::all(15), AppPalette::card(), 1);
}

} // namespace dv
