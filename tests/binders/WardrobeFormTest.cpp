/*
 * Drives the wardrobe form from load to saved result, first through its state holder alone and
 * then through the page that shows it. Each test opens a form from a JSON query, feeds it events,
 * and checks the state, the requests that reached the local server, the stored rows and the
 * callbacks. Loading is finished when the event call returns, while a save needs a wait until the
 * server has answered. Tests that loop over cases share one server and one store, so they sign in,
 * clear or count again inside the loop.
 */
#include "BindersFixture.h"

#include "binders/ShelvesBloc.h"
#include "binders/WardrobeFormScreen.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "repositories/ShelfRepository.h"
#include "services/wardrobes/ShelfService.h"

#include <QCoro/QCoroTask>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The wardrobe form's state holder against the local server, with the owner signed in.
class WardrobeFormTest : public BindersServerTest {
protected:
    void SetUp() override
    {
        BindersServerTest::SetUp();
        signIn();
        stored = addShelf("s-1", "فروش", "[]");
        seedServer();
    }
    void TearDown() override
    {
        // The state holder was built from the session and the hub, so it goes before the base
        // class takes its fixture down.
        bloc.reset();
        BindersServerTest::TearDown();
    }
    // Must be called before the form is opened, because the list of users and the choice of one or
    // two steps are taken at load. Signing in again brings the agent back.
    void withoutAgents()
    {
        repo<UserRepository>()->removeById<User>(ObjectId(agent.id));
        agent.id = 0; // the next sign-in stores him anew
    }
    // A second agent, without a server id when serverId is empty.
    User addAgent(const QString &serverId, const QString &name)
    {
        User other;
        if (!serverId.isEmpty())
            other.serverId = serverId;
        other.userType = UserType::agent;
        other.agentType = AgentType::agent;
        other.fullName = name;
        other.parent.setTarget(owner);
        repo<UserRepository>()->save(other);
        return other;
    }
    // Replaces the form with a fresh one and loads it from the query. The status is checked
    // without a wait, so loading has to finish inside add(). A failed assertion here leaves only
    // this helper, not the test that called it. Toasts, results and refreshes are not reset, so a
    // test that opens several forms clears what it counts.
    void open(const std::string &query)
    {
        ShelvesBloc::Options options;
        options.errorToast = [this](const QString &text) { toasts << text; };
        options.refresh = [this] { ++refreshes; };
        // The callback takes any QVariant; only values that convert to a wardrobe are kept, so
        // another kind of result would show up as a missing entry in results.
        options.resultCallback = [this](const QVariant &value) {
            if (value.canConvert<ShelfViewModel>())
                results.push_back(value.value<ShelfViewModel>());
        };
        bloc = std::make_unique<ShelvesBloc>(session->apiSession(), hub(), std::move(options));
        bloc->add(LoadShelfForm{QString::fromStdString(query)});
        ASSERT_EQ(state().status, ShelvesStatus::normal);
    }
    const ShelvesState &state() const { return bloc->state(); }
    void name(const QString &text) { state().nameController->setText(text); }
    // Submits and waits for the save to end, one way or the other.
    void submit()
    {
        bloc->add(SubmitShelfForm{});
        // A submit that is refused at once never sets saving, so the wait ends immediately. On a
        // timeout the server's output is printed with the failure.
        ASSERT_TRUE(waitFor([&] { return !state().saving; })) << server.output().toStdString();
    }
    std::vector<boost::json::object> sent(const char *path, const char *method) const { return requests(path, method); }

    // A copy taken in SetUp(). Later saves do not change it, so tests use its id to read the row
    // again.
    Shelves stored;
    std::unique_ptr<ShelvesBloc> bloc;
    QStringList toasts;
    std::vector<ShelfViewModel> results;
    int refreshes = 0;
};

