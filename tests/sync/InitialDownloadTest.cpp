#include "LocalServer.h"
#include "TestFolders.h"
#include "TestHelpers.h"

#include "platform/KnownFolders.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/FileRepository.h"
#include "repositories/FilterCriterion.h"
#include "repositories/FormStructureStore.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "store/LocalStore.h"
#include "store/entities/District.h"
#include "store/entities/File.h"
#include "store/entities/FileNote.h"
#include "store/entities/Hashtag.h"
#include "store/entities/MatchTag.h"
#include "sync/InitialDownloadWorker.h"
#include "sync/InitialSyncService.h"

#include <boost/json.hpp>

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace json = boost::json;
using namespace dv;
using dv::test::u8;

namespace {

constexpr qint64 kCountTime = 1700000000;

json::array records(const char *prefix, int n, const char *extra = "")
{
    json::array out;
    for (int i = 1; i <= n; ++i)
        out.push_back(json::parse(std::string(R"({"_id":")") + prefix + std::to_string(i) + R"(","title":"ونک")" + extra + "}"));
    return out;
}

// The account "u-aftab", signed in with the tokens the local server knows.
User signedInAftab()
{
    User owner;
    owner.serverId = u8("u-aftab");
    owner.userType = UserType::user;
    owner.current = true;
    owner.loggedIn = true;
    owner.accessToken = u8("tok-1");
    owner.refreshToken = u8("ref-1");
    return owner;
}

// The signed-in account "u-aftab" in the test's store and on the local server; the store is
// handed to the worker as the download screen hands it over.
class InitialDownloadTest : public dv::test::LocalServerTest {
protected:
    void SetUp() override
    {
        dv::test::LocalServerTest::SetUp();
        ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[{"_id":"u-aftab","mobile":"09120000001",
            "access_token":"tok-1","refresh_token":"ref-1"}]})")));
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        hub.open();
        owner = signedInAftab();
        users().save(owner);
    }
    void TearDown() override
    {
        TokenProtection::uninstall();
        dv::test::LocalServerTest::TearDown();
    }

    UserRepository &users() { return *ServiceLocator::get<UserRepository>(hub); }

    void seedData(const json::object &data)
    {
        json::object withTime = data;
        if (!withTime.contains("initial_count_time"))
            withTime["initial_count_time"] = kCountTime;
        ASSERT_TRUE(server.seed(json::object{{"data", withTime}}));
    }

    // Runs the worker to its end with the main store closed meanwhile, then reopens it.
    std::vector<json::object> download()
    {
        std::vector<json::object> messages;
        hub.closeOrReopen(false);
        QPointer<InitialDownloadWorker> worker = InitialDownloadWorker::start(server.baseUrl());
        bool ended = false;
        QObject::connect(worker, &InitialDownloadWorker::message, &receiver, [&](const QString &text) {
            messages.push_back(json::parse(text.toStdString()).as_object());
            const auto type = messages.back().at("type").as_string();
            ended = type == "finish" || type == "error";
        }, Qt::QueuedConnection);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, dv::test::kPatience));
        EXPECT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, dv::test::kPatience)) << "the worker goes away";
        hub.closeOrReopen(true);
        return messages;
    }

    // "path page" of each first-download request, in the order the server received them.
    std::vector<std::string> requestLog() const
    {
        std::vector<std::string> out;
        for (const json::value &entry : server.requests()) {
            const json::object &request = entry.as_object();
            const std::string path(request.at("path").as_string());
            if (!path.starts_with("initial/"))
                continue;
            const json::object &query = request.at("query").as_object();
            out.push_back(query.contains("page") ? path + " " + std::string(query.at("page").as_string()) : path);
        }
        return out;
    }

    static std::vector<double> progressOf(const std::vector<json::object> &messages)
    {
        std::vector<double> out;
        for (const json::object &message : messages) {
            if (message.at("type") == "progress")
                out.push_back(message.at("progress").to_number<double>());
        }
        return out;
    }

    QObject receiver;
    LocalStore hub{makeRepositories};
    User owner;
};

