#include "FakeFprint.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>

#include <csignal>

#include <sys/prctl.h>

namespace dv::test {

namespace {

constexpr auto kService = "net.reactivated.Fprint";
constexpr auto kManagerPath = "/net/reactivated/Fprint/Manager";
constexpr auto kDeviceInterface = "net.reactivated.Fprint.Device";

QString fprintError(const char *name) { return QStringLiteral("net.reactivated.Fprint.Error.") + QLatin1String(name); }

} // namespace

// ---- the bus

PrivateBus::~PrivateBus() { stop(); }

bool PrivateBus::start(QString *error)
{
    // Every failure goes through here, so a start that fails halfway leaves neither daemon nor
    // folder behind; stop copes with members that were never set.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        stop();
        return false;
    };
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return fail(QStringLiteral("dbus-daemon is not installed (scripts/setup installs it)"));
    // A short folder: a socket's path has room for about a hundred characters.
    m_folder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/dv-bus-XXXXXX"));
    if (!m_folder->isValid())
        return fail(QStringLiteral("no folder for the bus"));
    // Any client may own any name and call anyone; no service is started on demand.
    QFile config(m_folder->filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("the bus configuration cannot be written"));
    config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                     .arg(m_folder->path())
                     .toUtf8());
    // Writes the buffered text to disk before the daemon is started and reads it.
    config.close();
    m_daemon = std::make_unique<QProcess>();
    // Keeps the daemon's messages out of standard output, where the address is read; they are used
    // for the error text instead.
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    // A test that crashes takes its bus with it.
    m_daemon->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With --nofork the started process is the bus itself, so terminate, kill and the parent-death
    // signal reach it.
    m_daemon->start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                             QStringLiteral("--print-address")});
    if (!m_daemon->waitForStarted(5000))
        return fail(QStringLiteral("dbus-daemon did not start"));
    // The address comes on one line once the bus takes clients.
    while (!m_daemon->canReadLine()) {
        // Output may arrive in pieces, so the loop goes on until a whole line is there. The ten
        // seconds apply to each wait, not to the sum.
        if (!m_daemon->waitForReadyRead(10000))
            return fail(QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(m_daemon->readAllStandardError()));
    }
    m_address = QString::fromUtf8(m_daemon->readLine()).trimmed();
    if (m_address.isEmpty())
        return fail(QStringLiteral("dbus-daemon gave an empty address"));
    return true;
}

void PrivateBus::stop()
{
    // exchange empties the list first, so a second stop, such as the destructor's after an
    // explicit one, finds nothing to do. Clients are disconnected while the daemon still runs.
    for (const QString &name : std::exchange(m_connections, {}))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon) {
        m_daemon->terminate();
        // Asks first and kills only after five seconds without an end.
        if (!m_daemon->waitForFinished(5000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(5000);
        }
        m_daemon.reset();
    }
    // Goes last, because the daemon's socket and configuration lie in this folder.
    m_folder.reset();
}

