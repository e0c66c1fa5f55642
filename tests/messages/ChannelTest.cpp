#include "files/PublishFixture.h"
#include "BatchGate.h"
#include "FakeNavigator.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/TextFields.h"
#include "common/frames/PageFrame.h"
#include "common/media/MediaItem.h"
#include "common/media/MediaTile.h"
#include "common/routing/PendingRouteResult.h"
#include "common/text/AppText.h"
#include "messages/channel/ChannelPage.h"
#include "messages/channel/ChannelSettingsPage.h"
#include "messages/channel/ChannelSettingsStateHolder.h"
#include "messages/channel/ChannelStateHolder.h"
#include "repositories/ChannelFileBatches.h"
#include "repositories/FileLocalSource.h"
#include "services/channel/ChannelRepository.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// The manager's channel ch-1 ("aftab") against the local server; another account holds
// the link "taken".
class ChannelTest : public PublishTest {
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[{"_id":"m2","mobile":"09120000002","access_token":"at-m2"}],
            "data":{"channel":{"m1":{"user_ref":"m1","_id":"ch-1","title":"کانال آفتاب","image":"","link":"aftab","description":"","permission":1},
                               "m2":{"user_ref":"m2","_id":"ch-2","title":"دیگری","image":"","link":"taken","description":"","permission":0}}}})")));
        server.clearRequests();
    }
    void TearDown() override
    {
        holder.reset();
        PublishTest::TearDown();
    }
    ChannelServices services()
    {
        return ChannelServices{*session, [this](const QString &text) { toasts.append(text); }};
    }
    ChannelStateHolder &open(std::optional<PendingRouteResult> onDeleted = std::nullopt)
    {
        holder = std::make_unique<ChannelStateHolder>(services(), std::move(onDeleted));
        holder->add(LoadChannel{});
        EXPECT_TRUE(until([&] { return holder->state().status == ChannelStatus::normal; }));
        return *holder;
    }
    // Types the link as the page does: the field's text first, then the check.
    void typeLink(const QString &text)
    {
        holder->state().linkController->setText(text);
        holder->add(CheckChannelLink{text});
    }
    QStringList paths(const char *method)
    {
        QStringList out;
        for (const json::value &r : server.requests())
            if (r.at("method").as_string() == method)
                out.append(QString::fromStdString(std::string(r.at("path").as_string())));
        return out;
    }
    void addPublished(int count, qint64 codeFrom, AdStatus status, bool recycled = false)
    {
        std::vector<File> files;
        const auto account = ServiceLocator::get<FileRepository>(session->store())->currentAccount();
        for (int i = 0; i < count; ++i) {
            File file;
            file.serverId = u"pub-"_s + QString::number(codeFrom + i);
            file.autoCode = codeFrom + i;
            file.tradeType = 1;
            file.propertyType = 1;
            file.adStatus = status;
            file.recycleBin = recycled;
            file.user.setTargetId(account->id);
            files.push_back(file);
        }
        ServiceLocator::get<FileRepository>(session->store())->putMany(files);
    }
    std::map<qint64, int> adStates()
    {
        std::map<qint64, int> out;
        for (const File &file : ServiceLocator::get<FileRepository>(session->store())->box<File>().getAll())
            ++out[qint64(file.adStatus.value_or(AdStatus::unknown))];
        return out;
    }

    std::unique_ptr<ChannelStateHolder> holder;
    QStringList toasts;
};

} // namespace