TEST_F(InitialDownloadTest, StepsRunInOrderAndAFullPageAsksForTheNext)
{
    json::array hashtags = records("h-", 500);
    hashtags[499].as_object()["_id"] = "h-1"; // one id twice: the page counts 499 and ends the step
    seedData({{"agent", json::parse(R"([{"agent_ref":{"_id":"a-1","mobile":"09121110000","name_family":"سارا کریمی"},
                  "access":3,"type":1,"status":{"type":1}},{"access":1}])")},
              {"district", records("d-", 500)},
              {"hashtag", hashtags},
              {"contact", json::parse(R"([{"_id":"c-1","name_family":"مریم احمدی","mobile_1":"09121234567"}])")},
              {"property", json::parse(R"([{"_id":"p-1","type":1,"trade_ref":1,"customer_ref":"c-1","agent_ref":"a-1",
                  "district":["d-7","d-unknown"],"code":{"auto":1001}}])")},
              {"property_seen", json::parse(R"([{"code":1001,"user_ref":"a-1"},{"code":1001,"user_ref":"a-2"},
                  {"code":999,"user_ref":"a-1"},{"code":1001,"user_ref":"a-3","die":true}])")},
              {"property_activity", json::parse(R"([{"_id":"fn-1","file_ref":"p-1","owner_ref":"u-aftab",
                  "user_ref":"u-aftab","message":"مالک تماس گرفت","create":5},{"_id":"fn-2","file_ref":"p-gone",
                  "owner_ref":"u-aftab","user_ref":"u-aftab"}])")}});

    const auto messages = download();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), json::parse(R"({"type":"finish"})"));
    EXPECT_EQ(requestLog(), (std::vector<std::string>{
                                "initial/count", "initial/agent 1", "initial/note 1", "initial/task 1",
                                "initial/contact 1", "initial/district 1", "initial/district 2", "initial/hashtag 1",
                                "initial/dravonel 1", "initial/shelf 1", "initial/property 1",
                                "initial/property_seen 1", "initial/property_activity 1"}));
    const auto progress = progressOf(messages);
    ASSERT_EQ(progress.size(), 13u) << "0 after the count, then one per page";
    EXPECT_EQ(progress.front(), 0.0);
    // 1 agent (a record without one counts nothing), 1 contact, 500 districts, 499 distinct
    // hashtags, 1 file, 4 seen and 2 activity records of the 1 010 the server announced.
    EXPECT_DOUBLE_EQ(progress.back(), 1008.0 / 1010.0 * 100.0);

    const auto account = users().currentAccount();
    EXPECT_EQ(account->updatedDate, kCountTime) << "the sync time is the server's time at the start";
    EXPECT_EQ(account->syncData, true);
    EXPECT_EQ(users().box<District>().count(), 500u);
    const auto files = users().getAll<File>();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].customerName, u8("مریم احمدی"));
    const auto agent = users().findUser(u8("a-1"), UserType::agent);
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->access, 3);
    EXPECT_EQ(agent->agentType, AgentType::secretary);
    EXPECT_EQ(files[0].agent.targetId(), ObjectId(agent->id));
    EXPECT_EQ(files[0].districts, QStringList{u8("d-7")});
    EXPECT_EQ(files[0].notSeen, (QStringList{u8("a-1"), u8("a-2")})) << "every seen record of one file counts";
    ASSERT_EQ(files[0].notes.size(), 1u);
    EXPECT_EQ(files[0].notes[0].message, u8("مالک تماس گرفت"));
}

