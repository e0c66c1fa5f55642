/*
 * Runs the file menu and the selection bar end to end: an action's event goes through the sink
 * into a real list bloc, from there through the API session to the local server, and the test
 * reads back the request, the bloc's state and the store. The same three files are put into the
 * store and the server seed, so ids match on both sides. SetUp needs the token sealer, the server
 * and the signed-in owner ready before it makes the session and the bloc; TearDown goes in
 * reverse.
 */
#include "FileActionsFixture.h"
#include "LocalServer.h"

#include "common/state/PageEventRegistry.h"
#include "files/actions/FileItemPopup.h"
#include "files/actions/FileSelectionBar.h"
#include "files/list/FileListBloc.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "services/files/FileListArgs.h"

#include <boost/json/serialize.hpp>

namespace dv::test {

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

class JoinedChannel : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

} // namespace

// The menu, its questions and the bar driving a real list holder against the local
// server: what the user picks is what the server receives.
class FileActionsServerTest : public FileActionsTest {
protected:
    void SetUp() override
    {
        FileActionsTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        owner.accessToken = u"tok-1"_s;
        owner.refreshToken = u"ref-1"_s;
        signIn(owner);
        signedIn = owner;
        json::array records;
        for (const char *id : {"f-1", "f-2", "f-3"}) {
            // Trade 2 and type 50 are also the values of the binder and of the list arguments
            // below, so all three files belong to the opened list.
            addFile(2, 50, [&](File &f) { f.serverId = QString::fromUtf8(id); });
            records.push_back(json::object{{"_id", id}, {"trade_ref", 2}, {"type", 50}, {"user_ref", "u-aftab"}});
        }
        json::object seed;
        seed["accounts"] = json::array{json::object{{"_id", "u-aftab"}, {"access_token", "tok-1"}, {"refresh_token", "ref-1"}}};
        seed["data"] = json::object{{"property", records}};
        ASSERT_TRUE(server.seed(seed));
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        const Dravonel binder = repo<BinderRepository>()->upsertFromJson(
            parseObject(R"({"_id":"b-rent","trade_ref":2,"property_ref":50,"color":3,"access":[]})"));
        bloc = std::make_unique<FileListBloc>(FileListServices{hub(), *session, bus});
        FileListArgs args;
        args.dravonelId = binder.id;
        args.tradeType = 2;
        args.propertyType = 50;
        args.pageTitle = u"دراونل اجاره"_s;
        bloc->add(FileListLoadRequested{args.jsonText()});
        ASSERT_TRUE(QTest::qWaitFor([this] { return bloc->state().files.size() == 3; }, 10000));
        // Uses up the scroll-restore delay on the test clock, so it does not fall due in the
        // middle of a test.
        clock.advance(FileListBloc::kScrollRestoreDelayMs);
    }
    void TearDown() override
    {
        // The bloc was given a reference to the session, so it has to go first.
        bloc.reset();
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        FileActionsTest::TearDown();
    }

    FileActionServices liveServices()
    {
        FileActionServices s = services();
        // Replaces the recording sink alone: events reach the bloc, while routes, addresses and
        // the other calls still land in the recorder.
        s.send = sinkOf(*bloc);
        return s;
    }
    // The last "property/" call: method, path and body.
    std::string lastCall() const
    {
        std::string out;
        for (const json::value &entry : server.requests()) {
            const json::object &request = entry.as_object();
            const std::string path(request.at("path").as_string());
            // The prefix test keeps other traffic out, and each match overwrites the one before,
            // so the newest is left; with no match the result is empty.
            if (path.rfind("property/", 0) == 0)
                out = std::string(request.at("method").as_string()) + " " + path + " " + json::serialize(request.at("body"));
        }
        return out;
    }
    QStringList shown() const
    {
        QStringList ids;
        for (const FileViewModel &file : bloc->state().files)
            ids.append(file.file().serverId.value_or(QString()));
        return ids;
    }

    LocalServer server;
    JoinedChannel channel;
    PageEventRegistry bus;
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<FileListBloc> bloc;
};

TEST_F(FileActionsServerTest, ArchivingFromTheMenuSendsTheNewTradeAndThePickedDay)
{
    auto *item = new QWidget(&window);
    item->setGeometry(300, 200, 300, 120);
    item->show();
    FileItemPopup popup(item);
    openFileMenu(popup, item, bloc->state(), 1, liveServices());
    ASSERT_TRUE(popup.isOpen());
    const auto &entries = popup.entries();
    const auto archive = std::find_if(entries.begin(), entries.end(), [](const auto &e) { return e.key == u"archive"; });
    ASSERT_NE(archive, entries.end());
    popup.choose(int(archive - entries.begin()));
    press(sheet(), 0);
    const qint64 day = pickDate(datePicker());
    // The body carries the picker's day unchanged next to the new trade: the files started with
    // trade 2, and archiving moves f-2, the file at index 1, to 10.
    const std::string expected = R"(PUT property/archive {"property_ids":["f-2"],"trade_type":10,"date":)"
        + std::to_string(day) + "}";
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastCall() == expected; }, 10000)) << lastCall();
    // With trade 10 the file no longer fits a list of trade 2, so f-2 leaves and the other two
    // keep their order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == QStringList{u"f-1"_s, u"f-3"_s}; }, 10000));
    EXPECT_EQ(repo<FileRepository>()->findByServerId(u"f-2"_s)->tradeType, 10);
}

TEST_F(FileActionsServerTest, TheBarPinsTheSelectedFiles)
{
    // Choosing select on index 0 turns selection mode on with f-1 already counted; toggling f-3
    // then makes two.
    runMenuAction(&window, u"select"_s, bloc->state(), 0, liveServices());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().selectionMode; }, 10000));
    bloc->add(FileSelectionToggled{2, u"f-3"_s, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().selectedCount == 2; }, 10000));
    FileSelectionBar bar(liveServices(), &window);
    // Handed over after the count has reached two, because the bar is given the state once and
    // knows no bloc.
    bar.setState(bloc->state());
    bar.runAction(u"pin"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lastCall() == R"(PUT property/pin {"property_ids":["f-1","f-3"],"type":true})"; }, 10000))
        << lastCall();
    // The request can be seen at the server before the bloc has handled the answer, so the end of
    // selection mode is awaited separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bloc->state().selectionMode; }, 10000));
    EXPECT_EQ(repo<FileRepository>()->findByServerId(u"f-3"_s)->pin, QStringList{u"u-aftab"_s});
}

} // namespace dv::test
