#include "shell/RouteNavigator.h"

#include "common/desktop/DesktopTab.h"
#include "shell/RoutePages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QPainter>

#include <algorithm>
#include <utility>

namespace dv {

struct RouteNavigator::Waiter {
    std::coroutine_handle<> handle;
    QVariant result;
    bool done = false;
};

namespace {

// Suspends until the entry's page is closed; the result is read from the shared
// waiter, as the navigator may be gone by then.
// It has a constructor on purpose: g++ 12 destroys the members of an aggregate temporary
// built inside a co_await expression twice, which here released the waiter once too
// often and let the page's closing write into freed memory.
struct PageClosed {
    explicit PageClosed(std::shared_ptr<RouteNavigator::Waiter> shared) : waiter(std::move(shared)) {}
    std::shared_ptr<RouteNavigator::Waiter> waiter;
    bool await_ready() const { return waiter->done; }
    void await_suspend(std::coroutine_handle<> handle) { waiter->handle = handle; }
    QVariant await_resume() const { return waiter->result; }
};

} // namespace

RouteNavigator::RouteNavigator(RouterKind kind, const QString &firstLocation, QWidget *parent)
    : QWidget(parent), m_kind(kind)
{
    setLayoutDirection(Qt::RightToLeft);
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setDuration(kTransitionMs);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        m_before = {};
        m_after = {};
        if (QWidget *page = currentPage())
            page->show();
        update();
    });
    m_entries.push_back(makeEntry(firstLocation));
    showTop(true, {});
}

RouteNavigator::~RouteNavigator() = default;

RouteNavigator *RouteNavigator::of(const QWidget *context)
{
    return dynamic_cast<RouteNavigator *>(PageNavigator::of(context));
}

RouteNavigator::Entry RouteNavigator::makeEntry(const QString &location)
{
    RouteRequest request;
    request.location = location;
    request.router = m_kind;
    request.route = routeAtPath(pathOfLocation(location), m_kind);
    if (request.route)
        request.value = decodeRouteLocation(*request.route, location);
    else
        qWarning().noquote() << "router: no route at" << location;
    Entry entry;
    entry.location = location;
    entry.page = RoutePages::build(request, this);
    entry.page->hide();
    entry.waiter = std::make_shared<Waiter>();
    return entry;
}

QCoro::Task<QVariant> RouteNavigator::push(QString location)
{
    const QPixmap before = isVisible() && currentPage() ? currentPage()->grab() : QPixmap();
    m_entries.push_back(makeEntry(location));
    const auto waiter = m_entries.back().waiter;
    showTop(true, before);
    co_return co_await PageClosed(waiter);
}

QCoro::Task<bool> RouteNavigator::maybeGoBack()
{
    if (!canGoBack())
        co_return false;
    QPointer<RouteNavigator> self(this);
    QPointer<QWidget> page = currentPage();
    if (auto *guarded = dynamic_cast<PageWillPop *>(page.data())) {
        const bool allowed = co_await guarded->willPop();
        if (!allowed || !self || page != self->currentPage())
            co_return false;
    }
    self->goBack();
    co_return true;
}

void RouteNavigator::goBack(const QVariant &result)
{
    if (!canGoBack())
        return;
    const QPixmap before = isVisible() && currentPage() ? currentPage()->grab() : QPixmap();
    Entry top = std::move(m_entries.back());
    m_entries.pop_back();
    showTop(false, before);
    release(top, result);
}

void RouteNavigator::popToFirst()
{
    while (canGoBack())
        goBack();
}

void RouteNavigator::go(const QString &location)
{
    const QPixmap before = isVisible() && currentPage() ? currentPage()->grab() : QPixmap();
    std::vector<Entry> old = std::move(m_entries);
    m_entries.clear();
    m_entries.push_back(makeEntry(location));
    showTop(true, before);
    // The replaced pages close from the top down, each with no value.
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        release(*it, QVariant());
}

void RouteNavigator::release(Entry &entry, const QVariant &result)
{
    if (entry.page) {
        entry.page->hide();
        entry.page->deleteLater();
    }
    auto waiter = entry.waiter;
    // A page closes once: a second release must not resume an opener that has already
    // gone on (and whose frame may be gone with it).
    if (!waiter || waiter->done)
        return;
    waiter->result = result;
    waiter->done = true;
    // The opener goes on from the event loop, not from inside this call.
    if (const auto handle = std::exchange(waiter->handle, {}))
        QTimer::singleShot(0, qApp, [waiter, handle] { handle.resume(); });
}

void RouteNavigator::showTop(bool forward, const QPixmap &before)
{
    for (std::size_t i = 0; i + 1 < m_entries.size(); ++i) {
        if (m_entries[i].page)
            m_entries[i].page->hide();
    }
    QWidget *top = currentPage();
    if (top) {
        top->setGeometry(rect());
        top->raise();
    }
    if (!before.isNull() && top && isVisible()) {
        m_before = before;
        m_forward = forward;
        top->show();
        m_after = top->grab();
        top->hide();
        m_transition.stop();
        m_transition.start();
    } else if (top) {
        top->show();
    }
    Q_EMIT locationChanged(location());
}

QString RouteNavigator::location() const
{
    return m_entries.empty() ? QString() : m_entries.back().location;
}

QString RouteNavigator::path() const
{
    return pathOfLocation(location());
}

QWidget *RouteNavigator::currentPage() const
{
    return m_entries.empty() ? nullptr : m_entries.back().page.data();
}

QStringList RouteNavigator::locations() const
{
    QStringList list;
    for (const auto &entry : m_entries)
        list << entry.location;
    return list;
}

void RouteNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (auto &entry : m_entries) {
        if (entry.page)
            entry.page->setGeometry(rect());
    }
}

void RouteNavigator::paintEvent(QPaintEvent *)
{
    if (!isAnimating() || m_before.isNull())
        return;
    // The shared-axis zoom: the old page grows a little and fades out while the new
    // one grows into place and fades in; going back runs the same backwards.
    const double t = m_transition.currentValue().toDouble();
    const double progress = m_forward ? t : 1 - t;
    const QPixmap &below = m_forward ? m_before : m_after;
    const QPixmap &above = m_forward ? m_after : m_before;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    auto draw = [&](const QPixmap &picture, double scale, double opacity) {
        painter.save();
        painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        painter.drawPixmap(rect(), picture);
        painter.restore();
    };
    draw(below, 1.0 + 0.1 * progress, 1.0 - progress);
    draw(above, 0.8 + 0.2 * progress, progress);
}

QString routeLocationIn(RouterKind kind, const QString &routeName, const RouteArguments &arguments)
{
    const RouteEntry *route = findRoute(routeName);
    const QString path = route ? route->path(kind).toString() : u'/' + routeName;
    return routeLocation(path, arguments);
}

bool goToRoute(const QWidget *context, const QString &routeName, const RouteArguments &arguments)
{
    RouteNavigator *navigator = RouteNavigator::of(context);
    if (!navigator || !findRoute(routeName))
        return false;
    navigator->go(routeLocationIn(navigator->kind(), routeName, arguments));
    return true;
}

} // namespace dv