TEST_F(InitialDownloadTest, ProgressIsTheShareOfTheAnnouncedTotalUncapped)
{
    struct Case {
        qint64 announced;
        std::vector<double> expected;
    };
    // Two districts arrive; the other steps are empty pages that add nothing.
    const Case cases[] = {
        {0, std::vector<double>(12, 0.0)},
        {1, {0, 0, 0, 0, 0, 200, 200, 200, 200, 200, 200, 200}},
        {4, {0, 0, 0, 0, 0, 50, 50, 50, 50, 50, 50, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.announced);
        seedData({{"district", records("d-", 2)}, {"initial_count", c.announced}});
        EXPECT_EQ(progressOf(download()), c.expected);
    }
}

TEST_F(InitialDownloadTest, AFailedPageEndsTheRunWithItsErrorAndAnOpenStore)
{
    struct Case {
        const char *name;
        const char *failure;      // a fail plan, or none
        const char *property;     // the file records the server holds
        const char *error;
        std::vector<std::string> lastRequests;
    };
    const Case cases[] = {
        {"no count", R"({"path":"initial/count","status":500})", "[]", "دریافت اطلاعات از سرور ناموفق بود. دوباره تلاش کنید.",
         {"initial/count"}},
        {"server error", R"({"path":"initial/property","status":500})", "[]",
         "دریافت اطلاعات از سرور ناموفق بود. دوباره تلاش کنید.", {"initial/shelf 1", "initial/property 1"}},
        {"refused page", R"({"path":"initial/property","status":200,"body":{"ok":false,"error":"دسترسی ندارید"}})", "[]",
         "دسترسی ندارید", {"initial/shelf 1", "initial/property 1"}},
        {"mistyped record", nullptr, R"([{"_id":"p-1","type":1,"trade_ref":1},{"_id":"p-2","type":"آپارتمان","trade_ref":1}])",
         "اطلاعات دریافتی از سرور معتبر نیست.", {"initial/shelf 1", "initial/property 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.clearRequests());
        seedData({{"district", records("d-", 3)}, {"property", json::parse(c.property)}});
        if (c.failure) {
            ASSERT_TRUE(server.fail(json::parse(c.failure)));
        }

        const auto messages = download();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), (json::object{{"type", "error"}, {"error", c.error}}));
        const auto log = requestLog();
        ASSERT_GE(log.size(), c.lastRequests.size());
        EXPECT_EQ(std::vector<std::string>(log.end() - c.lastRequests.size(), log.end()), c.lastRequests);

        ASSERT_TRUE(hub.isOpen()) << "the main store opens again after the worker's end";
        const auto account = users().currentAccount();
        EXPECT_NE(account->syncData, true);
        EXPECT_EQ(users().box<File>().count(), 0u) << "nothing of a failed page is stored";
        const quint64 districts = c.lastRequests.size() == 1 ? 0u : 3u;
        EXPECT_EQ(users().box<District>().count(), districts) << "the pages before stay";
        District later;
        later.serverId = u8("d-local");
        EXPECT_NO_THROW(users().put(later)) << "the store is usable";
        users().removeById<District>(later.id);
    }
}

// The server's data can move while it is paged: a file of page 1 that comes again on page 2
// is written again in place, with its match tags once, instead of failing the download.
TEST_F(InitialDownloadTest, AFileRepeatedOnALaterPageIsWrittenInPlace)
{
    json::array property;
    for (int i = 1; i <= 501; ++i) {
        const int id = i == 501 ? 1 : i;
        property.push_back(json::parse(R"({"_id":"p-)" + std::to_string(id) + R"(","type":1,"trade_ref":1,"code":{"auto":)"
                                       + std::to_string(1000 + i) + R"(},"tag_file":[{"file_ref":"r-1","status":1}]})"));
    }
    seedData({{"property", property}});

    const auto messages = download();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), json::parse(R"({"type":"finish"})"));
    const auto log = requestLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "initial/property 2"), log.end());
    EXPECT_EQ(users().box<File>().count(), 500u);
    const auto repeated = ServiceLocator::get<FileRepository>(hub)->findByServerId(u8("p-1"));
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->autoCode, 1501) << "the later copy is the one kept";
    EXPECT_EQ(users().box<MatchTag>().count(), 500u);
}

