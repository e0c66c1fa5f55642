/*
 * Tests the form with which a manager adds or edits a member of the agency. Two suites check plain
 * functions without a window: the arithmetic on rights bits and the reading of route arguments.
 * The others open the page through open(), work its controls, and compare the bloc's state with
 * the requests sent and the rows stored. A save that succeeds closes the form and hands the user
 * to the callback in the pending-result slot, while a refused one leaves the form open and raises
 * a message.
 */
#include "AgencyFixture.h"

#include "agency/AgencyUserFormPage.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/controls/CheckRows.h"
#include "common/text/AppText.h"
#include "store/AgentAccess.h"

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// The seeded user who is not yet in the manager's agency. ofFoundUser() adds the defaults for a
// new member: type 0, access 960 and not editing.
AgentFormArgs foundNima()
{
    User nima;
    nima.serverId = u"u-nima"_s;
    nima.fullName = u"نیما کاظمی"_s;
    nima.mobile = u"09350000009"_s;
    return AgentFormArgs::ofFoundUser(nima);
}

class AgencyUserFormTest : public AgencyTest {
protected:
    // Opens the form as the agency page does: over the agency page, with a callback in the slot.
    AgencyUserFormPage *open(const AgentFormArgs &args)
    {
        // The form's own location is the third entry, so a stack of two means that the form has
        // closed.
        window.stack = {u"/main"_s, u"/main/my_agency"_s, u"/main/my_agency/agent"_s};
        // Ignores values of other types, so only a real save adds to the list. The callback
        // captures this fixture, and TearDown empties the slot before the fixture is gone.
        pendingRouteResult() = [this](const QVariant &value) {
            if (value.canConvert<SavedAgent>())
                saved.push_back(value.value<SavedAgent>().user);
        };
        // Passing the arguments as text means each form opened here also tests that toJson() and
        // the page's reader agree.
        form = show(new AgencyUserFormPage(agency(), QString::fromStdString(json::serialize(args.toJson())), &window));
        EXPECT_EQ(form->bloc().state().status, AgentStatus::normal);
        return form;
    }
    // Reads through the open form, so open() must come first and the form must still exist.
    const AgentFormState &state() const { return form->bloc().state(); }
    bool closed() const { return window.stack.size() == 2; }
    // Lists the switches in the order of switchRights(). bitsOf() uses the same order, so the two
    // vectors can be compared entry by entry.
    std::vector<bool> shownSwitches() const
    {
        std::vector<bool> out;
        for (const AgentAccess right : AgencyUserFormBloc::switchRights())
            out.push_back(form->switchOf(right)->value());
        return out;
    }
    // What the switches ought to show for a given access value.
    static std::vector<bool> bitsOf(qint64 access)
    {
        std::vector<bool> out;
        for (const AgentAccess right : AgencyUserFormBloc::switchRights())
            out.push_back(isSetIn(right, access));
        return out;
    }
    // Gives only the rows the page shows at present, so a search shortens it while the bloc's full
    // list keeps its length. Page 1 is the binders and page 2 the wardrobes.
    QStringList boxLabels(int page) const
    {
        QStringList labels;
        for (const LabeledCheckbox *box : form->entryBoxes(page))
            labels.append(box->labelText()->text());
        return labels;
    }

    // Becomes null when the page is deleted, by a test or together with the window, so it never
    // points to a dead form.
    QPointer<AgencyUserFormPage> form;
    // Not emptied by open(): when a test opens several forms, the saves add up.
    std::vector<User> saved;
};

} // namespace

