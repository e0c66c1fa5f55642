#include "platform/FprintAuthentication.h"

#include <QtCore/QDebug>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusServiceWatcher>

#include <QCoro/QCoroDBusPendingCall>

namespace dv {

namespace {

constexpr QStringView kManagerPath = u"/net/reactivated/Fprint/Manager";
constexpr QStringView kManagerInterface = u"net.reactivated.Fprint.Manager";
constexpr QStringView kDeviceInterface = u"net.reactivated.Fprint.Device";
// The empty user name is the user the calling process runs as.
const QString kThisUser;
const QString kAnyFinger = QStringLiteral("any");
const QString kMatch = QStringLiteral("verify-match");
const QString kNoMatch = QStringLiteral("verify-no-match");

// The reader the manager offers, and the unique bus name of the process that answered:
// every later call goes there, and only its signals are heard.
struct Reader {
    QString owner;
    QString path;
};

bool isReply(const QDBusMessage &message) { return message.type() == QDBusMessage::ReplyMessage; }

QCoro::Task<QDBusMessage> send(QDBusConnection bus, QDBusMessage call)
{
    // Named, not made inside the awaited expression: g++ 12 destroys those temporaries twice.
    const QDBusPendingCall pending = bus.asyncCall(call, FprintAuthentication::kCallTimeoutMs);
    co_return co_await pending;
}

QCoro::Task<QDBusMessage> callReader(QDBusConnection bus, Reader reader, QString method, QVariantList arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(reader.owner, reader.path, kDeviceInterface.toString(), method);
    call.setArguments(arguments);
    QCoro::Task<QDBusMessage> sending = send(bus, std::move(call));
    co_return co_await sending;
}

QCoro::Task<std::optional<Reader>> defaultReader(QDBusConnection bus)
{
    if (!bus.isConnected())
        co_return std::nullopt;
    QCoro::Task<QDBusMessage> sending = send(
        bus, QDBusMessage::createMethodCall(FprintAuthentication::kService.toString(), kManagerPath.toString(),
                                            kManagerInterface.toString(), QStringLiteral("GetDefaultDevice")));
    const QDBusMessage reply = co_await sending;
    // No service, or no reader (the manager answers NoSuchDevice).
    if (!isReply(reply) || reply.arguments().size() != 1)
        co_return std::nullopt;
    const QString path = qdbus_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    if (path.isEmpty() || reply.service().isEmpty())
        co_return std::nullopt;
    co_return Reader{reply.service(), path};
}

QCoro::Task<bool> hasEnrolledFinger(QDBusConnection bus)
{
    QCoro::Task<std::optional<Reader>> finding = defaultReader(bus);
    const std::optional<Reader> reader = co_await finding;
    if (!reader)
        co_return false;
    QCoro::Task<QDBusMessage> listing = callReader(bus, *reader, QStringLiteral("ListEnrolledFingers"), {kThisUser});
    const QDBusMessage reply = co_await listing;
    // A user without prints gets the error NoEnrolledPrints rather than an empty list.
    if (!isReply(reply) || reply.arguments().size() != 1)
        co_return false;
    co_return !qdbus_cast<QStringList>(reply.arguments().constFirst()).isEmpty();
}

QCoro::Task<bool> falseAnswer() { co_return false; }

// One request, from the claim to the release. Touches no layer: it may outlive it.
QCoro::Task<bool> verifySteps(QDBusConnection bus, std::shared_ptr<FprintRequest> request)
{
    QCoro::Task<std::optional<Reader>> finding = defaultReader(bus);
    const std::optional<Reader> reader = co_await finding;
    if (!reader || request->isStopped() || request->isGone())
        co_return false;
    if (!request->listen(bus, reader->owner, reader->path))
        co_return false;
    QCoro::Task<QDBusMessage> claiming = callReader(bus, *reader, QStringLiteral("Claim"), {kThisUser});
    const QDBusMessage claimed = co_await claiming;
    if (!isReply(claimed)) {
        // In use by another program, or refused to this user: the code is still there.
        qInfo().noquote() << "fingerprint: the reader was not claimed:" << claimed.errorName();
        co_return false;
    }
    bool matched = false;
    bool verifying = false;
    for (int scan = 0; scan < FprintAuthentication::kScansPerRequest; ++scan) {
        if (request->isStopped() || request->isGone())
            break;
        QCoro::Task<QDBusMessage> starting = callReader(bus, *reader, QStringLiteral("VerifyStart"), {kAnyFinger});
        const QDBusMessage started = co_await starting;
        if (!isReply(started))
            break;
        verifying = true;
        co_await request->nextNews();
        const std::optional<QString> result = request->takeResult();
        // Stopped or gone; or the reader was unplugged or failed.
        if (!result || (*result != kMatch && *result != kNoMatch))
            break;
        if (*result == kMatch) {
            matched = true;
            break;
        }
        // A finger that did not match: this verification is over, the next scan starts anew.
        if (request->isGone())
            break;
        QCoro::Task<QDBusMessage> stopping = callReader(bus, *reader, QStringLiteral("VerifyStop"));
        co_await stopping;
        verifying = false;
    }
    // A service that left the bus took its claim with it.
    if (!request->isGone()) {
        if (verifying) {
            QCoro::Task<QDBusMessage> stopping = callReader(bus, *reader, QStringLiteral("VerifyStop"));
            co_await stopping;
        }
        QCoro::Task<QDBusMessage> releasing = callReader(bus, *reader, QStringLiteral("Release"));
        co_await releasing;
    }
    co_return matched;
}

QCoro::Task<bool> verify(QDBusConnection bus, std::shared_ptr<FprintRequest> request)
{
    QCoro::Task<bool> steps = verifySteps(std::move(bus), request);
    const bool matched = co_await steps;
    // Over, even while a caller still holds the finished task.
    request->end();
    co_return matched;
}

} // namespace

bool FprintRequest::listen(QDBusConnection bus, const QString &owner, const QString &devicePath)
{
    auto *watcher = new QDBusServiceWatcher(FprintAuthentication::kService.toString(), bus,
                                            QDBusServiceWatcher::WatchForUnregistration
                                                | QDBusServiceWatcher::WatchForOwnerChange,
                                            this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &FprintRequest::onServiceGone);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this, owner](const QString &, const QString &, const QString &now) {
                if (now != owner)
                    onServiceGone();
            });
    // A unique name as the sender: the bus delivers only that process's signals, so no
    // other program on the bus can report a match.
    return bus.connect(owner, devicePath, kDeviceInterface.toString(), QStringLiteral("VerifyStatus"), this,
                       SLOT(onVerifyStatus(QString,bool)));
}