// A district or hashtag whose title holds the files' name separator stays out of the store,
// and out of the names of the files that lie in it; the rest of the download goes on.
TEST_F(InitialDownloadTest, TitlesHoldingTheNameSeparatorStayOutOfTheStore)
{
    seedData({{"district", json::parse(R"([{"_id":"d-1","title":"ونک"},{"_id":"d-2","title":"الف#,#,#,#ب"},
                  {"_id":"d-3","title":"ب#,"}])")},
              {"hashtag", json::parse(R"([{"_id":"h-1","title":"a#,#,#,#b"},{"_id":"h-2","title":"فوری"}])")},
              {"property", json::parse(R"([{"_id":"p-1","type":1,"trade_ref":1,"code":{"auto":1001},
                  "district":["d-1","d-2","d-3"],"hashtag":["h-1","h-2"]}])")}});

    const auto messages = download();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), json::parse(R"({"type":"finish"})"));
    const auto districts = users().getAll<District>();
    ASSERT_EQ(districts.size(), 1u);
    EXPECT_EQ(districts[0].serverId, u8("d-1"));
    const auto hashtags = users().getAll<Hashtag>();
    ASSERT_EQ(hashtags.size(), 1u);
    EXPECT_EQ(hashtags[0].serverId, u8("h-2"));
    const auto file = ServiceLocator::get<FileRepository>(hub)->findByServerId(u8("p-1"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->districtNames, u8("ونک#,#,#,#"));
    EXPECT_EQ(file->hashtagNames, u8("فوری#,#,#,#"));
}

// Quitting the app while a page is still on its way: the worker's thread ends and is waited
// for, instead of the process ending under a thread that may be writing its store.
TEST_F(InitialDownloadTest, StoppingMidDownloadEndsItsThread)
{
    seedData({{"district", records("d-", 3)}});
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"initial/property","hang":true})")));
    hub.closeOrReopen(false);
    QPointer<InitialDownloadWorker> worker = InitialDownloadWorker::start(server.baseUrl());
    QPointer<QThread> thread = worker->thread();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto log = requestLog();
        return !log.empty() && log.back() == "initial/property 1";
    }, dv::test::kPatience));

    InitialDownloadWorker::stopRunning();
    EXPECT_TRUE(thread.isNull() || thread->isFinished());
    InitialDownloadWorker::stopRunning(); // nothing left to stop
}

TEST_F(InitialDownloadTest, TheClearingKeepsDraftsAndOtherAccounts)
{
    User other;
    other.serverId = u8("u-other");
    other.userType = UserType::user;
    users().save(other);
    const auto addFile = [&](const char *serverId, const User &user, bool draft) {
        File file;
        if (serverId)
            file.serverId = u8(serverId);
        file.user.setTargetId(user.id);
        file.draft = draft;
        users().put(file);
    };
    addFile("p-old", owner, false);
    addFile(nullptr, owner, true);
    addFile("p-theirs", other, false);
    District old;
    old.serverId = u8("d-old");
    old.user.setTargetId(owner.id);
    users().put(old);
    seedData({});

    EXPECT_EQ(download().back(), json::parse(R"({"type":"finish"})"));
    QStringList left;
    for (const File &file : users().getAll<File>())
        left.append(file.draft ? u8("draft") : file.serverId.value_or(QString()));
    EXPECT_EQ(left, (QStringList{u8("draft"), u8("p-theirs")}));
    EXPECT_EQ(users().box<District>().count(), 0u);
}

// The first download in a process of its own, killed while it writes a step's pages: the
// store the next download starts from is the one a crash leaves behind.
class KilledDownloadTest : public dv::test::LocalServerTest {
protected:
    static constexpr int kFiles = 1200;