// Up to three characters, a "/" or a dot path are invalid without a call; four or more
// ask the server, which knows the taken links.
TEST_F(ChannelTest, TheLinkIsCheckedOnlyWhenItCanBeOne)
{
    open();
    EXPECT_TRUE(holder->state().linkValid) << "an existing channel starts valid";
    struct Case {
        const char *link;
        const char *path; // nullptr: nothing is sent
        bool valid;
    };
    const Case cases[] = {
        {"abc", nullptr, false},
        {"abcd", "channel/link_validator/abcd", true},
        {"a/b", nullptr, false},
        {"..", nullptr, false},
        {"ab/cd", nullptr, false},
        {"taken", "channel/link_validator/taken", false},
        {"خانه-من", "channel/link_validator/%D8%AE%D8%A7%D9%86%D9%87-%D9%85%D9%86", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        server.clearRequests();
        typeLink(QString::fromUtf8(c.link));
        if (c.path)
            ASSERT_TRUE(until([&] { return holder->state().checkedLink == QString::fromUtf8(c.link); }));
        else
            EXPECT_EQ(holder->state().checkedLink, QString::fromUtf8(c.link)) << "answered at once";
        EXPECT_EQ(holder->state().linkValid, c.valid);
        EXPECT_EQ(holder->state().currentLinkIsValid(), c.valid);
        EXPECT_EQ(paths("GET"), c.path ? QStringList{QString::fromUtf8(c.path)} : QStringList{});
    }
}

// A "free" answer for an older text that arrives after the newer text's "taken" is
// dropped: the link now in the field stays invalid and cannot be saved.
TEST_F(ChannelTest, AStaleValidAnswerIsDropped)
{
    open();
    holder->state().titleController->setText(u"کانال"_s);
    ASSERT_TRUE(server.hold(json::parse(
        R"({"path":"channel/link_validator/abcd","until":{"path":"channel/link_validator/taken","count":1}})")));
    typeLink(u"abcd"_s);
    ASSERT_TRUE(until([&] { return paths("GET").size() == 1; }));
    typeLink(u"taken"_s);
    ASSERT_TRUE(until([&] { return paths("GET").size() == 2 && holder->state().checkedLink == u"taken"_s; }));
    // Both answered now; give the held one its turn.
    ASSERT_TRUE(until([&] {
        QCoreApplication::processEvents();
        return server.requests().size() >= 2;
    }));
    QTest::qWait(100);
    EXPECT_EQ(holder->state().checkedLink, u"taken"_s);
    EXPECT_FALSE(holder->state().linkValid);
    server.clearRequests();
    holder->add(SaveChannel{});
    EXPECT_EQ(toasts, QStringList{ChannelStateHolder::kInvalidLink.toString()});
    EXPECT_TRUE(paths("PUT").isEmpty());
}

// The link's toast comes before the title's; a valid edit sends the exact body and the
// session's channel follows the answer.
TEST_F(ChannelTest, SaveRefusesThenSendsTheExactBody)
{
    open();
    holder->state().titleController->setText(QString());
    typeLink(u"abc"_s);
    holder->add(SaveChannel{});
    typeLink(u"aftab-2"_s);
    ASSERT_TRUE(until([&] { return holder->state().checkedLink == u"aftab-2"_s; }));
    holder->add(SaveChannel{});
    EXPECT_EQ(toasts, (QStringList{ChannelStateHolder::kInvalidLink.toString(), ChannelStateHolder::kTitleMissing.toString()}));
    EXPECT_TRUE(paths("PUT").isEmpty());

    holder->state().titleController->setText(u"کانال آفتاب شمال"_s);
    holder->state().descriptionController->setText(u"آگهی های منتخب"_s);
    server.clearRequests();
    holder->add(SaveChannel{});
    ASSERT_TRUE(until([&] { return holder->state().status == ChannelStatus::close; }));
    const json::array puts = requestsTo("PUT", "channel/edit/ch-1");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(bodyOf(puts.front()), R"({"title":"کانال آفتاب شمال","description":"آگهی های منتخب","image":"","link":"aftab-2"})");
    ASSERT_TRUE(session->agentChannel());
    EXPECT_EQ(session->agentChannel()->at("link").as_string(), "aftab-2");
    EXPECT_EQ(session->agentChannel()->at("title").as_string(), "کانال آفتاب شمال");
}

// The delete unpublishes the account's 250 published files in three rounds, keeps the
// other ad states and the bin, clears the session's channel, and tells the opener true
// 200 ms later on the kit clock; a new channel is then made with POST.
TEST_F(ChannelTest, DeleteUnpublishesClearsTheSlotAndTellsTheOpenerLater)
{
    addPublished(250, 5000, AdStatus::published);
    addPublished(3, 6000, AdStatus::edited);
    addPublished(2, 7000, AdStatus::published, true);
    const std::map<qint64, int> before = adStates();
    QList<QVariant> told;
    open([&](const QVariant &value) { told.append(value); });
    holder->add(DeleteChannel{});
    ASSERT_TRUE(until([&] { return holder->state().status == ChannelStatus::close; }));
    EXPECT_EQ(paths("DELETE"), QStringList{u"channel/remove/ch-1"_s});
    EXPECT_FALSE(session->agentChannel());
    std::map<qint64, int> expected = before;
    expected[qint64(AdStatus::unpublished)] += 250;
    expected[qint64(AdStatus::published)] -= 250;
    EXPECT_EQ(adStates(), expected);
    EXPECT_TRUE(told.isEmpty());
    clock.advance(ChannelStateHolder::kDeletedCallbackMs - 1);
    EXPECT_TRUE(told.isEmpty());
    clock.advance(1);
    EXPECT_EQ(told, QList<QVariant>{QVariant(true)});

    // "کانال من" now opens a new channel.
    open();
    EXPECT_FALSE(holder->state().channel);
    EXPECT_FALSE(holder->state().linkValid);
    holder->state().titleController->setText(u"کانال تازه"_s);
    typeLink(u"aftab-new"_s);
    ASSERT_TRUE(until([&] { return holder->state().checkedLink == u"aftab-new"_s; }));
    holder->add(SaveChannel{});
    ASSERT_TRUE(until([&] { return holder->state().status == ChannelStatus::close; }));
    const json::array posts = requestsTo("POST", "channel");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(bodyOf(posts.front()), R"({"title":"کانال تازه","description":"","image":"","link":"aftab-new"})");
    ASSERT_TRUE(session->agentChannel());
    EXPECT_EQ(session->agentChannel()->at("link").as_string(), "aftab-new");
}

// One batch is at most 100 files, in one put; the run repeats until none is left.
TEST_F(ChannelTest, UnpublishingGoesAHundredAtATime)
{
    addPublished(250, 5000, AdStatus::published);
    FileRepository &files = *ServiceLocator::get<FileRepository>(session->store());
    ChannelFileBatches run(files.box<File>(), files.currentAccount()->id);
    std::vector<qint64> batches;
    while (const qint64 changed = run.unpublishNext())
        batches.push_back(changed);
    EXPECT_EQ(batches, (std::vector<qint64>{100, 100, 50}));
}

namespace {

// The delete's unpublishing held on the worker after its first batch, while the session
// changes around it.
class ChannelDeleteMidRunTest : public ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        addPublished(250, 5000, AdStatus::published);
        gate = BatchGate::install();
    }
    void TearDown() override
    {
        gate->lift();
        ChannelTest::TearDown();
    }
    void startHeldAfterFirstBatch()
    {
        deleting = keepAnswer(ChannelRepository(*session).deleteChannel(u"ch-1"_s), answer);
        ASSERT_TRUE(until([&] { return gate->held() == 1; }));
    }
    bool waitForAnswer()
    {
        gate->openFully();
        return until([&] { return answer->has_value(); });
    }

    std::shared_ptr<BatchGate> gate;
    std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();
    std::optional<QCoro::Task<>> deleting;
};

} // namespace

