/*
 * Checks what each role may do with a file, judged from the signed-in user, the user's access
 * value and the agent a file belongs to. SetUp adds agents with special access to the fixture's
 * agency and stores four files that differ in agent and in kind. The first test runs each role
 * over them through rightsOf, which signs the user in; the other two get their rights from
 * AccountRepository, with nobody signed in and with members of different accounts. Rights belong
 * to the user they were built for, so each change of user needs a new AccessRights.
 */
#include "RepositoryFixture.h"

#include "repositories/AccessRights.h"
#include "repositories/AccountRepository.h"
#include "repositories/FileRepository.h"
#include "server/ApiSession.h"
#include "store/AgentAccess.h"

using namespace dv;
using namespace dv::test;

namespace {

// The agency of the fixture with more agents (one allowed to edit, one to delete, one
// without any access value, one colleague) and files: an offer of the agent's, an offer
// of the colleague's, an archived rent offer and a request of the agent's.
class FileAccessRulesTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        // The access value holds this one bit and nothing else, so the table below can show that
        // editing does not bring deleting with it; remover shows the reverse.
        editor = makeUser("a-edit", "ویرایشگر", UserType::agent, &owner, AgentType::agent, bitValueOf(AgentAccess::edit));
        remover = makeUser("a-del", "حذف‌کننده", UserType::agent, &owner, AgentType::agent, bitValueOf(AgentAccess::remove));
        unset = makeUser("a-none", "بی‌دسترسی", UserType::agent, &owner);
        // Makes the value absent, which is a different state from a value without bits, and saves
        // the user again so that the store has it too.
        unset.access.reset();
        repo<UserRepository>()->save(unset);
        colleague = makeUser("a-leila", "لیلا نوری", UserType::agent, &owner);
        own = stored(addFile(1, 50, [&](File &f) { f.agent.setTargetId(agent.id); }));
        others = stored(addFile(2, 50, [&](File &f) { f.agent.setTargetId(colleague.id); }));
        archived = stored(addFile(10, 50, [&](File &f) { f.agent.setTargetId(agent.id); }));
        request = stored(addFile(6, 50, [&](File &f) { f.agent.setTargetId(agent.id); }));
    }
    // Reads the file back by id, so the rules are tested on what the store returns.
    File stored(const File &file) { return *repo<FileRepository>()->getById<File>(file.id); }
    // Changes who is signed in for the rest of the test, not just for this call.
    AccessRights rightsOf(User &user)
    {
        signIn(user);
        return AccessRights(repo<UserRepository>()->currentUser(), repo<UserRepository>());
    }

    User editor;
    User remover;
    User unset;
    User colleague;
    // Own from the view of agent alone; for the other roles in the table this is somebody else's
    // file as well.
    File own;
    // Belongs to colleague, who has no row in the table, so it is a foreign file for each role
    // tested.
    File others;
    File archived;
    File request;
};

} // namespace

TEST_F(FileAccessRulesTest, TheRightsOfEachRole)
{
    struct Case {
        const char *who;
        User *user;
        bool mainAccount;
        bool manager;
        bool deleteOthers;  // canDelete and canArchive of another agent's file
        bool deleteOwn;
        bool linkOthers;    // canPublishPublicLink of another agent's offer
        bool linkOwn;
        bool editOthers;    // editDeniedMessage gives nothing
        bool editOwn;
    };
    // Neither bit includes the other: with delete, an agent may remove both files but edit none.
    // The secretary may publish links but not edit or delete. Without an access value all is
    // refused, the same as for a role with no rights.
    const Case cases[] = {
        {"owner", &owner, true, true, true, true, true, true, true, true},
        {"vice-manager", &viceManager, false, true, true, true, true, true, true, true},
        {"agent", &agent, false, false, false, true, false, true, false, true},
        {"agent with edit", &editor, false, false, false, false, false, false, true, true},
        {"agent with delete", &remover, false, false, true, true, false, false, false, false},
        {"secretary", &secretary, false, false, false, false, true, true, false, false},
        {"access absent", &unset, false, false, false, false, false, false, false, false},
    };
    const QString refusal = AccessRights::kEditDeniedText.toString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        // Built inside the loop, since the rights have to come from the user just signed in.
        const AccessRights rights = rightsOf(*c.user);
        EXPECT_EQ(rights.isMainAccount(), c.mainAccount);
        EXPECT_EQ(rights.isManager(), c.manager);
        EXPECT_EQ(rights.canDelete(others), c.deleteOthers);
        EXPECT_EQ(rights.canArchive(others), c.deleteOthers);
        EXPECT_EQ(rights.canDelete(own), c.deleteOwn);
        EXPECT_EQ(rights.canArchive(own), c.deleteOwn);
        EXPECT_EQ(rights.canPublishPublicLink(others), c.linkOthers);
        EXPECT_EQ(rights.canPublishPublicLink(own), c.linkOwn);
        // The kind of file decides before the role does: even the owner gets no public link for an
        // archived offer or a request.
        EXPECT_FALSE(rights.canPublishPublicLink(archived)) << "an archived rent offer (10)";
        EXPECT_FALSE(rights.canPublishPublicLink(request));
        // No message means that editing is allowed; a refusal has to carry exactly the shared
        // text.
        EXPECT_EQ(rights.editDeniedMessage(others), c.editOthers ? std::nullopt : std::optional(refusal));
        EXPECT_EQ(rights.editDeniedMessage(own), c.editOwn ? std::nullopt : std::optional(refusal));
    }
    EXPECT_EQ(refusal, text("دسترسی شما به این بخش توسط مدیریت محدود شده است."));
}

