#include "ModalRoute.h"

#include "common/routing/DependencyScope.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <QtCore/QTimer>

namespace dv {

namespace {
// The open routes of each window, bottom first.
QHash<const QWidget *, QList<QPointer<ModalRoute>>> &allRoutes()
{
    static QHash<const QWidget *, QList<QPointer<ModalRoute>>> routes;
    return routes;
}

QList<QPointer<ModalRoute>> routesOf(const QWidget *window)
{
    return allRoutes().value(window);
}

void setRoutesOf(const QWidget *window, QList<QPointer<ModalRoute>> routes)
{
    routes.removeAll(QPointer<ModalRoute>());
    if (routes.isEmpty())
        allRoutes().remove(window);
    else
        allRoutes().insert(window, routes);
}
} // namespace

ModalRoute::ModalRoute(QWidget *context, bool dismissible, QColor barrier, int enterMs, int leaveMs)
    : QWidget(context ? context->window() : nullptr), m_window(context ? context->window() : nullptr),
      m_dismissible(dismissible), m_barrier(barrier), m_enterMs(enterMs), m_leaveMs(leaveMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // What the dialog's content looks up (the session, the tab's objects) is what its
    // opener has, not only what the whole window has.
    if (context)
        DependencyScope::setOpener(this, context);
    hide();
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        placeContent();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_closing)
            return;
        m_done = true;
        // Gone from the screen before anyone hears that it closed.
        hide();
        Q_EMIT finished(m_result);
        wakeWaiters();
        deleteLater();
    });
    if (m_window)
        m_window->installEventFilter(this);
}

ModalRoute::~ModalRoute()
{
    // A route taken down with its window still answers those who wait for it.
    wakeWaiters();
    for (auto it = allRoutes().begin(); it != allRoutes().end();) {
        it->removeIf([this](const QPointer<ModalRoute> &route) { return !route || route.data() == this; });
        it = it->isEmpty() ? allRoutes().erase(it) : std::next(it);
    }
}

void ModalRoute::setContent(QWidget *content)
{
    m_content = content;
    m_content->setParent(this);
}

void ModalRoute::open()
{
    if (!m_window)
        return;
    // No text field behind the route keeps the keyboard.
    if (auto *focused = QApplication::focusWidget())
        focused->clearFocus();
    auto routes = routesOf(m_window);
    routes.append(this);
    setRoutesOf(m_window, routes);
    setGeometry(m_window->rect());
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    placeContent();
    animateTo(1, m_enterMs);
}

void ModalRoute::close(const QVariant &result)
{
    if (m_closing)
        return;
    m_closing = true;
    m_result = result;
    // The route no longer counts as open: the next back action goes to the one below.
    if (m_window) {
        auto routes = routesOf(m_window);
        routes.removeAll(QPointer<ModalRoute>(this));
        setRoutesOf(m_window, routes);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animateTo(0, m_leaveMs);
}

void ModalRoute::back()
{
    if (m_dismissible)
        close();
}

// Waiters are resumed from a timer of their own rather than a queued signal of
// the route, which would be lost when the route is deleted first.
struct ModalRoute::ResultAwaiter {
    ModalRoute *route;
    std::shared_ptr<QVariant> result = std::make_shared<QVariant>();

    bool await_ready() const { return route->m_done; }
    void await_suspend(std::coroutine_handle<> handle) { route->m_waiters.push_back({handle, result}); }
    QVariant await_resume() const { return *result; }
};

QCoro::Task<QVariant> ModalRoute::result()
{
    if (m_done) {
        // A copy: QCoro's promise moves from an lvalue it is given, which would empty
        // the result for the next caller.
        QVariant copy = m_result;
        co_return copy;
    }
    ResultAwaiter awaiter{this};
    // After the wait the route may be gone: only the shared result is read.
    co_await awaiter;
    co_return *awaiter.result;
}

void ModalRoute::wakeWaiters()
{
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (auto &waiter : waiters) {
        *waiter.result = m_result;
        QTimer::singleShot(0, qApp, [handle = waiter.handle] { handle.resume(); });
    }
}

void ModalRoute::animateTo(double target, int duration)
{
    m_animation.stop();
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(target);
    m_animation.setDuration(std::max(1, duration));
    m_animation.start();
}

QList<ModalRoute *> ModalRoute::openRoutes(const QWidget *window)
{
    QList<ModalRoute *> open;
    for (const auto &route : routesOf(window)) {
        if (route && !route->isClosing())
            open.append(route);
    }
    return open;
}

ModalRoute *ModalRoute::topmost(const QWidget *window)
{
    const auto open = openRoutes(window);
    return open.isEmpty() ? nullptr : open.last();
}

ModalRoute *ModalRoute::of(const QWidget *widget)
{
    for (auto *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *route = qobject_cast<ModalRoute *>(w))
            return route;
    }
    return nullptr;
}

void ModalRoute::popAbove(const QWidget *context, const QVariant &result)
{
    if (!context)
        return;
    if (auto *top = topmost(context->window()))
        top->close(result);
}

void ModalRoute::paintBackdrop(QPainter &painter)
{
    QColor barrier = m_barrier;
    barrier.setAlphaF(barrier.alphaF() * m_progress);
    painter.fillRect(rect(), barrier);
}

void ModalRoute::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackdrop(painter);
}

void ModalRoute::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_content && m_content->geometry().contains(event->position().toPoint()))
        return;
    back();
}

void ModalRoute::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (topmost(m_window) == this)
            back();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalRoute::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        setGeometry(m_window->rect());
    return QWidget::eventFilter(watched, event);
}

void ModalRoute::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

} // namespace dv
