/*
 * Delivers named events to the callbacks subscribed to them and remembers the last value of each
 * event. A notifier per event name holds listeners and value; a second table lists callbacks by
 * owner, so that they can be found from the owner's key alone. Subscribing fills both tables, and
 * removal has to clear both. Publishing stores the value first and then calls the listeners in
 * order. Large values that are replaced or dropped are released on a worker.
 */
#include "common/state/PageEventRegistry.h"

#include "common/state/WorkerFuture.h"

#include <QtCore/QDebug>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <atomic>
#include <exception>

namespace dv {

namespace {

bool isList(const QVariant &value) { return value.typeId() == QMetaType::QVariantList; }
bool isMap(const QVariant &value) { return value.typeId() == QMetaType::QVariantMap; }

qsizetype sizeOf(const QVariant &value)
{
    if (isList(value))
        return static_cast<const QVariantList *>(value.constData())->size();
    return isMap(value) ? static_cast<const QVariantMap *>(value.constData())->size() : 0;
}

// Above this a value dropped by the bus is freed on a pool thread: the list of a field update
// over a whole agency takes a fifth of a second to free.
constexpr qsizetype kLongValue = 1000;

// A list, or a map and the lists and maps it holds: a notice's payload and its members.
bool isLong(const QVariant &value)
{
    // Members are counted one level deep: a map of 2 members, one of them a list of 1200, counts
    // 1202 and is long; exactly 1000 is not.
    qsizetype count = sizeOf(value);
    if (isMap(value)) {
        for (const QVariant &member : *static_cast<const QVariantMap *>(value.constData()))
            count += sizeOf(member);
    }
    return count > kLongValue;
}

void letGo(QVariant value)
{
    if (isLong(value))
        releaseOnWorker(std::move(value));
}

} // namespace

EventCallback makeEventCallback(EventCallbackFunction function)
{
    return std::make_shared<const EventCallbackFunction>(std::move(function));
}

EventNotifier::~EventNotifier() { letGo(std::move(m_value)); }

void EventNotifier::setValue(const QVariant &value) { letGo(std::exchange(m_value, value)); }

void EventNotifier::addListener(const EventCallback &callback)
{
    if (!m_disposed)
        m_listeners.append(callback);
}

bool EventNotifier::removeListener(const EventCallback &callback)
{
    // Callbacks are shared pointers, so a match means the same callback object, not equal code.
    const qsizetype at = m_listeners.indexOf(callback);
    if (at < 0)
        return false;
    m_listeners.removeAt(at);
    return true;
}

void EventNotifier::notifyListeners()
{
    if (m_disposed)
        return;
    // The round walks a copy, since a listener may subscribe or unsubscribe while it runs. One
    // added now waits for the next round; one removed before its turn is skipped by the check
    // below.
    const QList<EventCallback> round = m_listeners;
    for (const EventCallback &callback : round) {
        if (m_disposed || !m_listeners.contains(callback))
            continue;
        try {
            (*callback)(m_value, EventReply());
        } catch (const std::exception &e) {
            qDebug("page event listener failed: %s", e.what());
        } catch (...) {
            qDebug("page event listener failed");
        }
    }
}

void EventNotifier::dispose()
{
    m_disposed = true;
    m_listeners.clear();
}

PageEventRegistry &PageEventRegistry::instance()
{
    // Each thread has its own registry, so a publish reaches only callbacks subscribed through the
    // same thread's instance.
    thread_local PageEventRegistry registry;
    return registry;
}

QString PageEventRegistry::uniqueOwnerKey(QStringView prefix)
{
    // Shared by all threads, hence atomic. With the prefix "bloc" and number 1 the key is
    // "bloc_1"; a prefix already ending in an underscore gets no second one.
    static std::atomic<quint64> counter{0};
    const quint64 number = ++counter;
    QString key = prefix.toString();
    if (!key.isEmpty() && !key.endsWith(u'_'))
        key += u'_';
    return key + QString::number(number);
}

std::shared_ptr<EventNotifier> PageEventRegistry::notifierFor(const QString &eventName)
{
    auto &slot = m_notifiers[eventName];
    if (!slot)
        slot = std::make_shared<EventNotifier>();
    return slot;
}

PageEventRegistry &PageEventRegistry::subscribe(const QString &eventName, const EventCallback &callback,
                                                const QString &ownerKey)
{
    if (eventName.isEmpty() || !callback)
        return *this;
    notifierFor(eventName)->addListener(callback);
    QList<EventCallback> &owned = callbacksOf(ownerKey);
    if (!owned.contains(callback))
        owned.append(callback);
    return *this;
}

// An invalid value leaves the stored one alone, yet the listeners are still called: after 5,
// publishing an empty QVariant delivers 5 again. An equal value also notifies.
void PageEventRegistry::publish(const QString &eventName, const QVariant &value)
{
    if (eventName.isEmpty())
        return;
    // Held here so that a listener that drops the event cannot free it mid-round.
    const std::shared_ptr<EventNotifier> notifier = notifierFor(eventName);
    // A list or a map is a new value each time it is published: comparing two field updates
    // element by element would cost as much as making them.
    if (value.isValid() && (isList(value) || isMap(value) || value != notifier->value()))
        notifier->setValue(value);
    notifier->notifyListeners();
}

QList<EventCallback> &PageEventRegistry::callbacksOf(const QString &ownerKey)
{
    return m_callbacksByOwner[ownerKey];
}

void PageEventRegistry::removeOwner(const QString &ownerKey)
{
    const QList<EventCallback> owned = callbacksOf(ownerKey);
    for (const EventCallback &callback : owned) {
        for (auto &[name, notifier] : m_notifiers)
            notifier->removeListener(callback);
    }
    // Names are gathered first because removeEvent erases from the map being walked. The sweep
    // takes in every event without listeners, not only this owner's, and their last values go with
    // them.
    QList<QString> silent;
    for (const auto &[name, notifier] : m_notifiers) {
        if (!notifier->hasListeners())
            silent.append(name);
    }
    for (const QString &name : silent)
        removeEvent(name);
    m_callbacksByOwner.erase(ownerKey);
}

void PageEventRegistry::removeEvent(const QString &eventName)
{
    const auto found = m_notifiers.find(eventName);
    if (found == m_notifiers.end())
        return;
    // Keeps the notifier alive past the erase, as its listeners are still needed to clean the
    // owners' lists.
    const std::shared_ptr<EventNotifier> notifier = found->second;
    m_notifiers.erase(found);
    if (notifier->hasListeners()) {
        for (const EventCallback &callback : notifier->listeners()) {
            for (auto &[owner, callbacks] : m_callbacksByOwner)
                callbacks.removeAll(callback);
        }
        for (auto it = m_callbacksByOwner.begin(); it != m_callbacksByOwner.end();) {
            if (it->second.isEmpty())
                it = m_callbacksByOwner.erase(it);
            else
                ++it;
        }
    }
    notifier->dispose();
}

const EventNotifier *PageEventRegistry::notifier(const QString &eventName) const
{
    // Only looks: an unknown name gives null and creates no notifier. The registry keeps ownership
    // of what it returns.
    const auto found = m_notifiers.find(eventName);
    return found == m_notifiers.end() ? nullptr : found->second.get();
}

} // namespace dv
