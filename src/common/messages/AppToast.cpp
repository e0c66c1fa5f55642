/*
 * Shows short messages as cards that slide over a window area, and copies text to the clipboard
 * with such a message as confirmation. showToast and AppToast::show find the area and create a
 * ToastEntry as its child, which builds its card and then runs on timers. The flags m_shown and
 * m_closing decide targetOffset, redraw animates m_offset toward it, and place turns the offset
 * into a position. A toast that is not persistent counts down in tick and ends in close, which
 * also deletes it.
 */
#include "AppToast.h"

#include "common/clock/KitTimer.h"
#include "common/controls/Surface.h"
#include "common/desktop/AppGlobals.h"
#include "common/icons/IconView.h"
#include "common/text/AppText.h"
#include "common/theme/Motion.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace dv {

namespace {
constexpr const char *kOverlayArea = "dvOverlayArea";

class ToastCard : public QWidget {
public:
    ToastCard(QColor color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintSurface(painter, QRectF(rect()).adjusted(2, 1, -2, -3), CornerRadii::all(10), m_color, 1);
    }

private:
    QColor m_color;
};
} // namespace

// The switches over the status have no default, so a compiler can warn about an enumerator that
// was added but not handled. The return after them serves values outside the enumeration.
QString toastStatusName(ToastStatus status)
{
    switch (status) {
    case ToastStatus::success: return QStringLiteral("ToastStatus.success");
    case ToastStatus::error: return QStringLiteral("ToastStatus.error");
    case ToastStatus::message: return QStringLiteral("ToastStatus.message");
    }
    return {};
}

QColor toastColor(ToastStatus status)
{
    switch (status) {
    case ToastStatus::success: return QColor(0x00, 0x89, 0x7B);
    case ToastStatus::error: return QColor(0xF4, 0x51, 0x1E);
    case ToastStatus::message: return QColor(0x5E, 0x35, 0xB1);
    }
    return {};
}

AppIcon toastIcon(ToastStatus status)
{
    switch (status) {
    case ToastStatus::success: return AppIcon::mdi(QStringLiteral("checkCircle"));
    case ToastStatus::error: return AppIcon::mdi(QStringLiteral("exclamationThick"));
    case ToastStatus::message: return AppIcon::mdi(QStringLiteral("messageBulleted"));
    }
    return {};
}

void markOverlayArea(QWidget *widget)
{
    if (widget)
        widget->setProperty(kOverlayArea, true);
}

// The walk begins with the context itself and takes the nearest marked widget. It stops at the
// first window, so a toast for a dialog stays in the dialog instead of reaching the window behind
// it. A null context gives null.
QWidget *overlayAreaOf(QWidget *context)
{
    for (auto *w = context; w; w = w->parentWidget()) {
        if (w->property(kOverlayArea).toBool() || w->isWindow())
            return w;
    }
    return nullptr;
}

ToastEntry *AppToast::show(QWidget *context, QWidget *overlay) const
{
    QWidget *area = overlay ? overlay : overlayAreaOf(context);
    if (!area)
        return nullptr;
    // The area owns the entry as its parent, and the entry also deletes itself after closing, so a
    // caller that keeps the pointer must expect it to go away.
    return new ToastEntry(*this, area);
}

ToastEntry *showToast(const QString &text, bool isError, bool persistent)
{
    QWidget *area = AppGlobals::toastHost();
    if (!area)
        return nullptr;
    AppToast toast{text, isError ? ToastStatus::error : ToastStatus::message, persistent};
    return toast.show(area, area);
}

ToastEntry::ToastEntry(const AppToast &toast, QWidget *area) : QWidget(area), m_toast(toast)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Mirrors the row in build: the icon, added first, stands on the right and the text to its
    // left.
    setLayoutDirection(Qt::RightToLeft);
    // Taken once, before build uses it to limit the text width. A later resize moves the card but
    // does not wrap the text again.
    m_screen = area->size();
    area->installEventFilter(this);
    setGeometry(area->rect());
    build();
    m_move.setDuration(200);
    connect(&m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toDouble();
        place();
    });
    // Newest on top of whatever the area shows, other toasts included.
    raise();
    show();
    place();
    // The card first stands at −90; setting m_shown afterwards changes the target and starts the
    // slide in.
    KitTimer::singleShot(100, this, [this] {
        m_shown = true;
        redraw();
    });
    // A persistent toast gets no countdown and stays until close is called or its area is
    // destroyed.
    if (!m_toast.persistent)
        KitTimer::singleShot(500, this, [this] { tick(); });
}