TEST(AgencyUserFormRights, ASwitchSetsOrClearsItsBitsOnceWhateverTheyWere)
{
    const qint64 add = bitValueOf(AgentAccess::add);
    const qint64 desktop = bitValueOf(AgentAccess::loginWithDesktop);
    struct Case { qint64 access; AgentAccess right; bool on; qint64 expected; };
    // Adding and then removing the right takes 960 back to 960, so that bit is not among the
    // defaults, while the desktop bit is. The row with access 0 tells clearing a bit from
    // subtracting it: subtraction would give a negative number.
    const Case cases[] = {
        {960, AgentAccess::add, true, 960 | add},
        // Already on: switching it on again leaves the bits as they are.
        {960 | add, AgentAccess::add, true, 960 | add},
        {960 | add, AgentAccess::add, false, 960},
        // Already off: switching it off again takes nothing from the other bits.
        {960, AgentAccess::add, false, 960},
        {960, AgentAccess::loginWithDesktop, false, 960 - desktop},
        {0, AgentAccess::loginWithDesktop, false, 0},
        {3070, AgentAccess::lockDevice, true, 3070 | bitValueOf(AgentAccess::lockDevice)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.access);
        EXPECT_EQ(AgencyUserFormBloc::toggledAccess(c.access, c.right, c.on), c.expected);
    }
    // The bit no right uses stays with 960 and 3070.
    EXPECT_EQ(defaultAccessOf(AgentType::agent), 960);
    EXPECT_EQ(defaultAccessOf(AgentType::secretary), 3070);
    EXPECT_EQ(defaultAccessOf(AgentType::viceManager), 3070);
}

TEST(AgencyUserFormArguments, KeysOfAnotherTypeReadAsTheirDefaultsAndUnknownCodesAsUnknown)
{
    struct Case { const char *text; bool editing; AgentType type; qint64 access; const char *id; };
    // Each key falls back by itself: "yes" reads as false, a type given as the text "2" as agent,
    // and a numeric id as empty. A type of the right kind but out of range, such as 7 or -1,
    // becomes unknown instead of the default. Text that is no JSON object gives all the defaults.
    const Case cases[] = {
        {R"({"is_editing":true,"type":1,"access":3070,"agent_id":"a-sara","full_name":"س","mobile":"0912","image":""})",
         true, AgentType::secretary, 3070, "a-sara"},
        {R"({"is_editing":false,"type":7,"access":960,"agent_id":"u-nima"})", false, AgentType::unknown, 960, "u-nima"},
        {R"({"is_editing":false,"type":-1,"access":960,"agent_id":"u-nima"})", false, AgentType::unknown, 960, "u-nima"},
        {R"({"is_editing":"yes","type":"2","access":"960","agent_id":12})", false, AgentType::agent, 960, ""},
        {"not json", false, AgentType::agent, 960, ""},
        {"[1,2]", false, AgentType::agent, 960, ""},
        {"", false, AgentType::agent, 960, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const AgentFormArgs args = AgentFormArgs::fromJsonText(QString::fromUtf8(c.text));
        EXPECT_EQ(args.isEditing, c.editing);
        EXPECT_EQ(args.type, c.type);
        EXPECT_EQ(args.access, c.access);
        EXPECT_EQ(args.agentId, QString::fromUtf8(c.id));
    }
    // Written back, all seven keys go in their order.
    EXPECT_EQ(json::serialize(foundNima().toJson()),
              R"({"is_editing":false,"type":0,"access":960,"agent_id":"u-nima","full_name":"نیما کاظمی","mobile":"09350000009","image":""})");
}

TEST_F(AgencyUserFormTest, ChoosingATypeResetsTheRightsAndTheSwitchesFollowTheBits)
{
    open(foundNima());
    EXPECT_EQ(form->title(), AgencyUserFormPage::kCreateTitle.toString());
    EXPECT_EQ(form->typeSelector()->chosenIndex(), 0);
    // A segment of -1 means that the switch is clicked; otherwise the segment is tapped and the
    // right is only a filler.
    struct Step { int segment; AgentAccess right; bool on; qint64 expected; };
    const qint64 add = bitValueOf(AgentAccess::add);
    const qint64 ios = bitValueOf(AgentAccess::loginWithIOS);
    // The steps run on one form, so each expected value builds on the one before. From 960, add is
    // switched on and iOS off; the tap on segment 1 then discards both and starts again from 3070.
    const Step steps[] = {
        {-1, AgentAccess::add, true, 960 | add},
        {-1, AgentAccess::loginWithIOS, false, (960 | add) & ~ios},
        // A new type drops the switches changed before it.
        {1, AgentAccess::unknown, false, 3070},
        {-1, AgentAccess::add, false, 3070 & ~add},
        {0, AgentAccess::unknown, false, 960},
        {2, AgentAccess::unknown, false, 3070},
        // A vice-manager's switches do not move.
        {-1, AgentAccess::add, false, 3070},
        {-1, AgentAccess::lockDevice, true, 3070},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.expected);
        if (step.segment >= 0)
            form->typeSelector()->tapSegment(step.segment);
        else
            form->switchOf(step.right)->click();
        EXPECT_EQ(state().access, step.expected);
        // Compares all the switches, not just the clicked one, so a switch left showing an earlier
        // type's right is caught.
        EXPECT_EQ(shownSwitches(), bitsOf(step.expected));
    }
    EXPECT_EQ(form->typeSelector()->chosenIndex(), 2);
    EXPECT_EQ(state().type, AgentType::viceManager);
}

