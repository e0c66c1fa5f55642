#include "RepositoryFixture.h"

#include "repositories/AccessRights.h"
#include "repositories/AccountRepository.h"
#include "repositories/FileRepository.h"
#include "server/ApiSession.h"
#include "store/AgentAccess.h"

using namespace dv;
using namespace dv::test;

namespace {

// Every answer of the rulebook for one person, signed in. Own files are those the person
// holds as agent (the account's, for the manager); "others" is a plain colleague's offer.
struct Answers {
    const char *who = "";
    User *user = nullptr;
    const char *accountOwner = nullptr; // server id; nullptr for none
    bool mainAccount = false;
    bool manager = false;
    bool hasAgents = false;
    bool sensitiveInfo = false;
    bool seeOthers = false;
    bool seeOwn = false;
    bool linkOthers = false;
    bool linkOwn = false;
    bool editOthers = false;
    bool editOwn = false;
    bool deleteOthers = false; // canDelete and canArchive
    bool deleteOwn = false;
    bool advancedSearch = false;
    bool phoneBook = false;
    bool addFiles = false;     // accessGuardAdd gives nothing
    bool deviceLocked = false;
};

class AccessRightsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        const auto withBit = [&](const char *id, AgentAccess access, AgentType type = AgentType::agent) {
            return makeUser(id, "مشاور", UserType::agent, &owner, type, bitValueOf(access));
        };
        adder = withBit("a-add", AgentAccess::add);
        editor = withBit("a-edit", AgentAccess::edit);
        remover = withBit("a-del", AgentAccess::remove);
        searcher = withBit("a-search", AgentAccess::advancedSearch);
        informed = withBit("a-info", AgentAccess::sensitiveInfo);
        phoneBooker = withBit("a-book", AgentAccess::phoneBook);
        locked = withBit("a-lock", AgentAccess::lockDevice);
        lockedVice = withBit("a-lock-vice", AgentAccess::lockDevice, AgentType::viceManager);
        // Every bit but those of the rights tested here still grants nothing else.
        logins = makeUser("a-logins", "مشاور", UserType::agent, &owner, AgentType::agent, 960);
        unset = makeUser("a-unset", "مشاور", UserType::agent, &owner);
        unset.access.reset();
        repo<UserRepository>()->save(unset);
        // An agent whose agency's row went away.
        User gone = makeUser("u-gone", "بنگاه رفته", UserType::user);
        orphan = makeUser("a-orphan", "مشاور", UserType::agent, &gone);
        repo<UserRepository>()->removeById<User>(ObjectId(gone.id));
        colleague = makeUser("a-colleague", "همکار", UserType::agent, &owner);
        others = stored(addFile(1, 50, [&](File &f) { f.agent.setTargetId(colleague.id); }));
        secretarys = stored(addFile(1, 50, [&](File &f) { f.agent.setTargetId(secretary.id); }));
    }
    File stored(const File &file) { return *repo<FileRepository>()->getById<File>(file.id); }
    // An offer and a request that the user holds (the account's files, for the manager).
    std::pair<File, File> ownFiles(const User &user)
    {
        const auto holder = [&](File &f) {
            if (user.userType == UserType::agent)
                f.agent.setTargetId(user.id);
        };
        return {stored(addFile(2, 50, holder)), stored(addFile(5, 50, holder))};
    }

    User adder, editor, remover, searcher, informed, phoneBooker, locked, lockedVice, logins, unset, orphan, colleague;
    File others;
    File secretarys;
};

} // namespace