    void SetUp() override
    {
        dv::test::LocalServerTest::SetUp();
        ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[{"_id":"u-aftab","mobile":"09120000001",
            "access_token":"tok-1","refresh_token":"ref-1"}]})")));
        installSealer();
        // Saved and closed again: the folder is free for the other process.
        LocalStore hub(makeRepositories);
        hub.open();
        User owner = signedInAftab();
        ServiceLocator::get<UserRepository>(hub)->save(owner);
    }
    void TearDown() override
    {
        TokenProtection::uninstall();
        dv::test::LocalServerTest::TearDown();
    }

public:
    static void installSealer()
    {
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
    }
    // Runs a download to its end and gives its last message's type.
    static std::string runDownload(const QString &baseUrl, LocalStore *mainStore)
    {
        if (mainStore)
            mainStore->closeOrReopen(false);
        QObject receiver;
        QPointer<InitialDownloadWorker> worker = InitialDownloadWorker::start(baseUrl);
        std::string last;
        QObject::connect(worker, &InitialDownloadWorker::message, &receiver, [&](const QString &text) {
            const auto type = std::string(json::parse(text.toStdString()).at("type").as_string());
            if (type != "progress")
                last = type;
        }, Qt::QueuedConnection);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !last.empty() && worker.isNull(); }, dv::test::kPatience));
        if (mainStore)
            mainStore->closeOrReopen(true);
        return last;
    }
};

TEST_F(KilledDownloadTest, StartsAgainFromNothingAndStoresEachRecordOnce)
{
    json::array property;
    for (int i = 1; i <= kFiles; ++i) {
        property.push_back(json::parse(R"({"_id":"p-)" + std::to_string(i) + R"(","type":1,"trade_ref":)" + std::to_string(1 + i % 2)
                                       + R"(,"code":{"auto":)" + std::to_string(1000 + i) + R"(},"tag_file":[{"file_ref":"r-1","status":1}]})"));
    }
    ASSERT_TRUE(server.seed(json::object{{"data", json::object{{"district", records("d-", 3)},
                                                                {"property", property},
                                                                {"initial_count_time", kCountTime}}}}));
    // The third page of files never comes: the process is killed while it waits for it, with
    // the two pages before it written.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"initial/property","query":{"page":3},"hang":true})")));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DV_DOWNLOAD_CHILD"), dv::test::applicationSupportFolder() + u'\n' + server.baseUrl());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=InitialDownloadChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    const auto asked = [&](const char *path, const char *page) {
        for (const json::value &entry : server.requests()) {
            const json::object &request = entry.as_object();
            const json::object &query = request.at("query").as_object();
            if (request.at("path") == path && query.contains("page") && query.at("page") == page)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked("initial/property", "3") || child.state() == QProcess::NotRunning; },
                                dv::test::kPatience));
    ASSERT_EQ(child.state(), QProcess::Running) << "the download ended before it was killed";
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    LocalStore hub(makeRepositories);
    hub.open();
    const auto users = ServiceLocator::get<UserRepository>(hub);
    EXPECT_NE(users->currentAccount()->syncData, true);
    EXPECT_EQ(users->box<District>().count(), 3u) << "the steps before the killed one are stored";
    EXPECT_EQ(users->box<File>().count(), 0u) << "the killed step's pages had not committed";

    EXPECT_EQ(runDownload(server.baseUrl(), &hub), "finish");
    EXPECT_EQ(users->currentAccount()->syncData, true);
    EXPECT_EQ(users->box<District>().count(), 3u);
    EXPECT_EQ(users->box<File>().count(), quint64(kFiles));
    EXPECT_EQ(users->box<MatchTag>().count(), quint64(kFiles));
    // Every index entry is there: each file is found by its server id and by its code.
    const auto files = ServiceLocator::get<FileRepository>(hub);
    for (int i = 1; i <= kFiles; ++i) {
        const auto byId = files->findByServerId(u8("p-") + QString::number(i));
        ASSERT_TRUE(byId) << i;
        const auto byCode = files->findByCode(1000 + i);
        ASSERT_TRUE(byCode) << i;
        EXPECT_EQ(byCode->id, byId->id);
    }
    EXPECT_EQ(users->box<File>().query(File_::tradeType.equals(1)).build().count(), quint64(kFiles / 2));
}