TEST_F(AgencyUserFormTest, TheHighlightSlidesToAChoiceAndAnUnknownTypeMarksNoSegment)
{
    open(foundNima());
    AgentTypeSelector *selector = form->typeSelector();
    selector->tapSegment(2);
    EXPECT_EQ(selector->chosenIndex(), 2);
    // The offset counts in segments. Halfway through the slide it lies between 0 and 2; the next
    // full slide time carries the clock past the end, and the offset must stop at exactly 2.
    clock.advance(AgentTypeSelector::kSlideMs / 2);
    EXPECT_GT(selector->highlightOffset(), 0.0);
    EXPECT_LT(selector->highlightOffset(), 2.0);
    clock.advance(AgentTypeSelector::kSlideMs);
    EXPECT_DOUBLE_EQ(selector->highlightOffset(), 2.0);
    // The first form goes before another opens in the same window.
    delete form;

    AgentFormArgs args = foundNima();
    args.type = AgentType::unknown;
    open(args);
    EXPECT_EQ(form->typeSelector()->chosenIndex(), -1);
    EXPECT_EQ(state().type, AgentType::unknown);
}

TEST_F(AgencyUserFormTest, ASearchThatHidesEveryBinderStillLetsSelectAllSendThemAll)
{
    open(foundNima());
    EXPECT_EQ(form->bottomButton()->labelText()->text(), AgencyUserFormPage::kNextLabel.toString());
    form->pressBottomButton();
    EXPECT_EQ(state().page, 1);
    // The position counts in pages, so a value between 0 and 1 shows that the pager slides rather
    // than jumps. The state is already on page 1 by then.
    clock.advance(FormPager::kSlideMs / 2);
    EXPECT_GT(form->pager()->position(), 0.0);
    EXPECT_LT(form->pager()->position(), 1.0);
    clock.advance(FormPager::kSlideMs);
    EXPECT_DOUBLE_EQ(form->pager()->position(), 1.0);
    EXPECT_TRUE(form->compactHeader()->isVisibleTo(form));
    EXPECT_FALSE(form->largeHeader()->isVisibleTo(form));
    EXPECT_EQ(boxLabels(1), QStringList({u"فروش ونک"_s, u"اجاره پونک"_s}));

    form->searchField(1)->setFocus();
    // Both names stay, because the search matches inside words: "پونک" contains "ونک".
    typeInto(form->searchField(1), u"ونک"_s);
    EXPECT_EQ(boxLabels(1), QStringList({u"فروش ونک"_s, u"اجاره پونک"_s}));
    form->searchField(1)->clearText();
    EXPECT_EQ(boxLabels(1).size(), 2);
    typeInto(form->searchField(1), u"فروش"_s);
    EXPECT_EQ(boxLabels(1), QStringList({u"فروش ونک"_s}));
    // This letter occurs in neither binder name, so no row is left to show.
    typeInto(form->searchField(1), u"ی"_s);
    EXPECT_EQ(boxLabels(1), QStringList());
    EXPECT_TRUE(form->selectAllBox(1)->isVisibleTo(form));
    // Works on the full list and not on the rows shown, so both binders are ticked although the
    // search hides them.
    form->selectAllBox(1)->change(true);
    EXPECT_TRUE(state().allBindersSelected);
    for (const AccessEntryRef &entry : state().binders)
        EXPECT_TRUE(entry->selected);

    // The full list and the shown one hold the same entries: a tick shows in both.
    form->pressBottomButton();
    EXPECT_EQ(state().page, 2);
    // One frame more than the slide, so that it has surely ended before the last page is checked.
    clock.advance(FormPager::kSlideMs + TestClock::kFrameMs);
    EXPECT_EQ(form->bottomButton()->labelText()->text(), AgencyUserFormPage::kSubmitLabel.toString());
    ASSERT_EQ(boxLabels(2), QStringList({u"کمد فروش"_s, u"کمد اجاره"_s}));
    // Ticks the second wardrobe only, which is why the body below lists "s-2" and not "s-1".
    form->entryBoxes(2)[1]->change(true);
    EXPECT_TRUE(state().wardrobes[1]->selected);
    // Binders and wardrobes came from the local store, and moving between the pages has sent
    // nothing.
    EXPECT_EQ(agencyCalls(), 0u);

    form->pressBottomButton();
    // A second press while the first save is under way sends nothing.
    form->pressBottomButton();
    ASSERT_TRUE(waitFor([&] { return closed(); })) << server.output().toStdString();
    // Counted after the form has closed, so a second save from the repeated press would show here.
    const auto posts = requestsTo("agency", "POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(bodyOf(posts[0]), R"({"access":960,"type":0,"agent_id":"u-nima","dravonel":["b-1","b-2"],"shelf":["s-2"]})");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].serverId, u"u-nima"_s);
    const std::optional<User> stored = storedMember("u-nima");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->access, 960);
    // The save also updates the local access lists: the new member is appended after those already
    // there, and "s-1", which was not ticked, stays as it was.
    EXPECT_EQ(binderAccess("b-1"), QStringList({u"a-reza"_s, u"u-nima"_s}));
    EXPECT_EQ(binderAccess("b-2"), QStringList({u"u-nima"_s}));
    EXPECT_EQ(shelfAccess("s-1"), QStringList({u"a-reza"_s}));
    EXPECT_EQ(shelfAccess("s-2"), QStringList({u"u-nima"_s}));
}

