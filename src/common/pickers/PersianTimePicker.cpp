/*
 * Joins the dial, header and typed fields into one widget around a shared PersianTimePickerState,
 * which holds the time and the entry mode. A tap on the bottom button goes to the state, whose
 * entryModeChanged signal makes showEntryMode() swap the child widgets and move to the new box
 * size. Each animation step updates m_shownSize, which sizeHint() returns, and the resize that
 * follows lays the children out again. Time changes made by the children leave through the state's
 * timeChanged signal, forwarded as changed().
 */
#include "common/geometry/Placement.h"
#include "common/pickers/PersianTimePicker.h"

#include "common/controls/Buttons.h"
#include "common/pickers/PersianTimeDial.h"
#include "common/pickers/PersianTimeInput.h"
#include "common/pickers/PersianTimePickerHeader.h"
#include "common/theme/AppPalette.h"
#include "common/theme/Motion.h"

#include <QtGui/QScreen>

namespace dv {

namespace {

constexpr int kBottomRow = 48;
// "keyboard" and "access_time" of the bundled Material Icons font.
constexpr char32_t kKeyboardGlyph = 0xE312;
constexpr char32_t kClockGlyph = 0xE192;

// A square screen, or none at all, counts as vertical.
Qt::Orientation screenOrientation(const QWidget *widget)
{
    const QScreen *screen = widget->screen();
    if (!screen)
        return Qt::Vertical;
    const QSize size = screen->size();
    return size.width() > size.height() ? Qt::Horizontal : Qt::Vertical;
}

} // namespace

PersianTimePicker::PersianTimePicker(PersianTimePickerState::Options options, std::optional<Qt::Orientation> orientation,
                                     QWidget *parent)
    : QWidget(parent), m_state(new PersianTimePickerState(std::move(options), this)),
      m_orientation(orientation.value_or(screenOrientation(this)))
{
    AppIconButton::Options button;
    button.radius = 20;
    button.background = QColor(0, 0, 0, 0);
    button.iconSize = 24;
    button.iconColor = PaletteSlot::textSecondary;
    m_entryButton = new AppIconButton(button, this);
    // The state runs this callback before it changes mode, while m_input still exists, so valid
    // typed values are kept.
    connect(m_entryButton, &TapArea::tapped, this, [this] {
        m_state->toggleEntryMode([this] {
            if (m_input)
                m_input->save();
        });
    });
    connect(m_state, &PersianTimePickerState::timeChanged, this, &PersianTimePicker::changed);
    m_resize.setDuration(200);
    m_resize.setEasingCurve(easeInCurve());
    // A parent layout picks up the new sizeHint() after updateGeometry(); without a layout the
    // picker has to resize itself.
    connect(&m_resize, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shownSize = v.toSize();
        updateGeometry();
        if (!parentWidget() || !parentWidget()->layout())
            resize(m_shownSize);
    });
    connect(m_state, &PersianTimePickerState::entryModeChanged, this, &PersianTimePicker::showEntryMode);
    m_shownSize = boxSize();
    showEntryMode();
    resize(m_shownSize);
}

PersianTimePickerHeader *PersianTimePicker::header() const
{
    return m_header;
}

PersianTimeDial *PersianTimePicker::dial() const
{
    return m_dial;
}

PersianTimeInput *PersianTimePicker::input() const
{
    return m_input;
}

QSize PersianTimePicker::boxSize() const
{
    if (!m_state->isDialEntry())
        return QSize(328, 226);
    return m_orientation == Qt::Horizontal ? QSize(528, 304) : QSize(328, 484);
}

