/*
 * Checks how the agency's hashtags become tickable items for a file, how the ticks turn into one
 * change event, and when editing a file is refused. HashtagService lists what the fixture stored,
 * fileHashtagItems() matches that list against the file's own hashtags, and fileHashtagChange()
 * compares each item's first tick with its present one. No server is started here.
 */
#include "QtPrinters.h"
#include "RepositoryFixture.h"

#include "files/details/FileHashtagChoice.h"
#include "repositories/HashtagRepository.h"
#include "server/ApiSession.h"
#include "services/hashtags/HashtagService.h"

using namespace dv;
using namespace dv::test;

namespace {

class FileHashtagChoiceTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        // The records name no owner and are added after signIn(); the tests expect them to belong
        // to the signed-in agency.
        for (const char *record : {R"({"_id":"h-1","title":"نوساز"})", R"({"_id":"h-2","title":"فوری"})",
                                   R"({"_id":"h-3","title":"سند تک برگ"})"})
            repo<HashtagRepository>()->upsertFromJson(parseObject(record));
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               QStringLiteral("http://127.0.0.1:9/"));
    }
    QStringList titles()
    {
        // Builds a new service on each call, so the result follows whoever is signed in at that
        // moment.
        QStringList out;
        for (const Hashtag &hashtag : HashtagService(*session, hub(), {}).getAll())
            out.append(hashtag.title.value_or(QString()));
        return out;
    }
    std::unique_ptr<ApiSession> session;
};

} // namespace

TEST_F(FileHashtagChoiceTest, AnAgentChoosesAmongTheAgencysHashtags)
{
    const QStringList agency{text("نوساز"), text("فوری"), text("سند تک برگ")};
    EXPECT_EQ(titles(), agency);
    // A hashtag stored for another account is not the agency's.
    Hashtag foreign;
    foreign.serverId = text("h-9");
    foreign.title = text("دیگری");
    foreign.user.setTargetId(agent.id);
    repo<HashtagRepository>()->put(foreign);
    signIn(agent);
    hub().reloadCurrentUser();
    // h-9 is stored under the agent's own id and still does not show: an agent gets the agency's
    // list, not a personal one.
    EXPECT_EQ(titles(), agency);
    signOut();
    EXPECT_TRUE(titles().isEmpty());
}

TEST_F(FileHashtagChoiceTest, TheTicksBecomeOneEventOfRemovedAndAdded)
{
    File file;
    // h-7 is gone from the store: no item, never removed.
    file.hashtags = QStringList{text("h-2"), text("h-7")};
    const auto items = fileHashtagItems(HashtagService(*session, hub(), {}).getAll(), file);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (FileHashtagItem{text("نوساز"), text("h-1"), false, false}));
    EXPECT_EQ(items[1], (FileHashtagItem{text("فوری"), text("h-2"), true, true}));

    struct Case {
        const char *name;
        std::vector<bool> ticks;
        QStringList removed;
        QStringList added;
    };
    // The first ticks are {false, true, false}. Ticking {true, false, true} thus removes h-2 and
    // adds h-1 and h-3, while with everything ticked h-2 is unchanged and appears in neither list.
    const Case cases[] = {
        {"unchanged: two empty lists", {false, true, false}, {}, {}},
        {"one off, two on", {true, false, true}, {text("h-2")}, {text("h-1"), text("h-3")}},
        {"everything ticked", {true, true, true}, {}, {text("h-1"), text("h-3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so the ticks of one case don't carry over into the next.
        auto ticked = items;
        for (std::size_t i = 0; i < ticked.size(); ++i)
            ticked[i].ticked = c.ticks[i];
        const SetFileHashtagsEvent event = fileHashtagChange(ticked, text("f-1"), 4);
        EXPECT_EQ(event.fileId, text("f-1"));
        EXPECT_EQ(event.index, 4);
        EXPECT_EQ(event.removed, c.removed);
        EXPECT_EQ(event.added, c.added);
    }

    // A file without a hashtag list: nothing ticked.
    for (const FileHashtagItem &item : fileHashtagItems(HashtagService(*session, hub(), {}).getAll(), File{}))
        EXPECT_FALSE(item.initiallyTicked || item.ticked);
}

TEST_F(FileHashtagChoiceTest, NoRightsObjectRefusesTheEditAndTheHashtags)
{
    File own;
    own.user.setTargetId(owner.id);
    // Without a rights object even the user's own file is refused, with the text to show; no value
    // means the edit may go on.
    EXPECT_EQ(fileEditRefusal(std::nullopt, own), AccessRights::kEditDeniedText.toString());
    EXPECT_EQ(fileEditRefusal(AccessRights::ofCurrentUser(hub()), own), std::nullopt);
}