// Run by the test above in a process of its own, which it kills; skipped anywhere else.
TEST(InitialDownloadChild, DownloadsUntilKilled)
{
    const QStringList given = qEnvironmentVariable("DV_DOWNLOAD_CHILD").split(u'\n');
    if (given.size() != 2)
        GTEST_SKIP() << "runs only as the child of KilledDownloadTest";
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, given[0]);
    KilledDownloadTest::installSealer();
    KilledDownloadTest::runDownload(given[1], nullptr);
    ADD_FAILURE() << "the download ended before it was killed";
}

} // namespace

// The demo agency the application runs on: every record of its data set reads, so the
// first download of a demo account ends with the whole agency in the store.
class DemoInitialDownloadTest : public InitialDownloadTest {
    bool demo() const override { return true; }
};

TEST_F(DemoInitialDownloadTest, TheDemoAgencyDownloadsWhole)
{
    // The test's tokens speak for the demo's manager, whose agency owns the files.
    ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[{"_id":"acc-manager-1","mobile":"09120000001",
        "access_token":"tok-1","refresh_token":"ref-1"}]})")));
    const auto messages = download();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), json::parse(R"({"type":"finish"})"));
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    const auto &data = state.at("data").as_object();
    EXPECT_EQ(users().box<File>().count(), data.at("property").as_array().size());
    EXPECT_GT(users().box<File>().count(), 0u);
}

#ifdef DV_DEMO_STRUCTURE
// What a new user of the demo meets: the files come with the options of the structure the
// splash stored, so that a feature chip of the filter finds them, and with their pictures
// named by keys of the media host, which the app reads under the media host of its
// settings, wherever the demo server listens.
TEST_F(DemoInitialDownloadTest, TheDemoFilesCarryTheStructuresOptionsAndMediaKeys)
{
    QFile structure(QStringLiteral(DV_DEMO_STRUCTURE));
    ASSERT_TRUE(structure.open(QIODevice::ReadOnly));
    FormStructureStore(hub).loadStructure(QString::fromUtf8(structure.readAll()));
    // The demo's manager, whose agency owns the files.
    owner.serverId = u8("acc-manager-1");
    users().save(owner);
    ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[{"_id":"acc-manager-1","mobile":"09120000001",
        "access_token":"tok-1","refresh_token":"ref-1"}]})")));
    ASSERT_EQ(download().back(), json::parse(R"({"type":"finish"})"));

    const auto files = ServiceLocator::get<FileRepository>(hub);
    const quint64 all = files->countFiles({}, std::nullopt, std::nullopt);
    for (const char *feature : {"701", "702", "703", "704", "705", "706"}) {
        SCOPED_TRACE(feature);
        const quint64 found = files->countFiles({FilterCriterion::make(u8("feature"), u8(feature))}, std::nullopt, std::nullopt);
        EXPECT_GT(found, 0u) << "the chip finds files";
        EXPECT_LT(found, all) << "and not every file";
    }
    EXPECT_GT(files->countFiles({FilterCriterion::make(u8("usage"), u8("901"))}, std::nullopt, std::nullopt), 0u);

    int pictured = 0;
    for (const File &file : files->getAll<File>()) {
        if (!file.documents)
            continue;
        ++pictured;
        for (const QString &link : *file.documents)
            EXPECT_FALSE(link.contains(u"://")) << link.toStdString();
        ASSERT_TRUE(file.cover);
        EXPECT_EQ(*file.cover, file.documents->first());
    }
    EXPECT_GE(pictured, 20);
}
#endif