void ToastEntry::build()
{
    m_card = new ToastCard(toastColor(m_toast.kind), this);
    auto *row = new QHBoxLayout(m_card);
    // The card paints its surface inset by 2, 1, 2 and 3, so these margins leave an even 15 inside
    // the painted edge.
    row->setContentsMargins(17, 16, 17, 18);
    row->setSpacing(5);
    row->setSizeConstraint(QLayout::SetFixedSize);
    auto *icon = new IconView(toastIcon(m_toast.kind), 40, QColor(Qt::white), m_card);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    AppTextOptions text;
    text.color = QColor(Qt::white);
    text.size = 22;
    m_label = new AppText(m_toast.text, text, m_card);
    // At most the screen width minus 65, so long texts wrap.
    const int widest = std::max(80, m_screen.width() - 65 - 45);
    // In an area 400 wide the limit is 400 − 65 − 45 = 290. The floor of 80 keeps the width usable
    // in a very narrow area. Shorter texts keep their natural width.
    const int natural = m_label->sizeHint().width();
    m_label->setFixedWidth(std::min(natural, widest));
    // Depends on the width fixed just before, since wrapping decides the height.
    m_label->setFixedHeight(m_label->heightForWidth(m_label->width()));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    m_card->adjustSize();
}

double ToastEntry::targetOffset() const
{
    if (m_shown && !m_closing)
        return AppGlobals::multiWindowMode() ? 50 : 30;
    return -90;
}

void ToastEntry::redraw()
{
    m_move.stop();
    m_move.setEasingCurve(m_shown && !m_closing ? easeOutCurve() : easeInCurve());
    // Starting from the present offset lets a toast closed in mid-slide turn back without a jump.
    m_move.setStartValue(m_offset);
    m_move.setEndValue(targetOffset());
    m_move.start();
}

// The countdown starts at 2: the calls at 500 and 1500 lower it to 1 and 0, and the one at 2500
// closes the toast.
void ToastEntry::tick()
{
    if (!parentWidget())
        return;
    if (m_countdown > 0) {
        --m_countdown;
        KitTimer::singleShot(1000, this, [this] { tick(); });
        return;
    }
    close();
}

void ToastEntry::close()
{
    if (m_closing)
        return;
    // Must precede redraw, which reads it to aim at −90. It also makes repeated calls harmless and
    // keeps the target hidden if the delayed m_shown is set only afterwards.
    m_closing = true;
    redraw();
    // Matches the 200 of the slide, so the entry lives until the card has moved out.
    KitTimer::singleShot(200, this, [this] { deleteLater(); });
}

void ToastEntry::place()
{
    if (!m_card)
        return;
    // In an area 800 high, a card 74 high at offset 30 gets y = 800 − 30 − 74 = 696; at −90 it
    // gets 816, below the edge.
    const QSize card = m_card->size();
    const int x = width() - 20 - card.width();
    // Hidden below the edge, the card is drawn from its bottom at the offset.
    const int y = height() - static_cast<int>(std::lround(m_offset)) - card.height();
    m_card->move(x, y);
}

bool ToastEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // Qt does not resize a child along with its parent, so the entry follows the area itself.
        // The event is then passed on and the area still handles it.
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void copyToClipboard(const QString &text, QWidget *context, std::function<void()> onCopied, const QString &message)
{
    auto *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(text, QClipboard::Clipboard);
    // A failed write is not reported; what follows runs only after a successful one.
    if (clipboard->text(QClipboard::Clipboard) != text)
        return;
    // Runs before the toast. The context is only tested for null and never dereferenced, so the
    // callback may even delete it.
    if (onCopied)
        onCopied();
    if (context)
        showToast(message, false);
}

} // namespace dv
