#pragma once

#include "platform/LocalAuthentication.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <coroutine>
#include <memory>
#include <optional>

namespace dv {

// The desktop's fingerprint reader, through fprintd's service "net.reactivated.Fprint" on
// the system bus. The device is supported when the manager's default device lists at least
// one enrolled finger for the user this process runs as (the empty user name). A request
// claims that device, verifies any enrolled finger, lets up to kScansPerRequest scans fail
// to match, then stops the verification and releases the device. The service draws no
// prompt of its own, so the request's texts stay with the caller's screen.
//
// Lifetime: every call is asynchronous and none blocks the calling thread. Only signals
// from the process that answered the request's first call count; a request ends, and lets
// the reader go, on a match, on the last scan that did not match, on stopAuthentication(),
// when the service leaves the bus (nothing is sent then), or when a call fails or passes
// kCallTimeoutMs. A request keeps what it needs itself: the layer may be destroyed while
// one runs, which stops it. One request at a time: another asked meanwhile answers false.
class FprintAuthentication : public LocalAuthentication {
public:
    static constexpr QStringView kService = u"net.reactivated.Fprint";
    static constexpr int kCallTimeoutMs = 10000;
    static constexpr int kScansPerRequest = 3;

    // The system bus, joined on the first question.
    FprintAuthentication() = default;
    // A bus of the test's own.
    explicit FprintAuthentication(QDBusConnection bus);
    ~FprintAuthentication() override;

    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<QList<BiometricKind>> availableBiometrics() override;
    QCoro::Task<bool> authenticate(AuthenticationRequest request) override;
    void stopAuthentication() override;

private:
    QDBusConnection bus();

    std::optional<QDBusConnection> m_bus;
    std::weak_ptr<class FprintRequest> m_running;
};

// What one request hears while it waits: the device's final verify results (from the one
// sender it trusts), the service leaving the bus, and a stop. Made and owned by a request.
class FprintRequest : public QObject {
    Q_OBJECT
public:
    FprintRequest() = default;

    // Awaits news: at once when there is some, else resumed from the event loop, once,
    // however many pieces arrive meanwhile.
    auto nextNews()
    {
        struct Awaiter {
            FprintRequest *request;
            bool await_ready() const { return request->hasNews(); }
            void await_suspend(std::coroutine_handle<> waiting) { request->m_waiting = waiting; }
            void await_resume() const {}
        };
        return Awaiter{this};
    }

    // Listens to the device's results from this unique bus name, and for the service's end.
    bool listen(QDBusConnection bus, const QString &owner, const QString &devicePath);
    void stop();
    // The reader has been let go (or was never taken): the request is over.
    void end() { m_ended = true; }
    bool isEnded() const { return m_ended; }

    bool isStopped() const { return m_stopped; }
    bool isGone() const { return m_gone; }
    // The result of a finished scan, once; taking it clears it.
    std::optional<QString> takeResult() { return std::exchange(m_result, std::nullopt); }
    bool hasNews() const { return m_stopped || m_gone || m_result.has_value(); }

private Q_SLOTS:
    void onVerifyStatus(const QString &result, bool done);
    void onServiceGone();

private:
    void wake();

    std::coroutine_handle<> m_waiting;
    bool m_stopped = false;
    bool m_gone = false;
    bool m_ended = false;
    std::optional<QString> m_result;
};

} // namespace dv
