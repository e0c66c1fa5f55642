#include "common/controls/QuickActionBar.h"

#include "common/controls/Buttons.h"
#include "common/theme/AppPalette.h"
#include "common/theme/Motion.h"
#include "common/theme/ThemeChange.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>

namespace dv {

namespace {

// The panel's column: the command field (50), a gap of 10 and the action row (56),
// centred in the open box.
constexpr int kSidePadding = 10;
constexpr int kTopPadding = 7;
constexpr int kDimAlpha = 0x8A;

bool isBackKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Escape || key == Qt::Key_Back;
}

bool isBackButton(const QEvent *event)
{
    return event->type() == QEvent::MouseButtonPress
        && static_cast<const QMouseEvent *>(event)->button() == Qt::BackButton;
}

} // namespace

// The rest of the bar's parent while the bar is open: dimmed with the bar's motion, and
// any press on it closes the bar instead of reaching the page below.
class QuickActionBar::DimmedArea : public QWidget {
public:
    DimmedArea(QuickActionBar *bar, QWidget *parent) : QWidget(parent), m_bar(bar) { hide(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(kDimAlpha * std::clamp(m_bar->openness(), 0.0, 1.0)))));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_bar->collapse();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

private:
    QuickActionBar *m_bar;
};

QuickActionBar::QuickActionBar(QList<QuickAction> actions, QWidget *parent)
    : QWidget(parent), m_button(new QuickActionButton(this)), m_panel(new QuickActionPanel(std::move(actions), this))
{
    connect(m_button, &TapArea::tapped, this, &QuickActionBar::expand);
    connect(m_panel, &QuickActionPanel::submitted, this, &QuickActionBar::submitted);
    connect(m_panel, &QuickActionPanel::actionTriggered, this, &QuickActionBar::actionTriggered);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    m_panel->hide();
    if (parent) {
        m_dim = new DimmedArea(this, parent);
        parent->installEventFilter(this);
    }
    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(easeInOutCurve());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_openness = value.toDouble();
        place();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_dim && !m_expanded)
            m_dim->hide();
        place();
    });
}

QuickActionBar::~QuickActionBar()
{
    if (m_watching)
        qApp->removeEventFilter(this);
    delete m_dim.data();
}

double QuickActionBar::cornerRadius() const
{
    return kCollapsedRadius * (1.0 - std::clamp(m_openness, 0.0, 1.0));
}

QSize QuickActionBar::sizeHint() const
{
    const QSize open(std::max(kMinOpenWidth, m_panel->sizeHint().width() + 2 * kSidePadding), kOpenHeight);
    const auto mix = [this](int a, int b) { return int(std::lround(a + (b - a) * m_openness)); };
    return QSize(mix(kCollapsedSize, open.width()), mix(kCollapsedSize, open.height()));
}

void QuickActionBar::expand()
{
    setExpanded(true);
}

void QuickActionBar::collapse()
{
    setExpanded(false);
}

void QuickActionBar::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // The content swaps at once; the box carries the motion.
    m_panel->setVisible(expanded);
    m_button->setVisible(!expanded);
    if (expanded) {
        m_panel->searchField()->setFocus();
        if (m_dim) {
            placeDimmedArea();
            m_dim->show();
            m_dim->stackUnder(this);
        }
    } else if (m_panel->searchField()->hasFocus()) {
        m_panel->searchField()->clearFocus();
    }
    // The back action is the bar's only while it is open.
    if (expanded != m_watching) {
        m_watching = expanded;
        if (expanded)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
    m_animation.stop();
    m_animation.setStartValue(m_openness);
    m_animation.setEndValue(expanded ? 1.0 : 0.0);
    if (isVisible()) {
        m_animation.start();
    } else {
        m_openness = expanded ? 1.0 : 0.0;
        if (m_dim && !expanded)
            m_dim->hide();
        place();
    }
    updateGeometry();
}

bool QuickActionBar::isOwnTarget(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    if (widget == this || widget == m_dim || isAncestorOf(widget))
        return true;
    // Without a focused widget, keys go to the window itself.
    return widget == window() && !QApplication::focusWidget();
}

bool QuickActionBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeDimmedArea();
    // Under a page pushed above its own, the bar leaves the back action to that page.
    if (m_expanded && isVisible() && (isBackKey(event) || isBackButton(event)) && isOwnTarget(watched)) {
        event->accept();
        collapse();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool QuickActionBar::event(QEvent *event)
{
    if (isThemeChange(event))
        update();
    else if (event->type() == QEvent::ZOrderChange && m_dim && m_dim->isVisible())
        m_dim->stackUnder(this);
    return QWidget::event(event);
}

void QuickActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = std::min({cornerRadius(), width() / 2.0, height() / 2.0});
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::header());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

void QuickActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void QuickActionBar::placeDimmedArea()
{
    if (m_dim && parentWidget())
        m_dim->setGeometry(parentWidget()->rect());
}

void QuickActionBar::place()
{
    // The bar grows from its bottom corner at the start side, the right of the page.
    m_button->setGeometry(width() - kCollapsedSize, height() - kCollapsedSize, kCollapsedSize, kCollapsedSize);
    // The panel keeps its open size while the box grows over it, so it is uncovered
    // rather than squeezed.
    const int openHint = std::max(kMinOpenWidth, m_panel->sizeHint().width() + 2 * kSidePadding);
    const int openWidth = m_animation.state() == QAbstractAnimation::Running ? std::max(width(), openHint) : width();
    m_panel->setGeometry(width() - openWidth + kSidePadding, height() - kOpenHeight + kTopPadding,
                         openWidth - 2 * kSidePadding, kOpenHeight - 2 * kTopPadding);
    if (m_dim && m_dim->isVisible())
        m_dim->update();
    update();
    updateGeometry();
}

} // namespace dv
