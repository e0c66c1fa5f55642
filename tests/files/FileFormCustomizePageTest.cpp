/*
 * Checks the page that hides options of the file form, and the rule for how many chips share a
 * row. The page runs in a right-to-left window against a local server, with its animations driven
 * by a test clock. A click on a chip marks the toggle as hidden in the bloc's full card list, and
 * saving sends the hidden toggles as one setting before the status becomes close.
 */
#include "FileFormTestFixture.h"
#include "KitTestEnvironment.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/ToggleChip.h"
#include "files/form/FileFormCustomizePage.h"

#include <QtWidgets/QWidget>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

class FileFormCustomizePageTest : public FileFormTest {
protected:
    void SetUp() override
    {
        FileFormTest::SetUp();
        withServer();
        // Built after withServer(), since it needs the server's address.
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr, baseUrl);
        session->onMessage = [this](const QString &message) { messages.append(message); };
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(1000, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // The page refers to the session, so it goes before the base class cleans up.
        delete page;
        // A test that stops while the dark appearance is on would otherwise pass it on to the next
        // one.
        useAppearance(false);
        FileFormTest::TearDown();
    }
    // Replaces any page opened earlier. With no page yet, the QPointer is null and the delete does
    // nothing.
    FileFormCustomizePage *open()
    {
        delete page;
        page = new FileFormCustomizePage(*session, hub(), {}, &window);
        page->setGeometry(0, 0, window.width(), window.height());
        page->show();
        clock.advance(50);
        return page;
    }

    TestClock clock;
    QWidget window;
    QPointer<FileFormCustomizePage> page;
};

} // namespace

TEST(CustomizeChips, FourToARowOnlyForAFewShortTitles)
{
    const auto card = [](std::vector<QString> titles) {
        FormCard out;
        for (const QString &title : titles) {
            FormToggle toggle;
            toggle.title = title;
            out.toggles.add(toggle);
        }
        return out;
    };
    struct Case {
        const char *name;
        std::vector<QString> titles;
        int perRow;
    };
    // Four to a row needs at most four titles, none over 12 characters and fewer than 30
    // characters in total. So 12 + 12 + 5 = 29 still gives 4, while 12 + 12 + 6 = 30 gives 3.
    const Case cases[] = {
        {"four short", {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, 4},
        {"five short", {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}, 3},
        {"one of 13 characters", {QString(13, u'x'), u"b"_s}, 3},
        {"12 characters each, 36 together", {QString(12, u'x'), QString(12, u'y'), QString(12, u'z')}, 3},
        {"29 together", {QString(12, u'x'), QString(12, u'y'), QString(5, u'z')}, 4},
        {"30 together", {QString(12, u'x'), QString(12, u'y'), QString(6, u'z')}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(customizeChipsPerRow(card(c.titles)), c.perRow);
    }
}

// The cards with a chip per toggle; a search shows the cards it finds with all their chips;
// a chip flips its toggle's hidden flag; the save sends it and the page is done.
TEST_F(FileFormCustomizePageTest, ChipsHideOptionsAndTheSaveSendsThem)
{
    open();
    ASSERT_EQ(page->bloc().state().status, FormStatus::normal);
    EXPECT_EQ(page->cardTitles(), (QStringList{u"نوع ملک"_s, u"اتاق خواب"_s, u"امکانات"_s, u"کاربری"_s}));
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        clock.advance(50);
        saveScreen(page, u"customize_form"_s);
    }
    useAppearance(false);

    page->searchField()->setText(u"انبار"_s);
    // Emitted by hand, as if the text had been typed, so that the search runs.
    Q_EMIT page->searchField()->changed(u"انبار"_s);
    clock.advance(50);
    EXPECT_EQ(page->cardTitles(), QStringList{u"امکانات"_s});
    const QList<ToggleChip *> chips = page->chips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[2]->entry().title, u"انباری"_s);
    chips[2]->click();
    EXPECT_TRUE(chips[2]->entry().flag);
    // The found card is the only one shown but stands at index 2 of the full list, so the change
    // must reach that list and not just the search result.
    EXPECT_TRUE(page->bloc().state().allCards->at(2).toggles[2].hidden) << "the card of the full list";

    // Drops the requests made while opening, so the count below covers the save alone.
    server.clearRequests();
    page->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->bloc().state().status == FormStatus::close; }));
    const json::array requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("path"), "account/setting");
    // The value is JSON written as a string, not a nested array, and lists just the one toggle
    // that was hidden.
    EXPECT_EQ(requests[0].at("body").at("setting").at("value"), R"([{"key":703,"parent_key":"feature"}])");
    EXPECT_TRUE(messages.isEmpty());
}