// Signed out in the meantime (the store closed): the run ends after the batch it had done,
// the later files stay published, and the session, still the one that asked, drops its
// channel, which the server no longer holds.
TEST_F(ChannelDeleteMidRunTest, AStoreClosedMidRunLeavesTheRestAndClearsTheSlot)
{
    startHeldAfterFirstBatch();
    session->store().closeOrReopen(false);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_TRUE(**answer);
    EXPECT_FALSE(session->agentChannel());
    EXPECT_EQ(gate->held(), 1u);
    session->store().closeOrReopen(true);
    const std::map<qint64, int> states = adStates();
    EXPECT_EQ(states.at(qint64(AdStatus::unpublished)), 2 + 100) << "f-1, f/2 and the first batch";
    EXPECT_EQ(states.at(qint64(AdStatus::published)), 150);
}

// Another session began meanwhile: its channel stays in the slot.
TEST_F(ChannelDeleteMidRunTest, ANewSessionKeepsItsChannel)
{
    startHeldAfterFirstBatch();
    const json::object theirs = json::parse(R"({"user_ref":"m2","_id":"ch-2","title":"دیگری","image":"",
        "link":"taken","description":"","permission":0})").as_object();
    session->store().advanceSessionGeneration();
    session->setAgentChannel(theirs);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_FALSE(**answer);
    EXPECT_EQ(session->agentChannel(), std::optional(theirs));
}

// The session destroyed meanwhile, its hub and store with it: the delete's continuation
// answers false without touching it.
TEST_F(ChannelDeleteMidRunTest, ASessionDestroyedMidRunIsNotTouched)
{
    startHeldAfterFirstBatch();
    host.reset();
    session.reset();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_FALSE(**answer);
    EXPECT_EQ(gate->held(), 1u);
}

