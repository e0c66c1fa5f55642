/*
 * Runs a holder's event handlers and ties its page-event subscriptions to its lifetime. The
 * handler's coroutine is wrapped in a guard that hands an escaped exception to handlerFailed,
 * which by default reports to one process-wide observer or else to the log. Subscriptions are
 * gathered under one owner key, so closing or destruction withdraws them in a single call.
 */
#include "common/state/Bloc.h"

#include "common/state/PageEventRegistry.h"

#include <QtCore/QDebug>

namespace dv {

BlocBase::BlocBase(QString ownerKeyPrefix, QObject *parent)
    : QObject(parent), m_ownerKeyPrefix(std::move(ownerKeyPrefix))
{
}

BlocBase::~BlocBase()
{
    // A holder deleted without closing must not leave callbacks into freed memory.
    removeSubscriptions();
}

// The key is made on first use and then kept, because subscribing and removing must name the same
// owner.
QString BlocBase::ownerKey() const
{
    if (m_ownerKey.isEmpty())
        m_ownerKey = PageEventRegistry::uniqueOwnerKey(m_ownerKeyPrefix.isEmpty() ? QStringLiteral("bloc") : m_ownerKeyPrefix);
    return m_ownerKey;
}

QCoro::Task<> BlocBase::close()
{
    removeSubscriptions();
    markClosed();
    co_return;
}

void BlocBase::markClosed()
{
    // A second close passes here without emitting closed() again.
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closed();
}

namespace {
BlocBase::ErrorObserver &errorObserver()
{
    static BlocBase::ErrorObserver observer;
    return observer;
}
} // namespace

void BlocBase::setErrorObserver(ErrorObserver observer)
{
    errorObserver() = std::move(observer);
}

void BlocBase::handlerFailed(const std::exception_ptr &error)
{
    QString text;
    try {
        // Rethrowing is how the error's type and text are recovered from the pointer.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("unknown error");
    }
    if (errorObserver())
        errorObserver()(QString::fromLatin1(metaObject()->className()), text);
    else
        qWarning("%s: a handler failed: %s", metaObject()->className(), qUtf8Printable(text));
}

void BlocBase::subscribePageEvent(PageEventRegistry &registry, const QString &eventName,
                                  std::function<void(const QVariant &value)> callback)
{
    if (m_closed)
        return;
    // A holder stays with one registry, since removal goes only to the one remembered here.
    Q_ASSERT(!m_registry || m_registry == &registry);
    m_registry = &registry;
    registry.subscribe(eventName, makeEventCallback([callback = std::move(callback)](const QVariant &value, const EventReply &) {
                           callback(value);
                       }),
                       ownerKey());
}

void BlocBase::removeSubscriptions()
{
    if (!m_registry)
        return;
    m_registry->removeOwner(ownerKey());
    m_registry = nullptr;
}

void BlocBase::runHandler(QCoro::Task<> task)
{
    // The guard runs on by itself; the task's frame is released when it finishes.
    guard(QPointer<BlocBase>(this), std::move(task));
}

// Static, with a QPointer in the coroutine's frame, so that a holder deleted during the wait is
// seen as null and its failure is dropped, not reported through a dead object.
QCoro::Task<> BlocBase::guard(QPointer<BlocBase> self, QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (self)
            self->handlerFailed(std::current_exception());
    }
}

} // namespace dv
