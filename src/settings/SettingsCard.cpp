/*
 * Lays out an optional heading above an empty content layout and paints the rounded card behind
 * both. Margins and painting share kShadowRoom, so the content stays inside the painted card.
 */
#include "settings/SettingsCard.h"

#include "common/controls/Surface.h"
#include "common/icons/IconView.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace dv {

SettingsCard::SettingsCard(const QString &title, std::optional<AppIcon> icon, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    const int room = kShadowRoom;
    // The shadow room comes on top of the padding: 6 + 12 = 18 at the sides, 6 + 10 = 16 above and
    // below.
    outer->setContentsMargins(room + 12, room + 10, room + 12, room + 10);
    outer->setSpacing(6);
    // Without a title the icon is dropped too, and titleText() stays null.
    if (!title.isEmpty()) {
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        if (icon)
            head->addWidget(new IconView(*icon, 22, PaletteSlot::accent, this), 0, Qt::AlignVCenter);
        m_title = new AppText(title, {.color = PaletteSlot::accentText, .size = 16, .bold = true}, this);
        head->addWidget(m_title, 1, Qt::AlignVCenter);
        outer->addLayout(head);
    }
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    outer->addLayout(m_content);
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
    paintSurface(painter, card, CornerRadii::all(kRadius), AppPalette::card(), 2);
}

} // namespace dv