TEST_F(WardrobeFormTest, TheFormHasTheAccessStepOnlyForANewWardrobeOfAnAgencyWithAgents)
{
    struct Case {
        const char *what;
        bool agents;
        bool edit;
        bool twoSteps;
    };
    const Case cases[] = {
        {"new, no agents", false, false, false},
        {"new, agents", true, false, true},
        {"edit, agents", true, true, false},
        {"edit, no agents", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Signing in on each pass restores the agent that an earlier case removed.
        signIn();
        if (!c.agents)
            withoutAgents();
        // For a stored id of 5 the edit query reads {"shelves_id":5,"first_shelves":false}; the
        // empty object asks for a new wardrobe.
        const std::string query = c.edit ? R"({"shelves_id":)" + std::to_string(stored.id) + R"(,"first_shelves":false})"
                                         : std::string("{}");
        open(query);
        EXPECT_EQ(state().withAccessStep, c.twoSteps);
        EXPECT_EQ(state().users.size(), c.agents ? 1u : 0u);
        EXPECT_EQ(state().type, c.edit ? 3 : 3) << "an edit shows the stored design, a new one design 3";
        EXPECT_EQ(state().nameController->text(), c.edit ? u"فروش"_s : QString());
        EXPECT_EQ(state().shelfId.has_value(), c.edit);
    }
}

TEST_F(WardrobeFormTest, BeforeTheLoadTheDesignIs2AndAMissingWardrobeOpensBlank)
{
    ShelvesBloc::Options options;
    // No load event is added here, so these are the values the state holder is constructed with.
    // Loading then moves the design from 2 to 3, even when the id in the query matches no row.
    ShelvesBloc fresh(session->apiSession(), hub(), options);
    EXPECT_EQ(fresh.state().type, 2);
    EXPECT_EQ(fresh.state().color, 3);
    EXPECT_EQ(fresh.state().status, ShelvesStatus::open);
    open(R"({"shelves_id":99999,"first_shelves":false})");
    EXPECT_FALSE(state().shelfId);
    EXPECT_EQ(state().type, 3);
    EXPECT_EQ(state().color, 3);
    EXPECT_TRUE(state().nameController->text().isEmpty());
}

TEST_F(WardrobeFormTest, ANewWardrobeSendsTheMarkedUsersAsAccessAndHandsTheStoredOneBack)
{
    struct Case {
        const char *what;
        bool agents;
        bool markAll;
        const char *access;
    };
    const Case cases[] = {
        {"no agents", false, false, R"([])"},
        {"agents, none marked", true, false, R"([])"},
        {"agents, all marked, one without a server id", true, true, R"(["acc-agent",""])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        signIn();
        if (!c.agents)
            withoutAgents();
        // The extra agent stays in the store for later passes, so the case that adds him has to be
        // the last one. He is marked like the others, and his missing server id is sent as an
        // empty string.
        if (c.markAll)
            addAgent(QString(), u"بی‌شناسه"_s);
        // Cleared after signing in, so the count of posts below covers this form alone.
        server.clearRequests();
        results.clear();
        refreshes = 0;
        open("{}");
        name(u"کمد تازه"_s);
        // These events come after the load, which would otherwise set the design and the colour to
        // 3, and before the submit, which sends 11 and 6.
        bloc->add(ShelfColorChanged{6});
        bloc->add(WardrobePageChanged{11});
        if (c.markAll)
            bloc->add(ShelfSelectAllToggled{true});
        submit();
        const auto posts = sent("shelf", "POST");
        ASSERT_EQ(posts.size(), 1u);
        // The whole body is compared, so a field too many or too few fails the case as well as a
        // wrong value.
        EXPECT_EQ(bodyOf(posts[0]),
                  std::string(R"({"type":11,"color":6,"name":"کمد تازه","access":)") + c.access + "}");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].shelf.title, u"کمد تازه"_s);
        EXPECT_EQ(results[0].shelf.type, 11);
        EXPECT_EQ(results[0].shelf.bannerColor, 6);
        // Looks the wardrobe up by the id in the answer, which shows that it was stored on the
        // device and not merely handed back.
        EXPECT_TRUE(repo<ShelfRepository>()->findByServerId(results[0].shelf.serverId.value_or(QString())));
        EXPECT_EQ(refreshes, 1) << "the app reads the wardrobes again after a new one";
        EXPECT_EQ(state().status, ShelvesStatus::close);
    }
}

TEST_F(WardrobeFormTest, AnEditSendsNoAccessToTheWardrobesOwnPath)
{
    open(R"({"shelves_id":)" + std::to_string(stored.id) + R"(,"first_shelves":false})");
    name(u"فروش ویژه"_s);
    bloc->add(ShelfColorChanged{2});
    submit();
    const auto puts = sent("shelf/s-1", "PUT");
    ASSERT_EQ(puts.size(), 1u);
    // Design 3 comes from the stored wardrobe, since only the colour and the name were changed.
    // There is no access key at all, unlike a new wardrobe, which sends an empty list when nobody
    // is marked.
    EXPECT_EQ(bodyOf(puts[0]), R"({"type":3,"color":2,"name":"فروش ویژه"})");
    EXPECT_TRUE(sent("shelf", "POST").empty());
    EXPECT_EQ(refreshes, 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].shelf.id, stored.id) << "the same wardrobe, edited";
    EXPECT_EQ(repo<ShelfRepository>()->getById<Shelves>(ObjectId(stored.id))->title, u"فروش ویژه"_s);
}

