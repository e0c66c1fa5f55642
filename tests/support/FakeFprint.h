#pragma once

#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusObjectPath>

#include <memory>
#include <utility>

namespace dv::test {

// A message bus of the test's own: a dbus-daemon in a child process that listens in a
// folder of its own and knows no services. Stopped by the destructor, so a failing test
// never leaves it running.
class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts the daemon and waits until it takes clients. Returns false with a reason.
    bool start(QString *error = nullptr);
    void stop();
    // A new connection to the bus; each call gives another client, closed with the bus.
    QDBusConnection connect();
    // Where clients reach the bus, as DBUS_SYSTEM_BUS_ADDRESS names one.
    QString address() const { return m_address; }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_daemon;
    QString m_address;
    QStringList m_connections;
};

class FakeFprint;

// fprintd's manager: one reader, or none.
class FakeFprintManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Manager")
public:
    explicit FakeFprintManager(FakeFprint &fake) : m_fake(fake) {}
public Q_SLOTS:
    QDBusObjectPath GetDefaultDevice();

private:
    FakeFprint &m_fake;
};

// fprintd's reader: its enrolled fingers, claim, verify and release, refusing what
// fprintd refuses (a verification without a claim, a release of an unclaimed reader).
class FakeFprintDevice : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Device")
public:
    explicit FakeFprintDevice(FakeFprint &fake) : m_fake(fake) {}
public Q_SLOTS:
    QStringList ListEnrolledFingers(const QString &username);
    void Claim(const QString &username);
    void Release();
    void VerifyStart(const QString &finger);
    void VerifyStop();

private:
    // Answers the call with fprintd's error `name` when `refused`; says whether it did.
    bool refuse(bool refused, const char *name, const QString &message);
    bool refuseUnclaimed();

    FakeFprint &m_fake;
};

// fprintd as far as a client sees it, answered in this process on a connection of its own
// to a private bus. It writes down every call it answers; after each VerifyStart it sends
// the reader's next results of `scans` (up to the first that ends the verification), and
// a test may send results itself.
class FakeFprint : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView kDevicePath = u"/net/reactivated/Fprint/Device/0";

    explicit FakeFprint(QDBusConnection bus, QObject *parent = nullptr);
    ~FakeFprint() override;

    // Takes the service's name on the bus; false when the bus refused.
    bool publish();
    // Gives the name up, as a daemon that stops.
    void vanish();
    // VerifyStatus from the reader's path, from this service or from another client.
    void sendStatus(const QString &result, bool done);
    static void sendStatusFrom(QDBusConnection sender, const QString &result, bool done);

    bool hasReader = true;
    QStringList enrolled{QStringLiteral("right-index-finger")};
    // The error the claim answers with; empty grants it.
    QString claimError;
    // The results each VerifyStart brings, one verification's worth at a time.
    QList<std::pair<QString, bool>> scans;

    // "GetDefaultDevice", "ListEnrolledFingers(<user>)", "Claim(<user>)",
    // "VerifyStart(<finger>)", "VerifyStop", "Release", in the order answered.
    QStringList calls;
    bool isClaimed() const { return m_claimed; }
    bool isVerifying() const { return m_verifying; }
    int count(const QString &call) const { return int(calls.count(call)); }

private:
    friend class FakeFprintManager;
    friend class FakeFprintDevice;
    void sendNextScans();

    QDBusConnection m_bus;
    FakeFprintManager m_manager{*this};
    FakeFprintDevice m_device{*this};
    bool m_claimed = false;
    bool m_verifying = false;
};

} // namespace dv::test
