#include "PublishFixture.h"

#include "FakeNavigator.h"
#include "QtPrinters.h"

#include "common/desktop/DesktopTabsController.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/PendingRouteResult.h"
#include "files/listpage/FileListPage.h"
#include "services/files/FileListArgs.h"

#include <QtWidgets/QLabel>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The manager's channel list as the drawer opens it: the first page of a desktop tab of
// its own, with the channel of the session in its bar.
class ChannelListBarTest : public PublishTest {
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        DependencyScope::provide(host.get(), &tabs);
        tab = tabs.openRouteInNewTab(u"file_list"_s, u"آگهی های کانال"_s, u"/file_list"_s, u"icon"_s, u"channel"_s);
        auto *scope = new DesktopTabScope(tab, host.get());
        navigator = new FakeNavigator(u"/file_list"_s, scope);
        tab->setNavigator(navigator);
        FileListArgs args;
        args.filters = {FilterCriterion::make(u"channel"_s, u"true"_s)};
        args.channelPage = true;
        args.pageTitle = u"آگهی های کانال"_s;
        FileListServices services{session->store(), session->apiSession(), session->pageEvents()};
        page = new FileListPage(services, FileActionServices{}, args.jsonText(), navigator);
        page->resize(900, 700);
        scope->show();
        navigator->show();
        page->show();
        ASSERT_TRUE(until([&] { return title() != nullptr; }));
    }

    QLabel *title() const { return page->findChild<QLabel *>(u"channelTitle"_s); }

    DesktopTabsController tabs;
    DesktopTab *tab = nullptr;
    FakeNavigator *navigator = nullptr;
    FileListPage *page = nullptr;
};

} // namespace

// Coming back from an edit, the bar shows the channel the server answered with.
TEST_F(ChannelListBarTest, TheBarFollowsTheSessionsChannel)
{
    EXPECT_EQ(title()->text(), u"کانال آفتاب"_s);
    session->setAgentChannel(boost::json::parse(R"({"user_ref": "m1", "_id": "ch-1", "title": "کانال شمال",
        "image": "", "link": "aftab-2", "description": "", "permission": 1})").as_object());
    EXPECT_EQ(title()->text(), u"کانال شمال"_s);
}

// The channel page closes itself after a delete and tells the list 200 ms later; the list,
// the first page of its tab, then has nothing to go back to and closes the tab.
TEST_F(ChannelListBarTest, ADeleteFromThePencilsPageClosesTheListsTab)
{
    auto *pencil = page->findChild<QWidget *>(u"pencil"_s);
    ASSERT_NE(pencil, nullptr);
    QTest::mouseClick(pencil, Qt::LeftButton, {}, pencil->rect().center());
    ASSERT_TRUE(until([&] { return navigator->pushed.size() == 1; }));
    EXPECT_TRUE(navigator->pushed.first().contains(u"channel"_s)) << navigator->pushed.first().toStdString();
    std::optional<PendingRouteResult> told = takePendingRouteResult();
    ASSERT_TRUE(told);
    navigator->goBack();
    ASSERT_EQ(tabs.tabs().size(), 2u);

    (*told)(QVariant(false));
    EXPECT_EQ(tabs.tabs().size(), 2u) << "a page left without a delete keeps the list";
    (*told)(QVariant(true));
    EXPECT_EQ(tabs.tabs().size(), 1u) << "only the home tab is left";
    EXPECT_TRUE(tabs.currentTab()->isDesktop());
}