TEST_F(AgencyUserFormTest, EachTypeTakesItsPagesBeforeTheSaveAndBackStepsThroughThem)
{
    // Every save is refused, so that one user serves each case; the form stays as it was.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"agency","method":"POST","status":500,"message":"خطا","count":10})")));
    struct Case { int segment; int pressesBefore; const char *body; };
    // The segment is also the type expected in the body. With two presses before the save, the
    // first two turn the page and the third one sends.
    const Case cases[] = {
        {0, 2, R"({"access":960,"type":0,"agent_id":"u-nima","dravonel":[],"shelf":[]})"},
        {1, 2, R"({"access":3070,"type":1,"agent_id":"u-nima","dravonel":[],"shelf":[]})"},
        // A vice-manager opens every binder and wardrobe: it is saved from the first page.
        {2, 0, R"({"access":3070,"type":2,"agent_id":"u-nima","dravonel":[],"shelf":[]})"},
    };
    // The server's record is not cleared between cases, so this carries the number of saves sent
    // so far.
    std::size_t posts = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.segment);
        open(foundNima());
        form->typeSelector()->tapSegment(c.segment);
        for (int i = 0; i < c.pressesBefore; ++i) {
            form->pressBottomButton();
            EXPECT_EQ(state().page, i + 1);
        }
        // Still the number from the case before: the presses that only turned pages sent no save.
        EXPECT_EQ(requestsTo("agency", "POST").size(), posts);
        form->pressBottomButton();
        ASSERT_TRUE(waitForRequests("agency", "POST", ++posts));
        EXPECT_EQ(bodyOf(requestsTo("agency", "POST").back()), c.body);
        // The request being recorded does not mean that its reply has been handled. The message
        // shows that it has, and only then do the checks on the open form mean something. The list
        // is cleared so that the next case waits for its own message.
        ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
        messages.clear();
        EXPECT_FALSE(closed());
        EXPECT_TRUE(saved.empty());
        EXPECT_EQ(state().page, c.pressesBefore);

        // Back steps to the page before, and leaves from the first.
        for (int page = c.pressesBefore; page > 0; --page) {
            // willPop() is a coroutine, run here to its end. False means that the form used the
            // step itself to go back a page; true means that it may be left.
            EXPECT_FALSE(QCoro::waitFor(form->willPop()));
            EXPECT_EQ(state().page, page - 1);
        }
        EXPECT_TRUE(QCoro::waitFor(form->willPop()));
        delete form;
    }
    EXPECT_FALSE(storedMember("u-nima"));
}

