#pragma once

#include "RootWindow.h"
#include "KitTestEnvironment.h"
#include "LocalServer.h"
#include "RepositoryFixture.h"
#include "ScreenPictures.h"
#include "TestClock.h"
#include "TestHelpers.h"

#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "common/routing/PageNavigator.h"
#include "repositories/ContactRepository.h"
#include "repositories/FileRepository.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "store/entities/City.h"
#include "store/entities/Location.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <memory>

namespace dv::test {

class JoinedChannel : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// A page stack of one page, which hears the page go back.
class OnePageNavigator : public QWidget, public PageNavigator {
public:
    QCoro::Task<QVariant> push(QString location) override
    {
        pushed.push_back(location);
        co_return QVariant();
    }
    bool canGoBack() const override { return true; }
    QCoro::Task<bool> maybeGoBack() override
    {
        ++wentBack;
        co_return true;
    }
    void goBack(const QVariant &) override { ++wentBack; }

    std::vector<QString> pushed;
    int wentBack = 0;
};

// The agency of the repository fixture in a window on the test clock, its owner signed
// in with a work location at Vanak and the city Tehran, and an API session on the
// local server.
class MapTest : public RepositoryTest {
protected:
    static constexpr double kLat = 35.7575;
    static constexpr double kLng = 51.4098;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        if (needsServer()) {
            QString error;
            ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        }
        makeAgency();
        City tehran;
        tehran.serverId = text("c-thr");
        tehran.title = text("تهران");
        repo<FileRepository>()->put(tehran);
        City karaj;
        karaj.serverId = text("c-krj");
        karaj.title = text("کرج");
        repo<FileRepository>()->put(karaj);
        owner.city.setTargetId(tehran.id);
        owner.location.setTarget(Location{0, kLat, kLng});
        signIn(owner);
        hub().reloadCurrentUser();
        api = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                           needsServer() ? server.baseUrl() : QStringLiteral("http://127.0.0.1:9/"));
        api->onMessage = [this](const QString &message) { messages.append(message); };
        ASSERT_TRUE(test::showAsRootWindow(window, 1200, 800));
    }
    void TearDown() override
    {
        test::releaseRootWindow(window);
        useAppearance(false);
        api.reset();
        server.stop();
        RepositoryTest::TearDown();
    }

    // Tests of the holder alone call no server.
    virtual bool needsServer() const { return true; }

    // A file of the owner's account at a point.
    File fileAt(qint64 trade, qint64 property, std::optional<QPointF> point, const std::function<void(File &)> &change = {})
    {
        return addFile(trade, property, [&](File &f) {
            if (point)
                f.location.setTarget(Location{0, point->x(), point->y()});
            if (change)
                change(f);
        });
    }

    TestClock clock;
    LocalServer server;
    JoinedChannel channel;
    std::unique_ptr<ApiSession> api;
    QStringList messages;
    OnePageNavigator window;
};

} // namespace dv::test
