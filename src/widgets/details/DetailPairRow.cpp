/*
 * Paints plain coloured boxes and builds the rows of file details from them. FilledBox does all
 * the painting; the other two classes derive from it and only arrange AppText children in layouts
 * on top. The children belong to their parent widgets, so the raw pointers kept here stay valid as
 * long as the row does. Texts are read back from those children, with no second copy to keep in
 * step.
 */
#include "widgets/details/DetailPairRow.h"

#include "common/controls/Surface.h"
#include "common/text/AppText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace dv {

FilledBox::FilledBox(QColor color, double radius, QWidget *parent) : QWidget(parent), m_color(color), m_radius(radius)
{
}

void FilledBox::setColor(const QColor &color)
{
    m_color = color;
    // Schedules a repaint for the event loop instead of painting at once, so several changes in a
    // row cost one paint.
    update();
}

void FilledBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a radius above zero the corners outside the path stay unpainted and show what lies
    // behind. Qt paints children after this, so texts end up on top of the fill.
    painter.fillPath(roundedPath(QRectF(rect()), CornerRadii::all(m_radius)), m_color);
}

DetailPairRow::DetailPairRow(Texts texts, QColor bandColor, QColor rowColor, QWidget *parent)
    : FilledBox(rowColor, 0, parent), m_bandColor(bandColor)
{
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The one-pixel gap lets the row's own colour show as a thin line between the two bands.
    row->setSpacing(1);
    const QString labels[2] = {texts.label1, texts.label2};
    const QString values[2] = {texts.value1, texts.value2};
    for (int i = 0; i < 2; ++i) {
        auto *column = new QWidget(this);
        auto *stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        auto *band = new FilledBox(bandColor, 0, column);
        band->setFixedHeight(kBandHeight);
        auto *bandLine = new QVBoxLayout(band);
        bandLine->setContentsMargins(4, 0, 4, 0);
        m_labels[i] = new AppText(labels[i],
                                  {.color = QColor(Qt::white), .size = 14, .align = Qt::AlignCenter,
                                   .overflow = TextOverflow::ellipsis, .maxLines = 1},
                                  band);
        bandLine->addWidget(m_labels[i]);
        m_values[i] = new AppText(values[i],
                                  {.size = 18, .bold = true, .align = Qt::AlignCenter,
                                   .overflow = TextOverflow::ellipsis, .maxLines = 1, .padding = QMargins(4, 0, 4, 0)},
                                  column);
        stack->addWidget(band);
        // The value takes the height the band leaves: 60 - 23 = 37, as margins and spacing are
        // zero.
        stack->addWidget(m_values[i], 1);
        row->addWidget(column, 1);
    }
}

DetailPairRow::Texts DetailPairRow::texts() const
{
    // The values are matched to the fields of Texts by position, so this order must follow the
    // declaration there.
    return {m_labels[0]->text(), m_values[0]->text(), m_labels[1]->text(), m_values[1]->text()};
}

void DetailPairRow::setValues(const QString &value1, const QString &value2)
{
    m_values[0]->setText(value1);
    m_values[1]->setText(value2);
}

FileLocationBox::FileLocationBox(const QString &text, QColor rowColor, QWidget *parent) : FilledBox(rowColor, 0, parent)
{
    // No height is fixed here and no line limit set, unlike in DetailPairRow, so the layout
    // derives the height from the text.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    m_text = new AppText(text, {.size = 16, .align = Qt::AlignCenter, .lineHeight = 1.4}, this);
    column->addWidget(m_text);
}

QString FileLocationBox::text() const { return m_text->text(); }

} // namespace dv
