#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <functional>
#include <map>
#include <memory>

namespace dv {

// Published with true when the realtime socket connects and false when it drops.
inline constexpr const char16_t *kOnlineChangedEvent = u"online_changed";
// Published with true when a realtime event starts its long store work (its files found in
// slices, then written on a worker) and false once it has ended, for the pages to show it.
inline constexpr const char16_t *kStoreWorkChangedEvent = u"store_work_changed";

// The optional reply function handed to an event callback; notifications pass none.
using EventReply = std::function<void(const QVariant &value)>;
using EventCallbackFunction = std::function<void(const QVariant &value, const EventReply &reply)>;
// A subscribed callback. It is compared by identity: the same callback object may
// be subscribed to several events and under several owners.
using EventCallback = std::shared_ptr<const EventCallbackFunction>;

EventCallback makeEventCallback(EventCallbackFunction function);

// The listeners of one event name and the last value published with it.
class EventNotifier {
public:
    EventNotifier() = default;
    ~EventNotifier();
    EventNotifier(const EventNotifier &) = delete;
    EventNotifier &operator=(const EventNotifier &) = delete;

    const QVariant &value() const { return m_value; }
    void setValue(const QVariant &value);

    const QList<EventCallback> &listeners() const { return m_listeners; }
    bool hasListeners() const { return !m_listeners.isEmpty(); }
    void addListener(const EventCallback &callback);
    // Removes the first occurrence; returns whether there was one.
    bool removeListener(const EventCallback &callback);

    // Calls every listener with the current value, in order. A listener removed by
    // an earlier one during the round is skipped, one added is not called this time,
    // and a listener that throws does not stop the others.
    void notifyListeners();

    // After disposal the notifier calls nobody.
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    QVariant m_value;
    QList<EventCallback> m_listeners;
    bool m_disposed = false;
};

// Named events between the parts of the running program: the realtime handlers and
// the screens publish, open screens and their state holders subscribe under an owner
// key and remove all their subscriptions by that key when they go away.
class PageEventRegistry {
public:
    PageEventRegistry() = default;
    PageEventRegistry(const PageEventRegistry &) = delete;
    PageEventRegistry &operator=(const PageEventRegistry &) = delete;

    // The registry of the calling thread, made at first use. A worker thread that
    // runs apart from the interface gets one of its own.
    static PageEventRegistry &instance();

    // An owner key no other open screen has: the prefix, then a running number.
    // Fixed texts or the clock alone can be shared by two open screens, and closing
    // one would then silence the other.
    static QString uniqueOwnerKey(QStringView prefix);

    // Adds the callback to the event's listeners (again when already there) and to
    // the owner's callbacks (once). An empty event name does nothing.
    PageEventRegistry &subscribe(const QString &eventName, const EventCallback &callback, const QString &ownerKey);

    // Stores a given value when it differs from the last one, then notifies the
    // event's listeners once. An empty event name does nothing.
    void publish(const QString &eventName, const QVariant &value = QVariant());

    // The owner's callbacks; an owner without any gets an empty list.
    QList<EventCallback> &callbacksOf(const QString &ownerKey);

    // Removes every callback of the owner from every event; events left without
    // listeners are dropped with their last value.
    void removeOwner(const QString &ownerKey);

    // Drops an event: its listeners leave their owners' lists, owners left empty are
    // forgotten and the notifier is disposed.
    void removeEvent(const QString &eventName);

    bool hasEvent(const QString &eventName) const { return m_notifiers.contains(eventName); }
    bool hasOwner(const QString &ownerKey) const { return m_callbacksByOwner.contains(ownerKey); }
    // The notifier of an event, or null; it stays valid until the event is removed.
    const EventNotifier *notifier(const QString &eventName) const;

private:
    std::shared_ptr<EventNotifier> notifierFor(const QString &eventName);

    std::map<QString, std::shared_ptr<EventNotifier>> m_notifiers;
    std::map<QString, QList<EventCallback>> m_callbacksByOwner;
};

} // namespace dv
