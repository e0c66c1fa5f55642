#include "FakeFprint.h"

#include "platform/FprintAuthentication.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <optional>

using namespace Qt::StringLiterals;

namespace dv {
namespace {

using test::FakeFprint;

// Keeps a request's answer where the test can read it while the request runs.
QCoro::Task<> answerInto(QCoro::Task<bool> request, std::optional<bool> *answer)
{
    *answer = co_await request;
}

// The layer on a connection to a private bus, and fprintd faked on another connection.
class FprintAuthenticationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(bus.start(&error)) << error.toStdString();
        fake = std::make_unique<FakeFprint>(bus.connect());
        layer = std::make_shared<FprintAuthentication>(bus.connect());
    }
    void TearDown() override
    {
        layer.reset();
        fake.reset();
        bus.stop();
    }
    // Starts a request; its answer lands in `answer`.
    void startRequest()
    {
        answer.reset();
        running = std::make_unique<QCoro::Task<>>(answerInto(layer->authenticate({}), &answer));
    }
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 10000); }
    bool answered() { return waitFor([&] { return answer.has_value(); }); }

    test::PrivateBus bus;
    std::unique_ptr<FakeFprint> fake;
    std::shared_ptr<FprintAuthentication> layer;
    std::optional<bool> answer;
    std::unique_ptr<QCoro::Task<>> running;
};