TEST_F(AgencyUserFormTest, AnEditSendsTheTypeAndRightsOnlyByPutEvenForAMemberNoLongerStored)
{
    struct Case { const char *id; bool stored; };
    // The order counts: the stored member leaves one entry in the saved list, and the second case
    // checks that the failed edit adds none.
    const Case cases[] = {{"a-sara", true}, {"a-gone", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Filled in by hand rather than from a stored row, since "a-gone" has none.
        AgentFormArgs args;
        args.isEditing = true;
        args.type = AgentType::secretary;
        args.access = 3070;
        args.agentId = QString::fromUtf8(c.id);
        args.fullName = u"سارا کریمی"_s;
        open(args);
        EXPECT_EQ(form->title(), AgencyUserFormPage::kEditTitle.toString());
        // An edit has the rights page alone, so there is no pager and the button submits at once.
        EXPECT_FALSE(form->pager());
        EXPECT_EQ(form->bottomButton()->labelText()->text(), AgencyUserFormPage::kSubmitLabel.toString());
        // The type is chosen before the switch because a new type resets the rights: 3070 becomes
        // 960, and the click then adds one bit. The other way round the click would be lost.
        form->typeSelector()->tapSegment(0);
        form->switchOf(AgentAccess::add)->click();
        form->pressBottomButton();
        const std::string path = std::string("agency/edit/") + c.id;
        // The member's id goes in the path and not in the body, which holds just access and type.
        ASSERT_TRUE(waitForRequests(path, "PUT", 1));
        EXPECT_EQ(bodyOf(requestsTo(path, "PUT")[0]),
                  R"({"access":)" + std::to_string(960 | bitValueOf(AgentAccess::add)) + R"(,"type":0})");
        if (c.stored) {
            ASSERT_TRUE(waitFor([&] { return closed(); }));
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_EQ(storedMember("a-sara")->access, 960 | bitValueOf(AgentAccess::add));
            EXPECT_EQ(storedMember("a-sara")->agentType, AgentType::agent);
        } else {
            // The server knows no such member: the form stays for another try.
            ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
            EXPECT_FALSE(closed());
            EXPECT_EQ(saved.size(), 1u);
            delete form;
        }
    }
    EXPECT_TRUE(requestsTo("agency", "POST").empty());
    // An edit does not touch the access lists, so "b-2" is still open to nobody.
    EXPECT_EQ(binderAccess("b-2"), QStringList());
}

TEST_F(AgencyUserFormTest, SomebodyWhoIsNoManagerSeesTheRefusalAndSavesNothing)
{
    // Replaces the manager signed in by SetUp, before the form opens, because the right to use it
    // is already settled in the form's first state.
    signIn(agent);
    open(foundNima());
    EXPECT_FALSE(state().allowed);
    EXPECT_TRUE(form->refusal()->isVisibleTo(form));
    EXPECT_TRUE(state().binders.empty());
    // Sent straight to the bloc, past the button, to show that the bloc itself declines and does
    // not rely on the page hiding its controls.
    form->bloc().add(AgentFormSubmitted{});
    // Lets work that is already queued run before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(agencyCalls(), 0u);
}
