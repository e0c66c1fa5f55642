/*
 * Supplies the small pieces of the SMS dialogs: a deferred focus helper, an icon, a tappable chip
 * and a container that flows chips into rows. A chip reports its size from its label, and ChipWrap
 * reads that size in arrange to set each chip's geometry, again on every resize.
 */
#include "settings/sms/SmsWidgets.h"

#include "common/dialogs/AppDialog.h"
#include "common/geometry/Placement.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace dv {

namespace {

QFont chipFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(14);
    return font;
}

} // namespace

void focusFirstField(QWidget *field)
{
    // Queued, so it runs once control is back in the event loop. The field is also the context
    // object: if it is destroyed first, the call is dropped and the captured pointer is never
    // used.
    QMetaObject::invokeMethod(field, [field] {
        if (auto *dialog = qobject_cast<AppDialog *>(ModalRoute::of(field)); dialog && dialog->card())
            dialog->card()->setFocusProxy(field);
        field->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

AppIcon smsIcon()
{
    return AppIcon::mdi(QStringLiteral("messageTextOutline"));
}

SmsChip::SmsChip(const QString &label, QWidget *parent) : TapArea(parent), m_label(label)
{
    // A tap must not take the focus from the text field whose selection it replaces.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setText(label);
}

QSize SmsChip::sizeHint() const
{
    // Measured in the font that paintEvent draws with; the extra 24 leaves 12 on either side of
    // the centred label. At height 32 the radius of 16 gives fully round ends.
    return QSize(QFontMetrics(chipFont(font())).horizontalAdvance(m_label) + 24, 32);
}

void SmsChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    painter.fillPath(shape, AppPalette::color(PaletteSlot::chipBackground));
    painter.setPen(AppPalette::color(PaletteSlot::accentText));
    painter.setFont(chipFont(font()));
    painter.drawText(box, Qt::AlignCenter, m_label);
    paintInk(painter, shape);
}

ChipWrap::ChipWrap(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipWrap::add(QWidget *chip)
{
    chip->setParent(this);
    m_chips.append(chip);
    updateGeometry();
}

void ChipWrap::resizeEvent(QResizeEvent *)
{
    arrange(width(), true);
}

int ChipWrap::arrange(int width, bool apply) const
{
    constexpr int kGap = 6;
    const Placement placement(this);
    int x = 0;
    int y = 0;
    int line = 0;
    for (QWidget *chip : m_chips) {
        const QSize size = chip->sizeHint();
        // The test for x keeps a chip wider than the whole row from leaving an empty row above it.
        // At width 200, chips 90, 90 and 60 wide and 32 high put the third at y 38, and the height
        // returned is 70.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += line + kGap;
            line = 0;
        }
        if (apply)
            chip->setGeometry(placement.place(QRect(x, y, size.width(), size.height())));
        x += size.width() + kGap;
        line = std::max(line, size.height());
    }
    return y + line;
}

} // namespace dv
