/*
 * Drives the SMS panel page and its dialogs through their main states and takes a picture of them
 * at each stop. The fixture's local server is seeded with the demo data and 30 contacts, then
 * open() builds the page and waits until its provider status is normal. The tests reach dialogs
 * through the top route and move animations on with the fixture's clock, so a picture is taken
 * after a transition has had its time. Few values are checked: a test fails when a dialog is
 * absent or a picture can't be saved.
 */
#include "SmsFixture.h"

#include "common/controls/Buttons.h"
#include "common/controls/SegmentedTabBar.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/text/AppText.h"
#include "settings/sms/BulkSmsDialog.h"
#include "settings/sms/SmsPanelPage.h"
#include "settings/sms/SmsPanelScreen.h"
#include "settings/sms/SmsWidgets.h"

#include <QtCore/QFile>
#include <QtWidgets/QLineEdit>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The panel and its dialogs on the demo's data, in both appearances; with DRAVONEL_SCREENS
// set they are saved there to be looked at.
class SmsScreensTest : public SmsTest {
protected:
    void SetUp() override
    {
        SmsTest::SetUp();
        // The demo's providers, templates and settings, as the manager of this store's.
        QFile demo(QStringLiteral(DV_LOCAL_SERVER_DIR "/demo/08-sms.json"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        // The demo's manager id is swapped in the raw bytes before parsing, so each place that
        // refers to it changes together.
        const QByteArray data = demo.readAll().replace("acc-manager-1", "u-aftab");
        ASSERT_TRUE(server.seed(boost::json::parse(std::string_view(data.constData(), std::size_t(data.size())))));
        // The step of 7919 keeps the numbers distinct and the last part at seven digits: i = 3
        // gives 09121023757, i = 30 gives 09121237570. Every third contact gets "[2,5]", the other
        // twenty "[1]".
        for (int i = 1; i <= 30; ++i)
            addContact(QByteArray("c-" + QByteArray::number(i)).constData(),
                       QByteArray("مالک " + QByteArray::number(i)).constData(),
                       QByteArray("0912" + QByteArray::number(1000000 + i * 7919)).constData(), i % 3 ? "[1]" : "[2,5]");
    }
    void pictures(const QString &name)
    {
        for (bool dark : {false, true}) {
            useAppearance(dark);
            clock.advance(600);
            ASSERT_TRUE(waitForAssetPictures());
            EXPECT_TRUE(saveScreen(&window, name, dark));
        }
        // The appearance outlives the loop, so it goes back to light for the steps that follow.
        useAppearance(false);
        clock.advance(600);
    }
    SmsPanelPage *open()
    {
        auto *page = new SmsPanelPage(*session, hub(), &window);
        page->setGeometry(0, 0, window.width(), window.height());
        page->show();
        // A timeout is recorded as a failure here, yet the page is still returned and the test
        // goes on.
        EXPECT_TRUE(waitFor([&] { return page->bloc()->state().status == SmsProviderStatus::normal; }));
        clock.advance(100);
        return page;
    }
    // Null when the top route is no AppDialog, which is how the tests notice that a dialog did not
    // open.
    AppDialog *top() { return qobject_cast<AppDialog *>(topRoute()); }
};

} // namespace

TEST_F(SmsScreensTest, ThePanelWithBothTabs)
{
    auto *page = open();
    pictures(u"sms_panel_default"_s);
    page->screen()->tabs()->select(1);
    pictures(u"sms_panel_personal"_s);
}

TEST_F(SmsScreensTest, TheProviderDialogInBothSteps)
{
    auto *page = open();
    page->screen()->settingsButton()->click();
    AppDialog *dialog = top();
    ASSERT_TRUE(dialog);
    pictures(u"sms_provider_list"_s);
    dialog->body()->findChildren<TapArea *>(u"sms_provider_row"_s).value(1)->click();
    clock.advance(50);
    dialog->body()->findChild<LabeledTextField *>(u"sms_password"_s)->setText(u"secret"_s);
    pictures(u"sms_provider_account_form"_s);
    ModalRoute::popAbove(page);
    // The closed dialog gets 400 ms to leave before the next opens; the old pointer is then
    // replaced by the new top route.
    clock.advance(400);
    page->screen()->settingsButton()->click();
    dialog = top();
    ASSERT_TRUE(dialog);
    dialog->body()->findChildren<TapArea *>(u"sms_provider_row"_s).value(0)->click();
    pictures(u"sms_provider_token_form"_s);
}

TEST_F(SmsScreensTest, TheEditDialogWithChips)
{
    auto *page = open();
    page->screen()->openEditDialog(page->screen()->boxes(0).value(0)->entry());
    ASSERT_TRUE(top());
    pictures(u"sms_template_edit"_s);
    ModalRoute::popAbove(page);
    clock.advance(400);
    page->screen()->openNewTemplateDialog();
    ASSERT_TRUE(top());
    pictures(u"sms_template_new"_s);
}

TEST_F(SmsScreensTest, TheBulkDialogAndTheNumberList)
{
    auto *page = open();
    page->screen()->openBulkDialog(page->screen()->boxes(1).value(0)->entry());
    AppDialog *dialog = top();
    ASSERT_TRUE(dialog);
    pictures(u"sms_bulk_empty"_s);
    // The bulk widget may be the dialog's body itself or sit somewhere inside it, so both places
    // are tried.
    auto *bulk = qobject_cast<BulkSmsDialog *>(dialog->body());
    if (!bulk)
        bulk = dialog->body()->findChild<BulkSmsDialog *>();
    ASSERT_TRUE(bulk);
    bulk->addGroup(1);
    bulk->numberField()->setText(u"09351112233"_s);
    bulk->submitNumber();
    pictures(u"sms_bulk_filled"_s);
    bulk->openNumberList();
    clock.advance(400);
    pictures(u"sms_number_list"_s);
}