TEST_F(WardrobeFormTest, AWardrobeWithoutAServerIdIsNotSentAndTheFormStays)
{
    Shelves local = stored;
    // The copy keeps its local id, so put() overwrites the stored row and the form still finds it,
    // now without a server id.
    local.serverId.reset();
    repo<ShelfRepository>()->put(local);
    open(R"({"shelves_id":)" + std::to_string(stored.id) + "}");
    name(u"بی‌نشان"_s);
    server.clearRequests();
    submit();
    for (const auto &request : server.requests())
        EXPECT_NE(request.as_object().at("path").as_string().find("shelf"), 0u) << boost::json::serialize(request);
    EXPECT_EQ(state().status, ShelvesStatus::normal);
    EXPECT_TRUE(results.empty());
}

TEST_F(WardrobeFormTest, SelectAllMarksMembersTheSearchHidesAndClearingUnmarksThemAll)
{
    addAgent(u"acc-sara"_s, u"سارا کریمی"_s);
    open("{}");
    // The search narrows shownUsers to one member while users keeps both, and the loops below go
    // over users to reach the hidden one.
    bloc->add(ShelfUsersSearched{u"سارا"_s});
    ASSERT_EQ(state().shownUsers.size(), 1u);
    bloc->add(ShelfSelectAllToggled{true});
    for (const ShelfMemberRef &member : state().users)
        EXPECT_TRUE(member->marked) << member->user.fullName->toStdString();
    bloc->add(ShelfSelectAllToggled{false});
    for (const ShelfMemberRef &member : state().users)
        EXPECT_FALSE(member->marked);
    // One tick through the shown list shows in the whole list: they share the members.
    bloc->add(ShelfUserToggled{0, state().shownUsers[0]->user.id, true});
    name(u"کمد سارا"_s);
    submit();
    const auto posts = sent("shelf", "POST");
    ASSERT_EQ(posts.size(), 1u);
    // Only the member ticked through the filtered list is sent; the agent hidden by the search
    // stays unmarked. Design and colour are the 3 and 3 set by the load.
    EXPECT_EQ(bodyOf(posts[0]), R"({"type":3,"color":3,"name":"کمد سارا","access":["acc-sara"]})");
}

TEST_F(WardrobeFormTest, AnEmptyNameIsRefusedWithAToastAndNothingIsSent)
{
    open("{}");
    server.clearRequests();
    for (const QString &text : {QString(), u"   "_s}) {
        name(text);
        // The event is added directly, without submit(), because the refusal must be visible at
        // once: saving is never set. A name of spaces alone counts as empty.
        bloc->add(SubmitShelfForm{});
        EXPECT_FALSE(state().saving);
    }
    // One toast for each of the two tries, so the expected list holds the same text twice.
    EXPECT_EQ(toasts, QStringList(2, ShelvesBloc::kEmptyNameText.toString()));
    EXPECT_TRUE(sent("shelf", "POST").empty());
}

