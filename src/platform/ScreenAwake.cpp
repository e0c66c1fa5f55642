/*
 * Inhibits the desktop's screen saver over the D-Bus session bus for as long as a ScreenAwake is
 * held. hold(true) sends one request through the current inhibitor and shares a Grant with the
 * reply callback; the reply puts the cookie there, and hold(false) takes it out and gives it back.
 * The callback has its own reference to the Grant and none to the ScreenAwake, so a reply that
 * comes after the object is gone still works.
 */
#include "platform/ScreenAwake.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include <optional>

namespace dv {

namespace {

constexpr auto kSaverService = "org.freedesktop.ScreenSaver";
constexpr auto kSaverPath = "/org/freedesktop/ScreenSaver";
constexpr auto kSaverInterface = "org.freedesktop.ScreenSaver";

// The freedesktop screen saver. Every call is asynchronous: a desktop that is slow to
// answer must not hold the interface thread.
class DBusScreenSaver final : public ScreenSaverInhibitor {
public:
    void inhibit(const QString &reason, std::function<void(std::optional<quint32>)> done) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            // Here the callback runs before inhibit() returns, while a reply from the bus comes
            // later through the event loop. A caller must have its state ready for both.
            done(std::nullopt);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kSaverService), QString::fromLatin1(kSaverPath),
                                                           QString::fromLatin1(kSaverInterface), QStringLiteral("Inhibit"));
        const QString application = QCoreApplication::applicationName().isEmpty()
                                        ? QStringLiteral("Dravonel")
                                        : QCoreApplication::applicationName();
        call << application << reason;
        // The watcher has no parent, so the deleteLater() in its own finished handler is what
        // frees it, on success and on error alike.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [done = std::move(done)](QDBusPendingCallWatcher *self) {
                             const QDBusPendingReply<quint32> reply = *self;
                             self->deleteLater();
                             if (reply.isError()) {
                                 qInfo().noquote() << "screen saver: not inhibited:" << reply.error().message();
                                 done(std::nullopt);
                                 return;
                             }
                             done(reply.value());
                         });
    }

    void release(quint32 cookie) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kSaverService), QString::fromLatin1(kSaverPath),
                                                           QString::fromLatin1(kSaverInterface), QStringLiteral("UnInhibit"));
        call << cookie;
        bus.asyncCall(call);
    }
};

// Returns a reference to the pointer itself, so that install() can assign through it. The
// inhibitor is not owned: whoever installs one keeps it alive until another, or null, takes its
// place.
ScreenSaverInhibitor *&installedInhibitor()
{
    static ScreenSaverInhibitor *inhibitor = nullptr;
    return inhibitor;
}

} // namespace

ScreenSaverInhibitor &ScreenSaverInhibitor::current()
{
    if (installedInhibitor())
        return *installedInhibitor();
    static DBusScreenSaver desktop;
    return desktop;
}

void ScreenSaverInhibitor::install(ScreenSaverInhibitor *inhibitor) { installedInhibitor() = inhibitor; }

// One request: the cookie once granted, and whether it was let go before that.
struct ScreenAwake::Grant {
    std::optional<quint32> cookie;
    bool released = false;
};

ScreenAwake::ScreenAwake(QString reason, QObject *parent) : QObject(parent), m_reason(std::move(reason)) {}

ScreenAwake::~ScreenAwake() { hold(false); }

void ScreenAwake::hold(bool on)
{
    // Repeated calls do not add up: after two hold(true) one hold(false) releases, and the
    // destructor's call does nothing when nothing is held.
    if (on == m_held)
        return;
    m_held = on;
    if (on) {
        // Each request gets its own Grant. After on, off and on again, a late answer to the first
        // request finds its own released flag set and is not mistaken for the second one's cookie.
        auto grant = std::make_shared<Grant>();
        m_grant = grant;
        ScreenSaverInhibitor::current().inhibit(m_reason, [grant](std::optional<quint32> cookie) {
            // Released while the desktop was answering: give the cookie straight back.
            if (cookie && grant->released)
                ScreenSaverInhibitor::current().release(*cookie);
            else
                grant->cookie = cookie;
        });
        return;
    }
    if (!m_grant)
        return;
    // With no cookie yet, this flag is what makes the late reply give it back. With a cookie at
    // hand, the exchange below empties the Grant as it releases.
    m_grant->released = true;
    if (m_grant->cookie)
        ScreenSaverInhibitor::current().release(*std::exchange(m_grant->cookie, std::nullopt));
    m_grant.reset();
}

} // namespace dv
