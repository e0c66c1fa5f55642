/*
 * Joins a label or title with a check box or a switch and reports the user's choice by changed().
 * Each row keeps its own value beside that of the control inside, and the rows differ in who
 * brings the two together. LabeledCheckbox stores every change itself, CheckboxLabelRow takes a
 * new value only from setConfiguration(), and RadioOptionRow puts its switch back to the input
 * after each report. setConfiguration() emits nothing in any of them.
 */
#include "CheckRows.h"

#include "common/controls/CheckControls.h"
#include "common/text/AppText.h"

#include <QtWidgets/QHBoxLayout>

namespace dv {

LabeledCheckbox::LabeledCheckbox(Options options, QWidget *parent) : TapArea(parent), m_options(std::move(options))
{
    m_value = m_options.value.value_or(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_box = new AppCheckBox(m_value, this);
    // A tap on the box has already changed the box; this brings the row's value level with it and
    // passes the report on.
    connect(m_box, &AppCheckBox::changed, this, [this](bool value) { change(value); });
    AppTextOptions text;
    text.color = PaletteSlot::textSecondary;
    if (m_options.fontSize)
        text.size = *m_options.fontSize;
    m_label = new AppText(m_options.label, text, this);
    // The page is right to left: the first item sits at the right edge.
    row->addWidget(m_box, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    // A tap beside the box starts from the row's value and goes through the same change(), so both
    // ways give one report.
    connect(this, &TapArea::tapped, this, [this] { change(!m_value); });
}

void LabeledCheckbox::setConfiguration(Options options)
{
    m_options = std::move(options);
    m_value = m_options.value.value_or(false);
    m_box->setValue(m_value);
    m_label->setText(m_options.label);
    if (m_options.fontSize)
        m_label->setSize(*m_options.fontSize);
}

void LabeledCheckbox::change(std::optional<bool> value)
{
    m_value = value.value_or(false);
    // setValue() is silent. AppCheckBox::change() here would emit the box's changed(), which leads
    // back into this method without end.
    m_box->setValue(m_value);
    Q_EMIT changed(m_value);
}

CheckboxLabelRow::CheckboxLabelRow(Options options, QWidget *parent) : TapArea(parent), m_options(std::move(options))
{
    m_value = m_options.value;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_box = new AppCheckBox(m_value, this);
    // Passed straight on, without storing: m_value stays the last input until setConfiguration()
    // brings another. With an input of false, each tap on the label asks for true until then.
    connect(m_box, &AppCheckBox::changed, this, &CheckboxLabelRow::changed);
    AppTextOptions text;
    text.color = m_options.labelColor;
    m_label = new AppText(m_options.label, text, this);
    // The stretches at both ends take up spare width equally and keep box and label together in
    // the middle.
    row->addStretch();
    row->addWidget(m_box, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch();
    if (m_options.width > 0)
        setFixedWidth(static_cast<int>(m_options.width));
    // Through the box, so that it draws and reports the new value itself.
    connect(this, &TapArea::tapped, this, [this] { m_box->change(!m_value); });
}

void CheckboxLabelRow::setConfiguration(Options options)
{
    m_options = std::move(options);
    m_value = m_options.value;
    m_box->setValue(m_value);
    m_label->setText(m_options.label);
    m_label->setColor(m_options.labelColor);
    if (m_options.width > 0)
        setFixedWidth(static_cast<int>(m_options.width));
}

RadioOptionRow::RadioOptionRow(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    AppTextOptions text;
    text.color = PaletteSlot::text;
    text.align = Qt::AlignCenter;
    m_title = new AppText(m_options.title, text, this);
    m_switch = new AppSwitch(true, this);
    // With an input of off, a tap makes the switch flip and report true. If the parent calls
    // setConfiguration() with true during the signal, the last line shows on; if it does nothing,
    // the switch is back to off at once. Either way setShownValue() stops the slide, so the thumb
    // jumps to its place.
    connect(m_switch, &AppSwitch::changed, this, [this](bool value) {
        m_value = value;
        // A parent that passes the new value back in has done so when this returns.
        Q_EMIT changed(value);
        // Drawn again from the input: a parent that keeps its value keeps the old one shown.
        m_switch->setShownValue(m_options.value);
    });
    // The switch has a fixed size, so a cell of its own takes the stretch and centres it. The
    // factors 5 and 3 share out the width: of 320 pixels the title gets 200 and the cell 120, if
    // no minimum size stands in the way.
    auto *switchCell = new QWidget(this);
    auto *cell = new QHBoxLayout(switchCell);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(m_switch, 0, Qt::AlignCenter);
    row->addWidget(m_title, 5);
    row->addWidget(switchCell, 3);
    m_value = m_options.value;
    m_switch->setShownValue(m_value);
}

void RadioOptionRow::setConfiguration(Options options)
{
    m_options = std::move(options);
    m_value = m_options.value;
    m_title->setText(m_options.title);
    m_switch->setShownValue(m_value);
}

} // namespace dv
