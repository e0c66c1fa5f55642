#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <chrono>

namespace dv {

class KitTimer;

// Where the kit's timers take their time from. Normally nobody is installed and
// every KitTimer runs on a QTimer; a test installs its own source to move time by
// hand, so that no test depends on how fast the machine is.
class TimeSource {
public:
    virtual ~TimeSource() = default;

    // The installed source, or null while timers run on real time.
    static TimeSource *current();
    // Installs a source (null returns to real time). Timers armed on the old source
    // stay disarmed: they never fire.
    static void install(TimeSource *source);

protected:
    // Arms the timer to fire `ms` from now; a timer armed again moves.
    virtual void arm(KitTimer &timer, int ms) = 0;
    virtual void disarm(KitTimer &timer) = 0;
    // What a source calls when the timer's moment has come.
    static void fire(KitTimer &timer);
    // Forgets the timer without firing it (the source goes away).
    static void release(KitTimer &timer);

    friend class KitTimer;
};

// The timer of kit widgets, used where QTimer would be: the same interface, on a
// QTimer in the product and on the test's clock in tests.
class KitTimer : public QObject {
    Q_OBJECT
public:
    explicit KitTimer(QObject *parent = nullptr);
    ~KitTimer() override;

    void setInterval(int ms) { m_interval = ms; }
    void setInterval(std::chrono::milliseconds ms) { m_interval = int(ms.count()); }
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const;

    void start();
    void start(int ms);
    void stop();

    // Runs the action once after `ms`, unless the context is gone by then.
    template<class Action>
    static void singleShot(int ms, const QObject *context, Action &&action)
    {
        if (!TimeSource::current()) {
            QTimer::singleShot(ms, context, std::forward<Action>(action));
            return;
        }
        auto *timer = new KitTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &KitTimer::timeout, context, std::forward<Action>(action));
        QObject::connect(timer, &KitTimer::timeout, timer, &QObject::deleteLater);
        QObject::connect(context, &QObject::destroyed, timer, &QObject::deleteLater);
        timer->start(ms);
    }

Q_SIGNALS:
    void timeout();

private:
    friend class TimeSource;
    void expire();

    QTimer *m_real = nullptr; // made on the first real start
    TimeSource *m_source = nullptr;
    int m_interval = 0;
    bool m_singleShot = false;
};

} // namespace dv