TEST_F(FileAccessRulesTest, NobodySignedInIsRefusedEverything)
{
    // The secretary's files are open to every colleague of the agency; nobody is none.
    const File secretarys = stored(addFile(1, 50, [&](File &f) { f.agent.setTargetId(secretary.id); }));
    signOut();
    // The rules read local data only, so the session can do without its parts.
    ApiSession session(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    AccountRepository accounts(session, hub());
    // Rights made directly from no user and rights from the account repository must refuse alike.
    for (const AccessRights &rights : {AccessRights(std::nullopt, repo<UserRepository>()), accounts.accessRights()}) {
        EXPECT_FALSE(rights.user());
        EXPECT_FALSE(rights.isMainAccount());
        EXPECT_FALSE(rights.isManager());
        EXPECT_FALSE(rights.canDelete(own));
        EXPECT_FALSE(rights.canArchive(own));
        EXPECT_FALSE(rights.canPublishPublicLink(own));
        EXPECT_TRUE(rights.editDeniedMessage(own)) << "editing and hashtags are refused too";
        EXPECT_FALSE(rights.canSeeSensitiveInfo(own));
        EXPECT_FALSE(rights.canSeeSensitiveInfo(secretarys));
        EXPECT_FALSE(rights.hasAgents());
        EXPECT_FALSE(rights.accountOwner());
    }
    EXPECT_TRUE(accounts.agencyMembers().empty());
}

TEST_F(FileAccessRulesTest, TheAgencyOfTheSignedInUser)
{
    ApiSession session(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    AccountRepository accounts(session, hub());
    signIn(agent);
    // accounts was made before the sign-in, so it has to look up the current user when asked.
    const AccessRights rights = accounts.accessRights();
    EXPECT_EQ(rights.user()->serverId, text("a-reza"));
    EXPECT_EQ(rights.accountOwner()->serverId, text("u-aftab"));
    // Concerns the agency, not the person: an agent without agents of his own gets true.
    EXPECT_TRUE(rights.hasAgents());
    QStringList members;
    for (const User &member : accounts.agencyMembers())
        members.append(member.serverId.value_or(QString()));
    // Three members come from makeAgency and four from SetUp, in the order they were made. The
    // owner is not among them.
    EXPECT_EQ(members, (QStringList{text("a-reza"), text("a-sara"), text("a-hamid"), text("a-edit"), text("a-del"),
                                    text("a-none"), text("a-leila")}));

    // Made without a parent account, so this user is the account owner himself and has no members.
    User lonely = makeUser("u-lonely", "تنها", UserType::user);
    signIn(lonely);
    EXPECT_EQ(accounts.accessRights().accountOwner()->serverId, text("u-lonely"));
    EXPECT_FALSE(accounts.accessRights().hasAgents());
    EXPECT_TRUE(accounts.agencyMembers().empty());
    // The argument decides whose members are listed, though the user signed in here has none.
    EXPECT_EQ(accounts.agencyMembers(owner).size(), 7u) << "another account named";
}
