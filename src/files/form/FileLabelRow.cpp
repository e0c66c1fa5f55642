/*
 * Draws one colour dot for each value in kValues, ticks the one equal to the stored label, and on
 * a tap sends the value to the form's sink before moving the tick itself.
 */
#include "files/form/FileLabelRow.h"

#include "common/controls/Buttons.h"
#include "files/form/FileFormCards.h"
#include "services/files/LabelColor.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace dv {

FileLabelRow::FileLabelRow(std::optional<qint64> label, FileFormSink &sink, QWidget *parent)
    : FormCardFrame(parent, 15, 0), m_sink(sink), m_chosen(label)
{
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 0);
    column()->addLayout(row);
    // One stretch before the first dot and one after each dot share the free width: six dots stand
    // between seven equal gaps.
    row->addStretch();
    for (const int value : kValues) {
        ColorDotButton::Options options;
        options.value = value;
        options.colorOfValue = [](int v) { return labelColor(v); };
        options.diameter = kDotDiameter;
        options.ringWidth = 0;
        options.ringColor = QColor(Qt::white);
        options.tickSize = 22;
        options.selected = m_chosen && *m_chosen == value;
        auto *dot = new ColorDotButton(options, this);
        connect(dot, &TapArea::tapped, this, [this, value] { choose(value); });
        m_dots.append(dot);
        row->addWidget(dot, 0, Qt::AlignVCenter);
        row->addStretch();
    }
}

void FileLabelRow::choose(int value)
{
    m_sink.add(FileFormLabelChosen{value});
    m_chosen = value;
    // Ticking by comparison also clears the previous dot, so one dot at most stays ticked.
    for (ColorDotButton *dot : std::as_const(m_dots))
        dot->setSelected(dot->options().value == value);
}

} // namespace dv
