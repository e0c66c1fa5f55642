#pragma once

#include "ShellTestSupport.h"
#include "TestClock.h"

#include "common/controls/CodeBoxRow.h"
#include "common/desktop/AppGlobals.h"
#include "platform/LocalAuthentication.h"
#include "platform/TokenProtection.h"
#include "repositories/ServiceLocator.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"
#include "store/SettingsStore.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

namespace dv::test {

// How long a test waits for a code's hash. The hash runs below the interface's priority,
// and a machine busy with other work can hold it back for seconds: the wait is for the
// result, not a bound on its time (bench_lock_code measures that).
inline constexpr int kHashWaitMs = 60000;

// A local-authentication service whose answers the test writes; it counts the prompts
// and keeps the last request.
class FakeAuthentication : public LocalAuthentication {
public:
    bool supported = true;
    bool biometrics = true;
    QList<BiometricKind> kinds{BiometricKind::fingerprint, BiometricKind::strong};
    bool recognises = true;
    bool fails = false;
    int prompts = 0;
    AuthenticationRequest lastRequest;

    QCoro::Task<bool> isDeviceSupported() override
    {
        if (fails)
            throw std::runtime_error("no service");
        co_return supported;
    }
    QCoro::Task<bool> canCheckBiometrics() override { co_return biometrics; }
    // A copy: g++ 12 moves a member named in co_return.
    QCoro::Task<QList<BiometricKind>> availableBiometrics() override { co_return QList<BiometricKind>(kinds); }
    QCoro::Task<bool> authenticate(AuthenticationRequest request) override
    {
        ++prompts;
        lastRequest = request;
        co_return recognises;
    }
};

// Types characters one after another into whichever box has the focus.
inline void type(CodeBoxRow *row, const QString &text)
{
    for (const QChar c : text) {
        QWidget *focused = QApplication::focusWidget();
        CodeBox *box = nullptr;
        for (int i = 0; i < row->boxCount(); ++i) {
            if (row->box(i) == focused)
                box = row->box(i);
        }
        ASSERT_NE(box, nullptr) << "no box has the focus";
        QTest::keyClicks(box, QString(c));
    }
}
inline int focusedBox(CodeBoxRow *row)
{
    for (int i = 0; i < row->boxCount(); ++i) {
        if (row->box(i)->hasFocus())
            return i;
    }
    return -1;
}


// A session over an empty store with the first-run settings, nobody signed in, and a
// window of 1000 x 700 to hold a page. Runs on the test clock.
class LockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        session = std::make_unique<SessionManager>(SessionManager::Handlers{}, QStringLiteral("http://127.0.0.1:9/"));
        QCoro::waitFor(session->start(DeviceRecord()));
        session->store().reset();
        ServiceLocator::get<SettingsStore>(session->store())->writeDefaults();
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        window->resize(1000, 700);
    }
    void TearDown() override
    {
        window.reset();
        settle();
        LocalAuthentication::install(nullptr);
        session.reset();
        SettingsStore::forgetCache();
        TokenProtection::uninstall();
    }

    std::shared_ptr<Settings> stored() const
    {
        SettingsStore::forgetCache();
        return SettingsRepository(*session).settings();
    }
    // Stores a lock with this code (hashed here, off the clock).
    void storeLock(const QString &code, bool fingerprint = false)
    {
        const SettingsRepository repository(*session);
        ASSERT_TRUE(QCoro::waitFor(repository.setLockCode(code)));
        repository.setFingerprintUnlock(fingerprint);
    }
    void showWindow()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    TestClock clock;
    std::unique_ptr<SessionManager> session;
    std::unique_ptr<QWidget> window;
};

} // namespace dv::test