TEST_F(WardrobeFormTest, AFailedSaveEndsTheWaitAndCanBeRetried)
{
    struct Case {
        const char *what;
        const char *plan;
    };
    // Each plan spoils a different stage: the status, the presence of the record, the type of its
    // id, or the id's presence. A count of 1 uses the plan up on the first submit, so the second
    // one gets a normal answer.
    const Case cases[] = {
        {"the server refuses", R"({"path":"shelf","status":500,"message":"خطا","count":1})"},
        {"an answer without the record", R"({"path":"shelf","status":200,"body":{"statusCode":200,"data":null},"count":1})"},
        {"a record that cannot be stored", R"({"path":"shelf","status":200,"body":{"statusCode":200,"data":{"_id":7,"name":"x"}},"count":1})"},
        {"a record without an id", R"({"path":"shelf","status":200,"body":{"statusCode":200,"data":{"name":"x","type":1,"color":1}},"count":1})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        open(R"({"first_shelves":true})");
        name(u"اولین کمد"_s);
        // Counted inside the loop because the successful retry of an earlier case adds to the
        // store.
        const auto before = repo<ShelfRepository>()->getAll<Shelves>().size();
        ASSERT_TRUE(server.fail(boost::json::parse(c.plan)));
        submit();
        EXPECT_EQ(state().status, ShelvesStatus::normal);
        EXPECT_FALSE(state().saving) << "the button waits no longer";
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(repo<ShelfRepository>()->getAll<Shelves>().size(), before) << "nothing stored";
        // The retry uses the same form with its name still filled in; nothing is opened again.
        submit();
        EXPECT_EQ(state().status, ShelvesStatus::close);
        EXPECT_EQ(results.size(), 1u);
    }
}

TEST_F(WardrobeFormTest, ASecondPressWhileTheSaveRunsMakesNoSecondWardrobe)
{
    open("{}");
    name(u"یکی"_s);
    server.clearRequests();
    bloc->add(SubmitShelfForm{});
    ASSERT_TRUE(state().saving);
    // No event loop runs between the three calls, so the answer to the first cannot have been
    // handled yet and both repeats arrive during the save.
    bloc->add(SubmitShelfForm{});
    bloc->add(SubmitShelfForm{});
    ASSERT_TRUE(waitFor([&] { return state().status == ShelvesStatus::close; }));
    EXPECT_EQ(sent("shelf", "POST").size(), 1u);
    EXPECT_EQ(results.size(), 1u);
}

// The page of the route with its two forms and leaving rules.
class WardrobeFormScreenTest : public WardrobeFormTest {
protected:
    std::unique_ptr<WardrobeFormScreen> screen(const std::string &query)
    {
        // Has to be set before the page is constructed, because the constructor takes the callback
        // and leaves the slot empty. Results therefore arrive by this route and not through an
        // option as in open().
        pendingRouteResult() = [this](const QVariant &value) {
            if (value.canConvert<ShelfViewModel>())
                results.push_back(value.value<ShelfViewModel>());
        };
        WardrobeFormScreen::Options options;
        options.toast = [this](const QString &text, bool) { toasts << text; };
        options.refresh = [] {};
        auto page = std::make_unique<WardrobeFormScreen>(session->apiSession(), hub(), QString::fromStdString(query),
                                                         options);
        EXPECT_FALSE(pendingRouteResult()) << "the page takes the opener's callback as it opens";
        page->resize(1000, 800);
        return page;
    }
    // willPop() is a coroutine; waitFor() runs an event loop until it has its answer, which lets
    // the test stay an ordinary function.
    bool mayLeave(WardrobeFormScreen &page) { return QCoro::waitFor(page.willPop()); }
};

TEST_F(WardrobeFormScreenTest, TheFirstWardrobeCannotBeLeftAndOthersCan)
{
    struct Case {
        const char *what;
        const char *query;
        bool leaves;
    };
    const Case cases[] = {
        {"first", R"({"first_shelves":true})", false},
        {"new", "{}", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without agents the page shows the one-page form, which is why formPage() must not be
        // null.
        withoutAgents();
        toasts.clear();
        auto page = screen(c.query);
        ASSERT_TRUE(page->formPage());
        EXPECT_EQ(mayLeave(*page), c.leaves);
        EXPECT_EQ(toasts, c.leaves ? QStringList() : QStringList{WardrobeFormScreen::kMustHaveOne.toString()});
        // withoutAgents() leaves the agent's id at 0, so signing in again gives the next pass an
        // agent to remove.
        signIn();
    }
}

TEST_F(WardrobeFormScreenTest, TheTwoStepFormGoesBackAStepBeforeItMayBeLeft)
{
    auto page = screen(R"({"first_shelves":false})");
    // The agent from the sign-in is still there, so a new wardrobe gets the form with the access
    // step.
    NewWardrobeDialog *form = page->twoStepForm();
    ASSERT_TRUE(form);
    form->press();
    EXPECT_EQ(form->step(), 0) << "no name, no next step";
    EXPECT_EQ(toasts, QStringList{ShelvesBloc::kEmptyNameText.toString()});
    page->bloc().state().nameController->setText(u"کمد دو مرحله"_s);
    form->press();
    EXPECT_EQ(form->step(), 1);
    EXPECT_EQ(form->actionButton()->options().label.isEmpty(), false);
    // The first attempt to leave is spent on going back from step 1 to step 0; only the second,
    // made on step 0, is allowed.
    EXPECT_FALSE(mayLeave(*page));
    EXPECT_EQ(form->step(), 0);
    EXPECT_TRUE(mayLeave(*page));
}

TEST_F(WardrobeFormScreenTest, TheOnePageButtonWaitsWhileSavingAndComesBackAfterAFailure)
{
    withoutAgents();
    auto page = screen(R"({"first_shelves":true})");
    WardrobeFormPage *form = page->formPage();
    ASSERT_TRUE(form);
    page->bloc().state().nameController->setText(u"اولین"_s);
    ASSERT_TRUE(server.fail(boost::json::parse(R"({"path":"shelf","status":500,"message":"خطا","count":1})")));
    page->bloc().add(SubmitShelfForm{});
    // Read straight after the event with no wait, so the label has to change in the same call that
    // starts the save.
    EXPECT_EQ(form->submitButton()->labelText()->text(), WardrobeFormPage::kWaiting.toString());
    ASSERT_TRUE(waitFor([&] { return !page->bloc().state().saving; }));
    EXPECT_EQ(form->submitButton()->labelText()->text(), WardrobeFormPage::kSubmit.toString());
    EXPECT_TRUE(results.empty());
    page->bloc().add(SubmitShelfForm{});
    ASSERT_TRUE(waitFor([&] { return page->bloc().state().status == ShelvesStatus::close; }));
    EXPECT_EQ(results.size(), 1u) << "the opener hears the saved wardrobe";
}

} // namespace
