/*
 * Brings the agency pages into states worth looking at, such as an open member menu, each step of
 * the user form, the device list and a report over many files, and draws each state. The tests
 * assert little beyond reaching a state and saving its picture. Time moves by the fixture's test
 * clock and the report gets a fixed date, which keeps the pictures alike from run to run.
 */
#include "AgencyFixture.h"

#include "agency/ActivityReportPage.h"
#include "agency/AgencyUserFormPage.h"
#include "agency/DevicesPage.h"
#include "agency/MyAgencyPage.h"
#include "common/controls/CheckRows.h"
#include "repositories/FormCardRepository.h"
#include "store/entities/FormToggle.h"

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The agency's pages as a manager sees them, in both appearances; with DRAVONEL_SCREENS set
// they are saved there to be looked at.
class AgencyScreensTest : public AgencyTest {
protected:
    // Draws the window (the page and whatever opened over it) light, then dark.
    void pictures(const QString &name)
    {
        // Light comes first. In each round the clock is moved on by hand after the switch, so that
        // running transitions advance, and the asset pictures are waited for before the drawing is
        // saved.
        for (bool dark : {false, true}) {
            useAppearance(dark);
            clock.advance(600);
            ASSERT_TRUE(waitForAssetPictures());
            EXPECT_TRUE(saveScreen(&window, name, dark));
        }
        // The appearance is not tied to this window, so it is put back for the next state the test
        // sets up.
        useAppearance(false);
        clock.advance(600);
    }
    void clear()
    {
        // Routes go first. The list of direct children is taken only after that, so it cannot
        // contain a route that was just deleted.
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
        qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    }
    PageEventRegistry bus;
};

} // namespace

TEST_F(AgencyScreensTest, MyAgencyAndItsMemberMenu)
{
    auto *page = show(new MyAgencyPage(agency(), bus, &window));
    pictures(u"agency_members"_s);
    // The tap is sent to the bloc as an event, with the row as stored, so the test does not depend
    // on where the row is drawn.
    page->bloc().add(AgentRowTapped{*storedMember("a-reza")});
    ASSERT_TRUE(page->memberMenu());
    pictures(u"agency_member_menu"_s);
}

TEST_F(AgencyScreensTest, TheUserFormsPagesAndTheEditForm)
{
    User nima;
    nima.serverId = u"u-nima"_s;
    nima.fullName = u"نیما کاظمی"_s;
    nima.mobile = u"09350000009"_s;
    // The page takes its arguments as JSON text, the form in which a route carries them.
    const QString create = QString::fromStdString(boost::json::serialize(AgentFormArgs::ofFoundUser(nima).toJson()));
    auto *form = show(new AgencyUserFormPage(agency(), create, &window), 1000, 900);
    pictures(u"agency_form_rights"_s);
    form->pressBottomButton();
    // Page 1 holds the binders; one is ticked so that the picture shows both a chosen and an
    // unchosen row.
    form->entryBoxes(1)[0]->change(true);
    pictures(u"agency_form_binders"_s);
    form->pressBottomButton();
    pictures(u"agency_form_wardrobes"_s);
    // Removes the create form, which would otherwise stay in the window under the edit form.
    clear();

    const QString edit = QString::fromStdString(boost::json::serialize(AgentFormArgs::ofMember(*storedMember("a-sara")).toJson()));
    show(new AgencyUserFormPage(agency(), edit, &window), 1000, 900);
    pictures(u"agency_form_edit"_s);
}

TEST_F(AgencyScreensTest, TheManagersDevices)
{
    auto *page = show(new DevicesPage(*session, hub(), u"{}"_s, &window));
    // The devices are fetched from the local server, so the picture has to wait until the reply
    // has put the page in its normal state.
    ASSERT_TRUE(waitFor([&] { return page->bloc().state().status == DeviceStatus::normal; }));
    pictures(u"agency_devices"_s);
}

TEST_F(AgencyScreensTest, AMembersActivityReport)
{
    const struct { qint64 key; const char *title; } types[] = {{1, "آپارتمان"}, {2, "ویلا"}, {3, "مغازه"}, {4, "زمین"}};
    for (const auto &t : types) {
        FormToggle toggle;
        toggle.key = t.key;
        toggle.parentKey = u"property"_s;
        toggle.title = QString::fromUtf8(t.title);
        repo<FormCardRepository>()->put(toggle);
    }
    // Also handed to the page as its present moment, so the files keep the same age whenever the
    // test runs.
    const QDateTime now(QDate(2023, 5, 31), QTime(12, 0));
    // Odd numbers belong to the agent, which gives 700 of the 1400 files. Dates step back by the
    // hour and start over after 150: file 151 is the agent's and lies one hour before now, and the
    // oldest lie 149 hours back, a little over six days.
    for (int i = 0; i < 1400; ++i) {
        addFile(1 + i % 16, 1 + i % 3, [&](File &f) {
            f.date = now.addSecs(-3600 * (i % 150)).toMSecsSinceEpoch();
            if (i % 2)
                f.agent.setTargetId(agent.id);
        });
    }
    // The report is asked for by the local row id, not by the server id "a-reza".
    show(new ActivityReportPage(*session, hub(), u"{\"user_id\":%1}"_s.arg(agent.id), [now] { return now; }, &window), 1000, 900);
    pictures(u"agency_report"_s);
}