QDBusConnection PrivateBus::connect()
{
    // Qt keeps connection names for the whole process, and connecting under a used name gives back
    // the old connection. One counter for all buses keeps each name new: dv-private-bus-1, then
    // dv-private-bus-2.
    static int made = 0;
    const QString name = QStringLiteral("dv-private-bus-%1").arg(++made);
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

// ---- fprintd

FakeFprint::FakeFprint(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    // The slots' names become the D-Bus method names, and Q_CLASSINFO gives the interface.
    // Registering here, before publish, means the objects are in place once the service name
    // appears.
    m_bus.registerObject(QString::fromLatin1(kManagerPath), &m_manager, QDBusConnection::ExportAllSlots);
    m_bus.registerObject(kDevicePath.toString(), &m_device, QDBusConnection::ExportAllSlots);
}

FakeFprint::~FakeFprint()
{
    m_bus.unregisterObject(QString::fromLatin1(kManagerPath));
    m_bus.unregisterObject(kDevicePath.toString());
}

bool FakeFprint::publish() { return m_bus.registerService(QString::fromLatin1(kService)); }

void FakeFprint::vanish()
{
    // Claim and verification end with the service, while scans and calls are kept. The objects
    // stay registered, so publish can bring the service back.
    m_claimed = false;
    m_verifying = false;
    m_bus.unregisterService(QString::fromLatin1(kService));
}

void FakeFprint::sendStatusFrom(QDBusConnection sender, const QString &result, bool done)
{
    // Path and interface are the same whoever sends, so only the sender's bus name tells a forged
    // status from the service's own.
    QDBusMessage signal = QDBusMessage::createSignal(kDevicePath.toString(), QString::fromLatin1(kDeviceInterface),
                                                     QStringLiteral("VerifyStatus"));
    signal << result << done;
    sender.send(signal);
}

void FakeFprint::sendStatus(const QString &result, bool done) { sendStatusFrom(m_bus, result, done); }

void FakeFprint::sendNextScans()
{
    // Sends up to and including the first result marked done. With scans of (a, false), (b, true),
    // (c, true), one VerifyStart sends a and b and leaves c for the next. A done result does not
    // clear m_verifying; the client still has to call VerifyStop or Release.
    while (!scans.isEmpty() && m_verifying) {
        const auto [result, done] = scans.takeFirst();
        sendStatus(result, done);
        if (done)
            return;
    }
}

QDBusObjectPath FakeFprintManager::GetDefaultDevice()
{
    m_fake.calls.append(QStringLiteral("GetDefaultDevice"));
    if (!m_fake.hasReader) {
        sendErrorReply(fprintError("NoSuchDevice"), QStringLiteral("No devices available"));
        // Once an error reply is sent, Qt ignores the slot's return value.
        return {};
    }
    return QDBusObjectPath(FakeFprint::kDevicePath.toString());
}

QStringList FakeFprintDevice::ListEnrolledFingers(const QString &username)
{
    m_fake.calls.append(QStringLiteral("ListEnrolledFingers(%1)").arg(username));
    // The result of refuse is not needed: after a refusal the list returned below is empty and is
    // ignored anyway.
    refuse(m_fake.enrolled.isEmpty(), "NoEnrolledPrints", QStringLiteral("Failed to discover prints"));
    return m_fake.enrolled;
}

bool FakeFprintDevice::refuse(bool refused, const char *name, const QString &message)
{
    // Hands the condition back so that a caller can refuse and return in one step.
    if (refused)
        sendErrorReply(fprintError(name), message);
    return refused;
}

bool FakeFprintDevice::refuseUnclaimed()
{
    return refuse(!m_fake.m_claimed, "ClaimDevice", QStringLiteral("Device was not claimed before use"));
}

void FakeFprintDevice::Claim(const QString &username)
{
    m_fake.calls.append(QStringLiteral("Claim(%1)").arg(username));
    // claimError is a full D-Bus error name, unlike the short names given to refuse. It is tested
    // first, and a refused claim leaves m_claimed as it was.
    if (!m_fake.claimError.isEmpty()) {
        sendErrorReply(m_fake.claimError, QStringLiteral("Refused"));
        return;
    }
    if (refuse(m_fake.m_claimed, "AlreadyInUse", QStringLiteral("Device was already claimed")))
        return;
    m_fake.m_claimed = true;
}

void FakeFprintDevice::Release()
{
    m_fake.calls.append(QStringLiteral("Release"));
    if (refuseUnclaimed())
        return;
    m_fake.m_claimed = false;
    // Releasing the reader also ends a running verification, so m_verifying is never left set
    // without a claim.
    m_fake.m_verifying = false;
}

void FakeFprintDevice::VerifyStart(const QString &finger)
{
    m_fake.calls.append(QStringLiteral("VerifyStart(%1)").arg(finger));
    // The claim is checked before the running verification, so an unclaimed reader answers
    // ClaimDevice. The finger is noted but not compared with the enrolled ones.
    if (refuseUnclaimed())
        return;
    if (refuse(m_fake.m_verifying, "AlreadyInUse", QStringLiteral("Verification already in progress")))
        return;
    m_fake.m_verifying = true;
    // After this call's answer, as the reader's results come.
    QMetaObject::invokeMethod(&m_fake, [fake = &m_fake] { fake->sendNextScans(); }, Qt::QueuedConnection);
}

void FakeFprintDevice::VerifyStop()
{
    m_fake.calls.append(QStringLiteral("VerifyStop"));
    // Needs no claim check: without a claim no verification can be running, and the answer is
    // NoActionInProgress.
    if (refuse(!m_fake.m_verifying, "NoActionInProgress", QStringLiteral("No verification in progress")))
        return;
    m_fake.m_verifying = false;
}

} // namespace dv::test
