#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

#include <any>
#include <exception>
#include <functional>
#include <map>
#include <type_traits>
#include <typeindex>
#include <utility>

// A screen's state holder, in ten lines (ImageEditorBloc is the worked example):
//
//     struct NoteSaved { QString text; };                      // what the user did travels in the event
//     QCoro::Task<> NoteBloc::onSaved(NoteSaved event) {
//         if (state().busy) co_return;                         // decide on the state as it is now
//         NoteState busy = state(); busy.busy = true;          // flags belong to the state, as values
//         publish(std::move(busy));
//         QPointer self(this);
//         const bool saved = co_await m_notes.save(event.text); // server, store, or workerResult(a worker)
//         if (!self || isClosed()) co_return;                  // the screen may be gone
//         NoteState next = state();                            // read it again: other handlers ran meanwhile
//         next.busy = false; next.status = saved ? NoteStatus::close : NoteStatus::normal;
//         publish(std::move(next)); }                          // the screen draws what it receives
//
// A state holds values only: no widget, no pointer into a screen, no callback; the
// screen sends what it knows with the event. Most screen states put a StateIdentity
// first, so that every published state reaches the screen.

namespace dv {

class PageEventRegistry;

// The untyped half of every screen's state holder: the change signal, closing,
// failures of handlers and the holder's subscriptions to named page events.
class BlocBase : public QObject {
    Q_OBJECT
public:
    ~BlocBase() override;

    bool isClosed() const { return m_closed; }

    // Drops the holder's page-event subscriptions, then stops it: no further events
    // are accepted and no further states are published. Derived holders that own
    // other listeners release them first and then call this.
    virtual QCoro::Task<> close();

    // The owner key under which the holder subscribes to page events; unique per
    // holder even when many screens of one kind are open.
    QString ownerKey() const;

    // Hears every failure that escaped a handler of any holder of the run, with the
    // holder's type name and the error's text (start-up installs the log line).
    using ErrorObserver = std::function<void(const QString &holderType, const QString &error)>;
    static void setErrorObserver(ErrorObserver observer);

Q_SIGNALS:
    // A new state was published; read it with state().
    void changed();
    void closed();

protected:
    explicit BlocBase(QString ownerKeyPrefix, QObject *parent);

    // A failure that escaped a handler. The default writes it to the log; screens'
    // holders turn it into their generic error message.
    virtual void handlerFailed(const std::exception_ptr &error);

    // Subscribes a callback to a named page event under ownerKey(); close() and the
    // destructor remove every such subscription.
    void subscribePageEvent(PageEventRegistry &registry, const QString &eventName,
                            std::function<void(const QVariant &value)> callback);

    void runHandler(QCoro::Task<> task);
    void markClosed();

private:
    static QCoro::Task<> guard(QPointer<BlocBase> self, QCoro::Task<> task);
    void removeSubscriptions();

    QString m_ownerKeyPrefix;
    mutable QString m_ownerKey;
    PageEventRegistry *m_registry = nullptr;
    bool m_closed = false;
};

// A screen's state holder: events go in through add(), one coroutine handler per
// event type works them off, and publish() hands out a new immutable state only
// when it is unequal to the current one. Handlers of one holder may interleave at
// their waits, so a handler reads state() again after every co_await.
template <class State>
class Bloc : public BlocBase {
public:
    const State &state() const { return m_state; }

    // Sends an event to its handler. Events of a type without a handler, and every
    // event after closing, are dropped.
    template <class Event>
    void add(Event event)
    {
        if (isClosed())
            return;
        const auto found = m_handlers.find(std::type_index(typeid(Event)));
        if (found == m_handlers.end()) {
            qWarning("%s: no handler for an event of type %s", metaObject()->className(), typeid(Event).name());
            return;
        }
        std::any boxed(std::move(event));
        runHandler(found->second(boxed));
    }

protected:
    Bloc(State initial, QString ownerKeyPrefix = QString(), QObject *parent = nullptr)
        : BlocBase(std::move(ownerKeyPrefix), parent), m_state(std::move(initial))
    {
    }

    // Registers the handler of one event type: a member coroutine taking the event
    // by value, so that the event lives in the coroutine frame across waits.
    template <class Derived, class Event>
    void on(QCoro::Task<> (Derived::*handler)(Event))
    {
        static_assert(!std::is_reference_v<Event>, "handlers take their event by value");
        static_assert(std::is_base_of_v<Bloc, Derived>);
        m_handlers[std::type_index(typeid(Event))] = [this, handler](std::any &boxed) {
            return (static_cast<Derived *>(this)->*handler)(std::any_cast<Event>(std::move(boxed)));
        };
    }

    // Publishes a state unless it equals the current one; returns whether it was
    // published. Nothing is published after closing.
    bool publish(State next)
    {
        if (isClosed() || next == m_state)
            return false;
        m_state = std::move(next);
        Q_EMIT changed();
        return true;
    }

    // Changes the current state in place and publishes nothing: only for data the screen
    // reads when it next draws anyway (a count a row took), where a redraw would be waste.
    template <class Change>
    void amendQuietly(Change &&change)
    {
        if (!isClosed())
            change(m_state);
    }

private:
    State m_state;
    std::map<std::type_index, std::function<QCoro::Task<>(std::any &)>> m_handlers;
};

} // namespace dv
