#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace dv {

// What keeping the screen awake asks of the desktop: inhibit the screen saver with a
// reason and get a cookie back (asynchronously), release it by that cookie.
class ScreenSaverInhibitor {
public:
    virtual ~ScreenSaverInhibitor() = default;
    // Calls done with the cookie, or with none when the desktop refused or has no
    // screen saver to ask.
    virtual void inhibit(const QString &reason, std::function<void(std::optional<quint32> cookie)> done) = 0;
    virtual void release(quint32 cookie) = 0;

    // The desktop's screen saver over the session bus; tests install their own
    // (null returns to the desktop's).
    static ScreenSaverInhibitor &current();
    static void install(ScreenSaverInhibitor *inhibitor);
};

// Keeps the screen awake while it is held: hold(true) asks the inhibitor once, hold(false)
// releases what was granted, also when the grant comes only after the release was asked.
// Without a session bus it does nothing.
class ScreenAwake : public QObject {
    Q_OBJECT
public:
    explicit ScreenAwake(QString reason, QObject *parent = nullptr);
    ~ScreenAwake() override;

    void hold(bool on);
    bool isHeld() const { return m_held; }

private:
    struct Grant;

    QString m_reason;
    bool m_held = false;
    std::shared_ptr<Grant> m_grant; // the request on the way or granted
};

} // namespace dv
