/*
 * Stacks a page's body, drawer, dimming layer and two badges as children placed by hand, and ties
 * the badges to the session's events. The constructor takes over the session's present state, then
 * subscribes to both events under one owner key, which the destructor removes. An event sets its
 * flag at once; a badge is hidden directly but shown only if the flag still holds after a delay.
 * placeChildren() runs on show, on resize and when the drawer opens, and the order of its raise()
 * calls decides what lies on top.
 */
#include "common/clock/KitTimer.h"
#include "common/frames/PageScaffold.h"

#include "common/desktop/AppGlobals.h"
#include "common/frames/SessionEvents.h"
#include "common/icons/AppIcon.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/StatusBarStyle.h"
#include "common/state/PageEventRegistry.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>

#include <utility>

namespace dv {

namespace {

constexpr int kBadgeGap = 12;
constexpr int kDrawerWidth = 300;

} // namespace

// The dimmed page beside an open drawer; a tap on it closes the drawer.
class PageScaffold::Barrier : public QWidget {
public:
    explicit Barrier(PageScaffold *scaffold) : QWidget(scaffold), m_scaffold(scaffold) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 0x8A));
    }
    void mousePressEvent(QMouseEvent *) override { m_scaffold->closeDrawer(); }

private:
    PageScaffold *m_scaffold;
};

// A badge slot: a circle with its icon that slides in from the left when shown and back
// out when hidden.
class PageScaffold::Badge : public QWidget {
public:
    Badge(QString icon, QWidget *parent) : QWidget(parent), m_icon(std::move(icon))
    {
        // The badges lie over the body and are never hidden as widgets, so taps must pass through
        // them to the page.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_slide.setDuration(300);
        connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_offset = v.toDouble();
            update();
        });
    }

    void setShown(bool shown, bool animated)
    {
        // A repeated value is ignored only while the badge is at rest. During a slide the call
        // goes on, so an unanimated one can still stop the slide and put the badge in its final
        // place.
        if (shown == m_shown && m_slide.state() != QAbstractAnimation::Running)
            return;
        m_shown = shown;
        m_slide.stop();
        const double hidden = -1.0;
        if (!animated) {
            m_offset = shown ? 0.0 : hidden;
            update();
            return;
        }
        m_slide.setEasingCurve(shown ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
        // The slide starts from where the badge is now: hidden again at −0.4, it runs from −0.4 to
        // −1 without a jump.
        m_slide.setStartValue(m_offset);
        m_slide.setEndValue(shown ? 0.0 : hidden);
        m_slide.start();
    }
    bool isShownBadge() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_offset <= -1.0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The offset is a share of the widget's width: 0 is in place, −1 is fully out. The offline
        // badge's widget is 38 + 24 + 38 = 100 wide, so at −0.5 its circle lies at −50 and is
        // already out of sight; the store work's widget is 38 wide and its circle moves 38 pixels
        // in all.
        const QRectF circle(m_offset * width(), 0, kBadgeSize, kBadgeSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::background());
        painter.drawEllipse(circle);
        AppIcon::mdi(m_icon).paint(painter, circle, 22, AppPalette::actionIcon());
    }

private:
    QString m_icon;
    bool m_shown = false;
    double m_offset = -1.0;
    QVariantAnimation m_slide;
};

PageScaffold::PageScaffold(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    if (!m_options.key.isEmpty())
        setObjectName(m_options.key);
    setLayoutDirection(Qt::RightToLeft);
    if (m_options.body)
        m_options.body->setParent(this);
    if (m_options.drawer) {
        m_options.drawer->setParent(this);
        // Hidden explicitly, as Qt would otherwise show the drawer along with its parent; the
        // barrier below needs the same.
        m_options.drawer->hide();
    }
    m_barrier = new Barrier(this);
    m_barrier->hide();
    m_badgeView = new Badge(QStringLiteral("wifiOff"), this);
    m_workBadgeView = new Badge(QStringLiteral("databaseSync"), this);

    m_statusColor = m_options.statusColor.value_or(ThemeColor(PaletteSlot::header)).resolve();
    SystemChrome::apply({m_statusColor, m_options.lightStatusIcons.value_or(true)});

    // The session of the navigator the page opens in: the current tab's in
    // multi-window mode, the application's otherwise.
    if (QWidget *context = AppGlobals::toastHost()) {
        m_session = DependencyScope::find<SessionEvents>(context);
    }
    if (m_session) {
        // The present state is read directly instead of waiting for an event, so a page opened
        // while the connection is down has its badge from the start, without a slide.
        m_online = m_session->isRealtimeConnected();
        m_badge = !m_online;
        m_badgeView->setShown(m_badge, false);
        m_storeWork = m_session->isStoreWorkUnderWay();
        m_workBadge = m_storeWork;
        m_workBadgeView->setShown(m_workBadge, false);
        // Fixed or clock-made keys could be shared by two open pages; each gets its own.
        m_ownerKey = PageEventRegistry::uniqueOwnerKey(u"page_scaffold");
        m_registry = &m_session->pageEvents();
        // The callbacks hold a guarded pointer rather than the page itself, so a call that comes
        // after the page is gone does nothing.
        QPointer<PageScaffold> self(this);
        m_registry->subscribe(QString::fromUtf16(kOnlineChangedEvent),
                              makeEventCallback([self](const QVariant &value, const EventReply &) {
                                  if (self)
                                      self->onlineChanged(value.toBool());
                              }),
                              m_ownerKey);
        m_registry->subscribe(QString::fromUtf16(kStoreWorkChangedEvent),
                              makeEventCallback([self](const QVariant &value, const EventReply &) {
                                  if (self)
                                      self->storeWorkChanged(value.toBool());
                              }),
                              m_ownerKey);
    }
}