void FprintRequest::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    wake();
}

void FprintRequest::onVerifyStatus(const QString &result, bool done)
{
    // The steps between (a scan too short, a finger off centre) wait for the next scan;
    // the first result that ends a verification is its result.
    if (!done || m_result)
        return;
    m_result = result;
    wake();
}

void FprintRequest::onServiceGone()
{
    if (m_gone)
        return;
    m_gone = true;
    wake();
}

void FprintRequest::wake()
{
    // From the event loop: a stop may come from inside the caller's own teardown.
    if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
        QMetaObject::invokeMethod(this, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
}

FprintAuthentication::FprintAuthentication(QDBusConnection bus) : m_bus(std::move(bus)) {}

FprintAuthentication::~FprintAuthentication() { stopAuthentication(); }

QDBusConnection FprintAuthentication::bus()
{
    // Only a screen that asks for a finger joins the system bus.
    if (!m_bus)
        m_bus = QDBusConnection::systemBus();
    return *m_bus;
}

QCoro::Task<bool> FprintAuthentication::isDeviceSupported() { return hasEnrolledFinger(bus()); }

QCoro::Task<bool> FprintAuthentication::canCheckBiometrics() { return hasEnrolledFinger(bus()); }

QCoro::Task<QList<BiometricKind>> FprintAuthentication::availableBiometrics()
{
    // A copy: the layer may go while the service answers.
    const QDBusConnection connection = bus();
    QCoro::Task<bool> asking = hasEnrolledFinger(connection);
    // What the reader verifies is what the desktop's own log-in trusts: the strong kind.
    if (co_await asking)
        co_return QList<BiometricKind>{BiometricKind::fingerprint, BiometricKind::strong};
    co_return QList<BiometricKind>();
}

QCoro::Task<bool> FprintAuthentication::authenticate(AuthenticationRequest)
{
    if (const std::shared_ptr<FprintRequest> running = m_running.lock(); running && !running->isEnded())
        return falseAnswer();
    auto request = std::make_shared<FprintRequest>();
    m_running = request;
    return verify(bus(), std::move(request));
}

void FprintAuthentication::stopAuthentication()
{
    if (const std::shared_ptr<FprintRequest> request = m_running.lock())
        request->stop();
}

} // namespace dv