TEST_F(AccessRightsTest, EveryAnswerForEveryRole)
{
    const Answers all{.mainAccount = false, .manager = true, .hasAgents = true, .sensitiveInfo = true,
                      .seeOthers = true, .seeOwn = true, .linkOthers = true, .linkOwn = true,
                      .editOthers = true, .editOwn = true, .deleteOthers = true, .deleteOwn = true,
                      .advancedSearch = true, .phoneBook = true, .addFiles = true};
    // An agent without a bit still sees, edits, archives and links its own files.
    const Answers plain{.seeOwn = true, .linkOwn = true, .editOwn = true, .deleteOwn = true};
    const auto with = [](Answers answers, const char *who, User *user, const char *account = "u-aftab") {
        answers.who = who;
        answers.user = user;
        answers.accountOwner = account;
        answers.hasAgents = answers.hasAgents || std::string_view(account) == "u-aftab";
        return answers;
    };
    auto manager = with(all, "manager with access 0", &owner);
    manager.mainAccount = true;
    auto lockedViceManager = with(all, "vice-manager with lockDevice", &lockedVice);
    lockedViceManager.deviceLocked = true;
    auto secretaryAnswers = with(plain, "secretary", &secretary);
    secretaryAnswers.linkOthers = true;
    auto addAnswers = with(plain, "agent with add", &adder);
    addAnswers.addFiles = true;
    auto editAnswers = with(plain, "agent with edit", &editor);
    editAnswers.editOthers = true;
    auto deleteAnswers = with(plain, "agent with delete", &remover);
    deleteAnswers.deleteOthers = true;
    auto searchAnswers = with(plain, "agent with advanced search", &searcher);
    searchAnswers.advancedSearch = true;
    auto infoAnswers = with(plain, "agent with contact details", &informed);
    infoAnswers.sensitiveInfo = true;
    infoAnswers.seeOthers = true;
    auto bookAnswers = with(plain, "agent with phone book", &phoneBooker);
    bookAnswers.phoneBook = true;
    auto lockAnswers = with(plain, "agent with lockDevice", &locked);
    lockAnswers.deviceLocked = true;
    auto orphanAnswers = with(plain, "agent whose agency row is gone", &orphan, "a-orphan");
    orphanAnswers.hasAgents = false;

    const Answers cases[] = {
        manager,
        with(all, "vice-manager", &viceManager),
        lockedViceManager,
        secretaryAnswers,
        with(plain, "agent without bits", &agent),
        addAnswers,
        editAnswers,
        deleteAnswers,
        searchAnswers,
        infoAnswers,
        bookAnswers,
        lockAnswers,
        with(plain, "agent with the three login bits and 512", &logins),
        with(plain, "agent whose access is absent", &unset),
        orphanAnswers,
    };
    ApiSession session(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    AccountRepository accounts(session, hub());
    const QString refusal = AccessRights::kEditDeniedText.toString();
    const auto refusedUnless = [&](bool passes) { return passes ? std::nullopt : std::optional(refusal); };
    for (const Answers &c : cases) {
        SCOPED_TRACE(c.who);
        const auto [ownOffer, ownRequest] = ownFiles(*c.user);
        signIn(*c.user);
        for (const AccessRights &rights : {accounts.accessRights(), accounts.accessRights(false)}) {
            EXPECT_EQ(rights.isMainAccount(), c.mainAccount);
            EXPECT_EQ(rights.isManager(), c.manager);
            const auto account = rights.accountOwner();
            ASSERT_TRUE(account);
            EXPECT_EQ(account->serverId, text(c.accountOwner));
            EXPECT_EQ(rights.hasAgents(), c.hasAgents);
            EXPECT_EQ(rights.hasSensitiveInfoAccess(), c.sensitiveInfo);
            EXPECT_EQ(rights.canSeeSensitiveInfo(others), c.seeOthers);
            EXPECT_EQ(rights.canSeeSensitiveInfo(ownOffer), c.seeOwn);
            EXPECT_TRUE(rights.canSeeSensitiveInfo(secretarys)) << "a secretary's file is open to the agency";
            EXPECT_EQ(rights.canPublishPublicLink(others), c.linkOthers);
            EXPECT_EQ(rights.canPublishPublicLink(ownOffer), c.linkOwn);
            EXPECT_FALSE(rights.canPublishPublicLink(ownRequest)) << "a request's link is nobody's";
            EXPECT_EQ(rights.editDeniedMessage(others), refusedUnless(c.editOthers));
            EXPECT_EQ(rights.editDeniedMessage(ownOffer), refusedUnless(c.editOwn));
            EXPECT_EQ(rights.canDelete(others), c.deleteOthers);
            EXPECT_EQ(rights.canArchive(others), c.deleteOthers);
            EXPECT_EQ(rights.canDelete(ownOffer), c.deleteOwn);
            EXPECT_EQ(rights.canArchive(ownOffer), c.deleteOwn);
            EXPECT_EQ(rights.canAdvancedSearch(), c.advancedSearch);
            EXPECT_EQ(rights.canOpenPhoneBook(), c.phoneBook);
            EXPECT_EQ(accessGuardAdd(rights), refusedUnless(c.addFiles));
            EXPECT_EQ(rights.isDeviceLocked(), c.deviceLocked);
        }
    }
}

TEST_F(AccessRightsTest, NobodySignedInIsRefusedEverything)
{
    const File own = stored(addFile(1, 50));
    signOut();
    ApiSession session(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    AccountRepository accounts(session, hub());
    const AccessRights made[] = {accounts.accessRights(), accounts.accessRights(false),
                                 AccessRights(std::nullopt, repo<UserRepository>())};
    EXPECT_EQ(accessGuardAdd(AccessRights(std::nullopt, nullptr)), AccessRights::kEditDeniedText.toString());
    for (const AccessRights &rights : made) {
        EXPECT_FALSE(rights.isMainAccount());
        EXPECT_FALSE(rights.isManager());
        EXPECT_FALSE(rights.accountOwner());
        EXPECT_FALSE(rights.canOpenPhoneBook());
        EXPECT_FALSE(rights.isDeviceLocked());
        EXPECT_EQ(accessGuardAdd(rights), AccessRights::kEditDeniedText.toString());
        EXPECT_FALSE(rights.hasAgents());
        EXPECT_FALSE(rights.canAdvancedSearch());
        EXPECT_FALSE(rights.canSeeSensitiveInfo(secretarys));
        EXPECT_FALSE(rights.canDelete(own));
        EXPECT_FALSE(rights.canPublishPublicLink(own));
        EXPECT_TRUE(rights.editDeniedMessage(own));
    }
}

TEST_F(AccessRightsTest, AddingAsksTheStoreForTheCurrentUserAfresh)
{
    // A screen keeps the rights of the agent with the add bit; another account signs in.
    signIn(adder);
    ApiSession session(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    AccountRepository accounts(session, hub());
    const AccessRights kept = accounts.accessRights();
    EXPECT_EQ(accessGuardAdd(kept), std::nullopt);
    signIn(agent);
    EXPECT_TRUE(kept.canAddFiles()) << "the kept subject is unchanged";
    EXPECT_EQ(accessGuardAdd(kept), AccessRights::kEditDeniedText.toString());
    signIn(viceManager);
    EXPECT_EQ(accessGuardAdd(kept), std::nullopt);
    signOut();
    EXPECT_EQ(accessGuardAdd(kept), AccessRights::kEditDeniedText.toString());
}

TEST_F(AccessRightsTest, UserByIdFindsStoredUsersOrTheSignedInOne)
{
    ApiSession session(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    AccountRepository accounts(session, hub());
    EXPECT_FALSE(accounts.userById()) << "nobody signed in";
    signIn(secretary);
    struct Case {
        const char *what;
        std::optional<qint64> localId;
        const char *serverId; // nullptr for none
    };
    const Case cases[] = {
        {"no id: the signed-in user", std::nullopt, "a-sara"},
        {"a stored agent", qint64(agent.id), "a-reza"},
        {"the account", qint64(owner.id), "u-aftab"},
        {"an id nobody has", qint64(agent.id) + 1000, nullptr},
        {"zero", qint64(0), nullptr},
        {"a removed user", qint64(orphan.parent.targetId()), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = accounts.userById(c.localId);
        ASSERT_EQ(bool(found), c.serverId != nullptr);
        if (found) {
            EXPECT_EQ(found->serverId, text(c.serverId));
        }
    }
}