void PersianTimePicker::showEntryMode()
{
    if (m_state->isDialEntry()) {
        // deleteLater() acts only back in the event loop, so the old widget is hidden at once and
        // its pointer cleared by hand. Otherwise the null check on a quick switch back would find
        // the dying widget and build no new one.
        if (m_input) {
            m_input->hide();
            m_input->deleteLater();
            m_input = nullptr;
        }
        if (!m_header) {
            m_header = new PersianTimePickerHeader(m_state, m_orientation, this);
            m_header->show();
        }
        if (!m_dial) {
            m_dial = new PersianTimeDial(m_state, this);
            m_dial->show();
        }
    } else {
        for (QWidget *w : {static_cast<QWidget *>(m_header.data()), static_cast<QWidget *>(m_dial.data())}) {
            if (w) {
                w->hide();
                w->deleteLater();
            }
        }
        m_header = nullptr;
        m_dial = nullptr;
        if (!m_input) {
            m_input = new PersianTimeInput(m_state, this);
            m_input->show();
        }
    }
    updateEntryButton();
    const QSize target = boxSize();
    // A hidden picker takes its size directly. A switch during a running animation starts from the
    // size now shown, not from the full box, which avoids a jump.
    if (isVisible() && target != m_shownSize) {
        m_resize.stop();
        m_resize.setStartValue(m_shownSize);
        m_resize.setEndValue(target);
        m_resize.start();
    } else {
        m_shownSize = target;
        updateGeometry();
    }
    // New children need a geometry now, since a resize event may come later or not at all.
    placeChildren();
}

void PersianTimePicker::updateEntryButton()
{
    switch (m_state->entryMode()) {
    case PTimePickerEntryMode::dial:
        m_entryButton->setIcon(AppIcon::material(kKeyboardGlyph));
        m_entryButton->setToolTip(QStringLiteral("تغییر به حالت ورود دستی"));
        break;
    case PTimePickerEntryMode::input:
        m_entryButton->setIcon(AppIcon::material(kClockGlyph));
        m_entryButton->setToolTip(QStringLiteral("تغییر به حالت انتخاب از ساعت"));
        break;
    // toggleEntryMode() ignores a tap in these modes, so the button carries no icon or tooltip.
    case PTimePickerEntryMode::dialOnly:
    case PTimePickerEntryMode::inputOnly:
        m_entryButton->setIcon(AppIcon());
        m_entryButton->setToolTip(QString());
        break;
    }
}

void PersianTimePicker::placeChildren()
{
    const int w = width();
    const int h = height();
    const Placement placement(this);
    const QSize button = m_entryButton->sizeHint();
    const int bottom = h - kBottomRow;
    m_entryButton->setGeometry(placement.place(
        QRect(10, bottom + (kBottomRow - button.height()) / 2, button.width(), button.height())));
    if (m_input)
        m_input->setGeometry(0, 0, w, bottom);
    if (!m_header || !m_dial)
        return;
    if (m_orientation == Qt::Vertical) {
        // At 328 by 484 bottom is 436, so the dial is 256 square at y 156 and the header gets the
        // top 132.
        const int dialSide = std::max(0, w - 72);
        const int dialBox = dialSide + 48;
        m_header->setGeometry(0, 0, w, std::max(0, bottom - dialBox));
        m_dial->setGeometry(36, bottom - dialBox + 24, dialSide, dialSide);
    } else {
        const int half = w / 2;
        // At 528 by 304 half is 264 and bottom is 256, so the dial is 256 - 48 = 208 square,
        // centred in its half.
        const int dialSide = std::max(0, std::min(half, bottom) - 48);
        // Header and dial side by side, the header on the start side.
        const QRect headerBox = placement.place(QRect(0, 0, half, bottom));
        const QRect dialArea = placement.place(QRect(half, 0, w - half, bottom));
        m_header->setGeometry(headerBox);
        m_dial->setGeometry(dialArea.center().x() - dialSide / 2, dialArea.center().y() - dialSide / 2, dialSide,
                            dialSide);
    }
}

void PersianTimePicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void PersianTimePicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on each show; the state keeps the flag that limits the announcement to the first.
    m_state->announceInitialTime();
}

} // namespace dv