// The camera button: the chosen file goes to the image editor's route, the edited bytes
// are uploaded, and an edit then sends the uploaded address as the channel's picture.
TEST_F(ChannelTest, APictureGoesThroughTheEditorAndIsUploaded)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"face.png"_s);
    QImage face(80, 80, QImage::Format_RGB32);
    face.fill(QColor(0xF5, 0x7C, 0x00));
    ASSERT_TRUE(face.save(path));
    QByteArray edited;
    QBuffer buffer(&edited);
    buffer.open(QIODevice::WriteOnly);
    face.save(&buffer, "JPG");
    int asked = 0;
    ChannelPage::setPictureChooser([&asked, path](QWidget *) -> QCoro::Task<QStringList> {
        ++asked;
        co_return QStringList{path};
    });
    // A channel with a picture already: the new one must show in its place.
    session->setAgentChannel(json::parse(R"({"user_ref":"m1","_id":"ch-1","title":"کانال آفتاب",
        "image":"http://127.0.0.1:1/old.jpg","link":"aftab","description":"","permission":1})").as_object());
    FakeNavigator navigator(u"/channel"_s, host.get());
    navigator.resize(900, 800);
    navigator.show();
    auto *page = new ChannelPage(services(), std::nullopt, &navigator);
    page->setGeometry(0, 0, 900, 800);
    page->show();
    ASSERT_TRUE(until([&] { return page->bloc().state().status == ChannelStatus::normal; }));

    page->cameraButton()->click();
    ASSERT_TRUE(until([&] { return navigator.pushed.size() == 1; }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(navigator.pushed.front().contains(u"image_cropper"_s)) << navigator.pushed.front().toStdString();
    // What the editor page does: it takes the opener's callback, answers with the bytes, and closes.
    std::optional<PendingRouteResult> answer = takePendingRouteResult();
    ASSERT_TRUE(answer);
    (*answer)(QVariant(edited));
    navigator.goBack();
    const MediaItemRef item = page->bloc().state().imageItem;
    ASSERT_TRUE(item);
    // The edited picture shows while it is sent, not the channel's old address.
    EXPECT_EQ(page->picture()->pictureSource(), MediaTile::PictureSource::bytes);
    ASSERT_TRUE(until([&] { return item->url && !item->url->isEmpty() && !item->uploading; }));
    const QString uploaded = *item->url;

    server.clearRequests();
    page->bloc().add(SaveChannel{});
    ASSERT_TRUE(until([&] { return page->bloc().state().status == ChannelStatus::close; }));
    const json::array puts = requestsTo("PUT", "channel/edit/ch-1");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts.front().at("body").at("image").as_string(), uploaded.toStdString());
    delete page;
    ChannelPage::setPictureChooser({});
}

// A record that does not read as a channel (the old demo's, without title, link or
// description) leaves the session's slot as it was.
TEST_F(ChannelTest, ARecordThatDoesNotReadLeavesTheSlot)
{
    struct Case {
        const char *name;
        const char *record;
    };
    const Case cases[] = {
        {"demo-shaped", R"({"_id":"ch-1","name":"کانال آفتاب","user_ref":"m1"})"},
        {"without description", R"({"user_ref":"m1","_id":"ch-1","title":"t","image":"","link":"aftab","permission":2})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool filled : {false, true}) {
            const json::object kept = json::parse(R"({"user_ref":"m1","_id":"ch-1","title":"کانال آفتاب","image":"",
                "link":"aftab","description":"","permission":1})").as_object();
            session->setAgentChannel(filled ? std::optional(kept) : std::nullopt);
            ASSERT_TRUE(server.seed(json::parse(std::string(R"({"data":{"channel":{"m1":)") + c.record + "}}}")));
            const std::optional<AgentChannel> read = QCoro::waitFor(ChannelRepository(*session).loadChannel());
            EXPECT_FALSE(read);
            EXPECT_EQ(session->agentChannel(), filled ? std::optional(kept) : std::nullopt);
        }
    }
}