TEST_F(FprintAuthenticationTest, SupportedOnlyWithAReaderThatHasAnEnrolledFinger)
{
    const struct {
        const char *name;
        bool service;
        bool reader;
        QStringList enrolled;
        bool supported;
        QStringList calls;
    } cases[] = {
        {"no service", false, true, {u"right-index-finger"_s}, false, {}},
        {"no reader", true, false, {u"right-index-finger"_s}, false, {u"GetDefaultDevice"_s}},
        {"no enrolled finger", true, true, {}, false, {u"GetDefaultDevice"_s, u"ListEnrolledFingers()"_s}},
        {"a reader with fingers", true, true, {u"left-thumb"_s, u"right-index-finger"_s}, true,
         {u"GetDefaultDevice"_s, u"ListEnrolledFingers()"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake = std::make_unique<FakeFprint>(bus.connect());
        layer = std::make_shared<FprintAuthentication>(bus.connect());
        fake->hasReader = c.reader;
        fake->enrolled = c.enrolled;
        if (c.service) {
            ASSERT_TRUE(fake->publish());
        }
        EXPECT_EQ(QCoro::waitFor(layer->isDeviceSupported()), c.supported);
        EXPECT_EQ(fake->calls, c.calls) << "the user is the one this process runs as, and nothing is claimed";
        EXPECT_EQ(QCoro::waitFor(layer->canCheckBiometrics()), c.supported);
        const QList<BiometricKind> kinds = QCoro::waitFor(layer->availableBiometrics());
        const QList<BiometricKind> expected{BiometricKind::fingerprint, BiometricKind::strong};
        EXPECT_EQ(kinds, c.supported ? expected : QList<BiometricKind>());
        EXPECT_FALSE(fake->isClaimed());
        fake->vanish();
    }
}

// The layer the app makes finds the service on the system bus, answering right from its
// very first question (on a connection it has just opened).
TEST_F(FprintAuthenticationTest, TheAppsLayerAsksTheSystemBus)
{
    // This test is the process's only user of the system bus: it names the private one.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    fake->enrolled = {u"right-index-finger"_s};
    ASSERT_TRUE(fake->publish());
    FprintAuthentication appLayer;
    EXPECT_TRUE(QCoro::waitFor(appLayer.isDeviceSupported()));
    EXPECT_EQ(fake->calls, QStringList({u"GetDefaultDevice"_s, u"ListEnrolledFingers()"_s}));
}

TEST_F(FprintAuthenticationTest, AVerificationClaimsVerifiesAnyFingerAndReleases)
{
    const QString claim = u"Claim()"_s;
    const QString start = u"VerifyStart(any)"_s;
    const QString stop = u"VerifyStop"_s;
    const QString release = u"Release"_s;
    const QString find = u"GetDefaultDevice"_s;
    const struct {
        const char *name;
        QList<std::pair<QString, bool>> scans;
        QString claimError;
        bool recognised;
        QStringList calls;
    } cases[] = {
        {"a match", {{u"verify-match"_s, true}}, {}, true, {find, claim, start, stop, release}},
        {"scans to retry, then a match",
         {{u"verify-swipe-too-short"_s, false}, {u"verify-retry-scan"_s, false}, {u"verify-match"_s, true}},
         {},
         true,
         {find, claim, start, stop, release}},
        {"a finger that does not match, then one that does",
         {{u"verify-no-match"_s, true}, {u"verify-match"_s, true}},
         {},
         true,
         {find, claim, start, stop, start, stop, release}},
        {"three fingers that do not match",
         {{u"verify-no-match"_s, true}, {u"verify-no-match"_s, true}, {u"verify-no-match"_s, true},
          {u"verify-match"_s, true}},
         {},
         false,
         {find, claim, start, stop, start, stop, start, stop, release}},
        {"the reader unplugged", {{u"verify-disconnected"_s, true}}, {}, false, {find, claim, start, stop, release}},
        {"the reader fails", {{u"verify-unknown-error"_s, true}}, {}, false, {find, claim, start, stop, release}},
        {"the reader in use by another program", {}, u"net.reactivated.Fprint.Error.AlreadyInUse"_s, false,
         {find, claim}},
        {"the claim refused to this user", {}, u"net.reactivated.Fprint.Error.PermissionDenied"_s, false,
         {find, claim}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fake = std::make_unique<FakeFprint>(bus.connect());
        ASSERT_TRUE(fake->publish());
        fake->scans = c.scans;
        fake->claimError = c.claimError;
        startRequest();
        ASSERT_TRUE(answered());
        EXPECT_EQ(*answer, c.recognised);
        ASSERT_TRUE(waitFor([&] { return fake->calls == c.calls; })) << fake->calls.join(u", ").toStdString();
        EXPECT_FALSE(fake->isClaimed());
        fake->vanish();
    }
}

TEST_F(FprintAuthenticationTest, OnlyTheAnsweringServiceCanReportAMatch)
{
    ASSERT_TRUE(fake->publish());
    startRequest();
    ASSERT_TRUE(waitFor([&] { return fake->isVerifying(); }));
    // Another program on the bus sends a match on the reader's path: it does not count.
    QDBusConnection other = bus.connect();
    FakeFprint::sendStatusFrom(other, u"verify-match"_s, true);
    // Its next message reaches the service after the bus has passed that signal on.
    other.asyncCall(QDBusMessage::createMethodCall(u"net.reactivated.Fprint"_s, u"/net/reactivated/Fprint/Manager"_s,
                                                   u"net.reactivated.Fprint.Manager"_s, u"GetDefaultDevice"_s));
    ASSERT_TRUE(waitFor([&] { return fake->count(u"GetDefaultDevice"_s) == 2; }));
    fake->sendStatus(u"verify-no-match"_s, true);
    ASSERT_TRUE(waitFor([&] { return fake->count(u"VerifyStart(any)"_s) == 2 && fake->isVerifying(); }));
    EXPECT_FALSE(answer.has_value());
    layer->stopAuthentication();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(*answer);
}

TEST_F(FprintAuthenticationTest, AStopEndsTheVerificationAndReleasesTheReader)
{
    ASSERT_TRUE(fake->publish());
    startRequest();
    ASSERT_TRUE(waitFor([&] { return fake->isVerifying(); }));
    // One request at a time: a second one answers at once and touches nothing.
    EXPECT_FALSE(QCoro::waitFor(layer->authenticate({})));
    EXPECT_EQ(fake->count(u"Claim()"_s), 1);
    layer->stopAuthentication();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(*answer);
    ASSERT_TRUE(waitFor([&] { return !fake->isClaimed(); }));
    EXPECT_EQ(fake->calls.mid(fake->calls.size() - 2), (QStringList{u"VerifyStop"_s, u"Release"_s}));
    EXPECT_FALSE(fake->isVerifying());
    // The reader is free for the next request.
    fake->scans = {{u"verify-match"_s, true}};
    startRequest();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(*answer);
}

TEST_F(FprintAuthenticationTest, AStopWhileTheReaderIsSoughtClaimsNothing)
{
    ASSERT_TRUE(fake->publish());
    startRequest();
    // Stopped while the first calls are on their way.
    layer->stopAuthentication();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(*answer);
    EXPECT_EQ(fake->count(u"Claim()"_s), 0);
    EXPECT_FALSE(fake->isClaimed());
}

TEST_F(FprintAuthenticationTest, TheLayerGoingStopsItsRequest)
{
    ASSERT_TRUE(fake->publish());
    startRequest();
    ASSERT_TRUE(waitFor([&] { return fake->isVerifying(); }));
    layer.reset();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(*answer);
    ASSERT_TRUE(waitFor([&] { return !fake->isClaimed(); }));
}

TEST_F(FprintAuthenticationTest, TheServiceLeavingMidVerificationEndsTheRequest)
{
    ASSERT_TRUE(fake->publish());
    startRequest();
    ASSERT_TRUE(waitFor([&] { return fake->isVerifying(); }));
    const qsizetype before = fake->calls.size();
    fake->vanish();
    ASSERT_TRUE(answered());
    EXPECT_FALSE(*answer);
    EXPECT_EQ(fake->calls.size(), before) << "nothing is sent to a service that has gone";
    // It comes back: the next request finds it again.
    ASSERT_TRUE(fake->publish());
    fake->scans = {{u"verify-match"_s, true}};
    startRequest();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(*answer);
}

} // namespace
} // namespace dv