PageScaffold::~PageScaffold()
{
    // One key covers both subscriptions. The registry is held as a plain pointer, so the session
    // has to outlive the page; a page built without a session has no registry and nothing to
    // remove.
    if (m_registry && !m_ownerKey.isEmpty())
        m_registry->removeOwner(m_ownerKey);
}

void PageScaffold::attachToSession()
{
    if (m_attached)
        return;
    m_attached = true;
    if (!m_session)
        m_session = DependencyScope::find<SessionEvents>(this);
}

void PageScaffold::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    attachToSession();
    placeChildren();
}

void PageScaffold::setStatusColor(std::optional<ThemeColor> color, std::optional<bool> lightStatusIcons)
{
    m_options.statusColor = color;
    m_options.lightStatusIcons = lightStatusIcons;
    const QColor next = color.value_or(ThemeColor(PaletteSlot::header)).resolve();
    if (next == m_statusColor)
        return;
    m_statusColor = next;
    SystemChrome::apply({next, lightStatusIcons.value_or(!isDarkMode())});
}

void PageScaffold::onlineChanged(bool online)
{
    if (online) {
        // The flag is what a pending offline timer reads: a drop at 0 ms and a return at 200 ms
        // leave it true when the timer fires at 350.
        m_online = true;
        setBadge(false);
        KitTimer::singleShot(kBadgeDelayMs, this, [this] { update(); });
    } else {
        m_online = false;
        update();
        // The badge only comes when the connection stays down for the delay: a quick
        // drop and return must not leave it showing while online.
        KitTimer::singleShot(kBadgeDelayMs, this, [this] {
            if (!m_online)
                setBadge(true);
        });
    }
}

void PageScaffold::setBadge(bool shown)
{
    m_badge = shown;
    // The badge slides only on a visible page; on a hidden one it jumps to its end state, so no
    // old slide plays when the page is shown.
    m_badgeView->setShown(shown, isVisible());
    update();
}

void PageScaffold::storeWorkChanged(bool underWay)
{
    m_storeWork = underWay;
    if (!underWay) {
        setWorkBadge(false);
        return;
    }
    // The timer is not cancelled when the work ends; it reads the flag again as it fires. Work of
    // 200 ms has cleared the flag by then and shows no badge.
    KitTimer::singleShot(kBadgeDelayMs, this, [this] {
        if (m_storeWork)
            setWorkBadge(true);
    });
}

void PageScaffold::setWorkBadge(bool shown)
{
    m_workBadge = shown;
    m_workBadgeView->setShown(shown, isVisible());
}

// The second slot starts 38 + 2 · 12 = 62 pixels to the right of the first.
QRect PageScaffold::storeWorkSlot() const { return badgeSlot().translated(kBadgeSize + 2 * kBadgeGap, 0); }

QRect PageScaffold::badgeSlot() const
{
    // In multi-window mode the badge must clear the 45 pixels kept for the tab bar. At a height of
    // 600 its slot runs from 502 to 540, and the body ends at 555.
    const int bottom = AppGlobals::multiWindowMode() ? 60 : 10;
    return QRect(0, height() - bottom - kBadgeSize, kBadgeSize, kBadgeSize);
}

void PageScaffold::placeChildren()
{
    const int room = AppGlobals::multiWindowMode() ? kTabBarRoom : 0;
    if (m_options.body)
        m_options.body->setGeometry(0, 0, width(), std::max(0, height() - room));
    // The row of the offline slot, two gaps and the store work's slot.
    const QRect slot = badgeSlot();
    m_badgeView->setGeometry(slot.left(), slot.top(), kBadgeSize + 2 * kBadgeGap + kBadgeSize, kBadgeSize);
    m_badgeView->raise();
    m_workBadgeView->setGeometry(storeWorkSlot());
    m_workBadgeView->raise();
    m_barrier->setGeometry(rect());
    if (m_options.drawer && m_drawerOpen) {
        // Raised after the badges and before the drawer: the badges are dimmed with the page,
        // while the drawer stays bright and takes its own taps.
        m_barrier->raise();
        // The drawer comes in from the start side, the right of a right-to-left page.
        // A drawer of a fixed width keeps it: placed narrower, its start side would be cut.
        const int own = m_options.drawer->minimumWidth() > 0 ? m_options.drawer->minimumWidth() : kDrawerWidth;
        // A page narrower than the drawer limits it: a minimum width of 360 on a 320-pixel page
        // gives 320, from the left edge on.
        const int w = std::min(own, width());
        // Above the shell's tab bar too, so the drawer's last entries stay in reach.
        m_options.drawer->setGeometry(width() - w, 0, w, std::max(0, height() - room));
        m_options.drawer->raise();
    }
}

void PageScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void PageScaffold::openDrawer()
{
    if (!m_options.drawer)
        return;
    // The flag has to be set before placeChildren(), which places and raises the drawer only while
    // it is open.
    m_drawerOpen = true;
    m_barrier->show();
    m_options.drawer->show();
    placeChildren();
    update();
}

void PageScaffold::closeDrawer()
{
    if (!m_options.drawer)
        return;
    m_drawerOpen = false;
    m_barrier->hide();
    m_options.drawer->hide();
    update();
}

void PageScaffold::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_options.background.value_or(ThemeColor(PaletteSlot::background)).resolve());
}

} // namespace dv
