/*
 * Builds a list row from whichever optional fields its item sets, with defaults for the others,
 * and paints the ink and the divider beneath its child widgets. The icon and the title let the
 * mouse through, so presses on them reach the row, which does the tap handling.
 */
#include "ListDialogRow.h"

#include "common/icons/IconView.h"
#include "common/text/AppText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace dv {

// The body reads m_item, since the parameter has been moved from.
ListDialogRow::ListDialogRow(ListDialogItem item, QWidget *parent) : TapArea(parent), m_item(std::move(item))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(55);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // Without an icon the lowest pixel stays free for the divider, which paintEvent() fills at y =
    // 54 of 55.
    row->setContentsMargins(15, 0, 15, m_item.icon ? 0 : 1);
    row->setSpacing(10);
    AppTextOptions text;
    text.color = m_item.titleColor.value_or(ThemeColor(PaletteSlot::textSecondary));
    if (m_item.titleSize)
        text.size = *m_item.titleSize;
    text.align = Qt::AlignCenter;
    text.maxLines = 2;
    text.overflow = TextOverflow::ellipsis;
    if (m_item.icon) {
        auto *icon = new IconView(*m_item.icon, 22, m_item.iconColor.value_or(ThemeColor(PaletteSlot::listIcon)), this);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
    }
    m_title = new AppText(m_item.title, text, this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title, 1);
    setAccessibleName(m_item.title);
}

void ListDialogRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPainterPath area;
    area.addRect(QRectF(rect()));
    paintInk(painter, area, AppPalette::text());
    if (drawsDivider())
        painter.fillRect(QRectF(0, height() - 1, width(), 1), AppPalette::fieldBackground());
}

} // namespace dv