// The nearby bit is set with OR and cleared with AND-NOT; the agents sent are the
// channel's who are still in the agency.
TEST_F(ChannelTest, SettingsKeepOtherBitsAndOnlyMembers)
{
    struct Bit {
        qint64 permission;
        bool on;
        qint64 result;
    };
    for (const Bit b : {Bit{2, false, 0}, Bit{3, false, 1}, Bit{0, true, 2}, Bit{2, true, 2}, Bit{1, false, 1}, Bit{5, true, 7}}) {
        SCOPED_TRACE(b.permission);
        EXPECT_EQ(ChannelSettingsStateHolder::withPermissionBit(b.permission, 2, b.on), b.result);
    }

    const auto owner = ServiceLocator::get<FileRepository>(session->store())->currentAccount();
    User member;
    member.serverId = u"a-1"_s;
    member.userType = UserType::agent;
    member.parent.setTargetId(owner->id);
    ServiceLocator::get<UserRepository>(session->store())->save(member);

    struct Case {
        const char *agents; // the channel's "agents" key, or nothing
        bool check;
        const char *body;
    };
    const Case cases[] = {
        {R"(,"permission":3,"agents":["a-1","a-gone"])", false, R"({"permission":1,"agents":["a-1"]})"},
        {R"(,"permission":2)", false, R"({"permission":0,"agents":[]})"},
        {R"(,"permission":0,"agents":[])", true, R"({"permission":2,"agents":[]})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        session->setAgentChannel(json::parse(std::string(R"({"user_ref":"m1","_id":"ch-1","title":"t","image":"","link":"aftab","description":"")")
                                             + c.agents + "}")
                                     .as_object());
        ChannelSettingsStateHolder settings(services());
        settings.add(LoadChannelSettings{});
        ASSERT_TRUE(until([&] { return settings.state().status == ChannelSettingsStatus::normal; }));
        settings.add(ToggleChannelPermission{c.check, ChannelSettingsStateHolder::kNearbyColleagues});
        server.clearRequests();
        settings.add(SaveChannelSettings{});
        ASSERT_TRUE(until([&] { return settings.state().status == ChannelSettingsStatus::close; }));
        const json::array puts = requestsTo("PUT", "channel/setting/ch-1");
        ASSERT_EQ(puts.size(), 1u);
        EXPECT_EQ(bodyOf(puts.front()), c.body);
    }
}

// The channel page edits the session's channel ("ویرایش" and "حذف"), a new one has "ثبت";
// the link's line follows the check. The settings page shows the nearby bit. Light and dark.
TEST_F(ChannelTest, ThePagesShowTheChannelAndTheCheck)
{
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(existing);
            if (!existing) {
                session->setAgentChannel(std::nullopt);
                ASSERT_TRUE(server.seed(json::parse(R"({"data":{"channel":{}}})")));
            }
            auto *page = new ChannelPage(services(), std::nullopt, host.get());
            page->setGeometry(0, 0, 900, 800);
            page->show();
            ASSERT_TRUE(until([&] { return page->bloc().state().status == ChannelStatus::normal; }));
            QApplication::processEvents();
            EXPECT_EQ(page->frame()->headerBar()->titleText()->text(),
                      existing ? ChannelPage::kEditTitle.toString() : ChannelPage::kNewTitle.toString());
            EXPECT_EQ(page->saveButton()->isVisible(), !existing);
            EXPECT_EQ(page->editButton()->isVisible(), existing);
            EXPECT_EQ(page->deleteButton()->isVisible(), existing);
            EXPECT_EQ(page->currentSideMargin(), 100);
            EXPECT_TRUE(page->address()->text().endsWith(u'/'));
            EXPECT_EQ(page->linkField()->text(), existing ? u"aftab"_s : QString());
            EXPECT_EQ(page->linkResult()->isVisible(), existing) << "no line for an empty link";
            if (existing)
                EXPECT_EQ(page->linkResultText()->text(), ChannelPage::kLinkValid.toString());
            else {
                page->linkField()->lineEdit()->setFocus();
                QTest::keyClicks(page->linkField()->lineEdit(), u"abc"_s);
                QApplication::processEvents();
                EXPECT_TRUE(page->linkResult()->isVisible());
                EXPECT_EQ(page->linkResultText()->text(), ChannelStateHolder::kInvalidLink.toString());
            }
            save(page, existing ? u"channel_edit"_s : u"channel_new"_s);
            delete page;
            if (!existing)
                session->setAgentChannel(json::parse(R"({"user_ref":"m1","_id":"ch-1","title":"کانال آفتاب","image":"",
                    "link":"aftab","description":"","permission":3})").as_object());
        }
        auto *settings = new ChannelSettingsPage(services(), host.get());
        settings->setGeometry(0, 0, 900, 800);
        settings->show();
        ASSERT_TRUE(until([&] { return settings->bloc().state().status == ChannelSettingsStatus::normal; }));
        QApplication::processEvents();
        EXPECT_EQ(settings->frame()->headerBar()->titleText()->text(), ChannelSettingsPage::kTitle.toString());
        EXPECT_TRUE(settings->nearby()->value());
        EXPECT_EQ(settings->nearby()->labelText()->text(), ChannelSettingsPage::kNearbyLabel.toString());
        save(settings, u"channel_settings"_s);
        delete settings;
    }
    useAppearance(false);
}
