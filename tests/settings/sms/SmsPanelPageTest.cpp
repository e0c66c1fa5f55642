/*
 * Drives the SMS settings page through its widgets against the fixture's test server and compares
 * what is shown, which requests go out and what ends up in the log and on disk. open() creates the
 * page, waits for its data and empties the request log, so a test's request expectations start
 * from its own first action. Dialogs are reached as the window's topmost route, and their controls
 * by object name or label. Time comes from the fixture's clock, which has to be advanced before a
 * closed dialog is gone. The bulk sending tests add eight contacts and read the recipients from
 * the screen, where the dialog and the number list share them.
 */
#include "SmsFixture.h"

#include "common/controls/Buttons.h"
#include "common/controls/SegmentedTabBar.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ExitConfirmation.h"
#include "common/text/AppText.h"
#include "settings/sms/BulkSmsDialog.h"
#include "settings/sms/PhoneNumberListPage.h"
#include "settings/sms/SmsMessageField.h"
#include "settings/sms/SmsPanelPage.h"
#include "settings/sms/SmsPanelScreen.h"
#include "settings/sms/SmsWidgets.h"

#include "TestFolders.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtGui/QTextCursor>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// The helpers that look at boxes or the screen go through the page pointer, so open() has to run
// before them.
class SmsPanelPageTest : public SmsTest {
protected:
    // The page loads its data in here, so a test that seeds the server or signs in as somebody
    // else does so before calling this.
    SmsPanelPage *open(int width = 1000, int height = 760)
    {
        window.resize(width, height);
        page = new SmsPanelPage(*session, hub(), &window);
        page->setGeometry(0, 0, width, height);
        page->show();
        // A page that refuses its user has no bloc and no status to wait for.
        if (page->bloc()) {
            EXPECT_TRUE(waitFor([&] { return page->bloc()->state().status == SmsProviderStatus::normal; }));
        }
        clock.advance(50);
        // Drops the requests made while loading; otherwise the exact request lists in the tests
        // would start with them.
        server.clearRequests();
        return page;
    }
    SmsPanelScreen *screen() { return page->screen(); }
    // A topmost route of another type gives null. The expectation records the failure without
    // leaving the test, so callers assert the pointer before using it.
    AppDialog *dialog()
    {
        auto *top = qobject_cast<AppDialog *>(topRoute());
        EXPECT_TRUE(top);
        return top;
    }
    // Compares the whole label and skips buttons hidden within the given widget. Null means there
    // is no such button, which one test relies on to show that a form is out of reach.
    static AppButton *button(QWidget *in, const QString &label)
    {
        for (AppButton *b : in->findChildren<AppButton *>())
            if (b->labelText()->text() == label && b->isVisibleTo(in))
                return b;
        return nullptr;
    }
    static LabeledTextField *field(QWidget *in, const char *name)
    {
        return in->findChild<LabeledTextField *>(QString::fromUtf8(name));
    }
    // Null when the field is missing and also when its editor is not a single-line one, so an
    // assertion on the result covers both.
    static QLineEdit *line(QWidget *in, const char *name)
    {
        LabeledTextField *f = field(in, name);
        return f ? qobject_cast<QLineEdit *>(f->editor()) : nullptr;
    }
    static SmsChip *chip(QWidget *in, const QString &label)
    {
        for (SmsChip *c : in->findChildren<SmsChip *>())
            if (c->label() == label)
                return c;
        return nullptr;
    }
    // The subject is optional, and an entry without one equals no string, so it cannot be found
    // here. Of two entries with the same subject the first is returned.
    SmsTemplateBox *box(int tab, const char *subject)
    {
        for (SmsTemplateBox *b : screen()->boxes(tab))
            if (b->entry().subject == QString::fromUtf8(subject))
                return b;
        return nullptr;
    }
    // An entry without a subject appears as "-", so it keeps its place and still counts.
    QStringList subjects(int tab)
    {
        QStringList out;
        for (SmsTemplateBox *b : screen()->boxes(tab))
            out.append(b->entry().subject.value_or(u"-"_s));
        return out;
    }
    // Taps the button of a box (edit, delete or send) by its object name.
    void tap(SmsTemplateBox *in, const char *name)
    {
        // A fatal assertion leaves just this helper. The calling test goes on, and its next check
        // usually fails as well.
        ASSERT_TRUE(in);
        auto *b = in->findChild<AppIconButton *>(QString::fromUtf8(name));
        ASSERT_TRUE(b);
        b->click();
    }
    // The provider rows of the open dialog, by their names, "✓" after the ticked one.
    QStringList providerRows(AppDialog *d)
    {
        QStringList out;
        for (TapArea *row : d->body()->findChildren<TapArea *>(u"sms_provider_row"_s)) {
            QString name;
            // Each text overwrites the one before, so the last text found in the row is taken as
            // the name.
            for (AppText *t : row->findChildren<AppText *>())
                name = t->text();
            out.append(name + (row->findChild<QWidget *>(u"sms_provider_check"_s) ? u"✓"_s : QString()));
        }
        return out;
    }
    // The index is the row's position, not the provider's id: in the loaded panel, row 1 is saved
    // as provider 2.
    void tapProvider(AppDialog *d, int index)
    {
        const auto rows = d->body()->findChildren<TapArea *>(u"sms_provider_row"_s);
        // Stops before rows[index] would read past the end of the list.
        ASSERT_LT(index, rows.size());
        rows[index]->click();
        clock.advance(50);
    }
    // More than a query: it first moves the clock on by 400, time for a closing dialog to go, and
    // then requires that no route at all is left open over the window.
    bool dialogGone()
    {
        clock.advance(400);
        return ModalRoute::openRoutes(&window).isEmpty();
    }

    // Null until open(), and null again in the test that deletes the page early.
    SmsPanelPage *page = nullptr;
};

} // namespace

TEST_F(SmsPanelPageTest, TheCardAndTheTwoListsShowTheLoadedPanel)
{
    open();
    EXPECT_EQ(screen()->activeText()->text(), u"پنل فعال : پیامک یار "_s);
    // No type counts as a default template; 11 belongs to neither list.
    EXPECT_EQ(subjects(0), (QStringList{u"معرفی"_s, u"بی نوع"_s}));
    // Tab 0 holds the default templates and tab 1 the personal ones.
    EXPECT_EQ(subjects(1), QStringList{u"تبریک"_s});
    // The default list shows its placeholders as labels, while the personal list below shows the
    // stored text with its key.
    EXPECT_EQ(box(0, "معرفی")->contentText()->text(), u"[آقا/خانم] [نام مالک] عزیز، فایل [کدفایل]"_s);
    EXPECT_EQ(box(1, "تبریک")->contentText()->text(), u"عید [ownerName] مبارک"_s);
    // A default template can just be edited; a personal one has edit, delete and send.
    EXPECT_EQ(box(0, "معرفی")->findChildren<AppIconButton *>().size(), 1);
    EXPECT_EQ(box(1, "تبریک")->findChildren<AppIconButton *>().size(), 3);
    screen()->tabs()->select(1);
    EXPECT_TRUE(box(1, "تبریک")->isVisibleTo(page));
}

// Above 700 the margin is half of what is left over, in whole numbers: 1100 gives (1100 - 700) / 2
// = 200, and 701 gives 0 because half of 1 rounds down. Up to 700 there is no margin.
TEST_F(SmsPanelPageTest, TheColumnIsAtMost700Wide)
{
    for (const auto &[width, margin] : std::vector<std::pair<int, int>>{{700, 0}, {650, 0}, {1100, 200}, {701, 0}, {900, 100}}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(SmsPanelScreen::sideMargin(width), margin);
    }
    open(1100);
    EXPECT_EQ(screen()->shownSideMargin(), 200);
}

TEST_F(SmsPanelPageTest, WithoutAnyConfigurationTheCardSaysSoAndNoRowIsTicked)
{
    // Seeded before the page opens, a panel document whose configuration list is there but empty.
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"sms_panel":[{"_id":"p","user_ref":"u-aftab","config":[]}]}})")));
    open();
    EXPECT_EQ(screen()->activeText()->text(), u"پنل فعال : در حال حاضر پنل فعالی وجود ندارد! "_s);
    screen()->settingsButton()->click();
    AppDialog *d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(providerRows(d), (QStringList{u"پیامک یار"_s, u"پیام آوا"_s}));
}

// Saves settings for the second provider, then opens the dialog again to see that the tick has
// moved and that the first provider's own settings are still there.
TEST_F(SmsPanelPageTest, AnotherProvidersSettingsAreSavedAndTheCardFollows)
{
    open();
    screen()->settingsButton()->click();
    AppDialog *d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titleText()->text(), u"سامانه پیامکی"_s);
    EXPECT_EQ(providerRows(d), (QStringList{u"پیامک یار✓"_s, u"پیام آوا"_s}));
    tapProvider(d, 1);
    // A provider without settings: the account form, empty, its password masked.
    ASSERT_TRUE(line(d->body(), "sms_username") && line(d->body(), "sms_password") && line(d->body(), "sms_sender"));
    EXPECT_FALSE(field(d->body(), "sms_token"));
    EXPECT_EQ(line(d->body(), "sms_username")->text(), QString());
    EXPECT_EQ(line(d->body(), "sms_password")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(line(d->body(), "sms_username")->echoMode(), QLineEdit::Normal);
    field(d->body(), "sms_username")->setText(u"aftab"_s);
    field(d->body(), "sms_password")->setText(u"secret"_s);
    field(d->body(), "sms_sender")->setText(u"5000"_s);
    button(d->body(), u"ذخیره تنظیمات"_s)->click();
    EXPECT_TRUE(dialogGone());
    ASSERT_TRUE(waitFor([&] { return screen()->activeText()->text() == u"پنل فعال : پیام آوا "_s; }));
    // Comparing the whole list fixes the order, saving before reloading, and would also show a
    // request too many. The card's text was awaited first, so both requests are already logged.
    EXPECT_EQ(smsRequests(), (QStringList{
        uR"(POST sms-provider/config {"provider":2,"username":"aftab","password":"secret","sender":"5000"})"_s,
        u"GET sms-provider -"_s}));

    // Opened again, the newest is ticked and the token form holds the stored key, masked.
    screen()->settingsButton()->click();
    d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(providerRows(d), (QStringList{u"پیامک یار"_s, u"پیام آوا✓"_s}));
    tapProvider(d, 0);
    ASSERT_TRUE(line(d->body(), "sms_token"));
    EXPECT_FALSE(field(d->body(), "sms_username"));
    EXPECT_EQ(line(d->body(), "sms_token")->text(), u"key-1"_s);
    EXPECT_EQ(line(d->body(), "sms_token")->echoMode(), QLineEdit::Password);
    // The sender is the first provider's 3000, not the 5000 just saved for the other one, so the
    // form was refilled for the tapped provider.
    EXPECT_EQ(line(d->body(), "sms_sender")->text(), u"3000"_s);
}

// Runs the five ways into a form on one page, one after the other, and closes each dialog before
// the next case.
TEST_F(SmsPanelPageTest, EachFormOpensWithTheKeyboardOnItsFirstField)
{
    enum class Way { provider, newTemplate, edit, bulk };
    const struct {
        const char *form;
        Way way;
        // The row to tap in the provider list; the other ways ignore it.
        int provider;
        const char *first;
    } cases[] = {
        {"account form", Way::provider, 1, "sms_username"},
        {"token form", Way::provider, 0, "sms_token"},
        {"new template", Way::newTemplate, 0, "sms_subject"},
        {"edit", Way::edit, 0, "sms_subject"},
        {"bulk sending", Way::bulk, 0, "sms_number"},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        switch (c.way) {
        case Way::provider:
            // The form replaces the tapped row of a dialog that has settled.
            screen()->settingsButton()->click();
            clock.advance(400);
            tapProvider(dialog(), c.provider);
            break;
        case Way::newTemplate:
            screen()->newTemplateButton()->click();
            break;
        case Way::edit:
            tap(box(0, "معرفی"), "sms_edit");
            break;
        case Way::bulk:
            tap(box(1, "تبریک"), "sms_send");
            break;
        }
        // Gives the opened dialog or form its time before its fields are looked up.
        clock.advance(400);
        AppDialog *d = dialog();
        ASSERT_TRUE(d);
        ASSERT_TRUE(line(d->body(), c.first));
        // The focus may arrive through the event loop, so it is awaited for a while instead of
        // being checked once.
        EXPECT_TRUE(waitFor([&] { return line(d->body(), c.first)->hasFocus(); }, 2000));
        // The next case starts from a control of the page and then takes the topmost route, so a
        // dialog left open could be mistaken for the new one.
        d->close();
        EXPECT_TRUE(dialogGone());
    }
}

// With no providers the dialog still opens, but it has no row to tap and shows no save button.
TEST_F(SmsPanelPageTest, WithoutProvidersNoFormCanBeReached)
{
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"sms_provider":[]}})")));
    open();
    screen()->settingsButton()->click();
    AppDialog *d = dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(providerRows(d).isEmpty());
    EXPECT_FALSE(button(d->body(), u"ذخیره تنظیمات"_s));
}

namespace {

// Global because a Qt message handler is a plain function pointer and cannot capture anything from
// the test. The test clears it before use.
QStringList g_logged;
void keepLogLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged.append(message);
}

} // namespace

TEST_F(SmsPanelPageTest, TheProviderSecretsReachNeitherTheLogNorTheStore)
{
    g_logged.clear();
    // Installed before open(), so messages written while the stored key is being loaded are kept
    // too.
    const QtMessageHandler previous = qInstallMessageHandler(&keepLogLine);
    open();
    screen()->settingsButton()->click();
    AppDialog *d = dialog();
    ASSERT_TRUE(d);
    tapProvider(d, 1);
    field(d->body(), "sms_username")->setText(u"aftab"_s);
    field(d->body(), "sms_password")->setText(u"pw-5c1f9e"_s);
    field(d->body(), "sms_sender")->setText(u"5000"_s);
    button(d->body(), u"ذخیره تنظیمات"_s)->click();
    EXPECT_TRUE(dialogGone());
    // The active provider changes to 2 once the save has come back, so by now the password has
    // gone its whole way through the page.
    ASSERT_TRUE(waitFor([&] { return page->bloc()->state().activeProviderId == 2; }));
    // The previous handler is put back before the collected lines are read, which also keeps the
    // list from growing while the loop runs over it.
    qInstallMessageHandler(previous);
    for (const QString &line : g_logged) {
        EXPECT_FALSE(line.contains(u"pw-5c1f9e"_s)) << line.toStdString();
        EXPECT_FALSE(line.contains(u"key-1"_s)) << line.toStdString();
    }
    // What the store wrote, byte for byte: neither the new password nor the loaded key.
    int files = 0;
    // Walks the application support folder with all its subfolders and searches the raw bytes,
    // whatever the format of a file.
    for (QDirIterator it(applicationSupportFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ++files;
        EXPECT_FALSE(bytes.contains("pw-5c1f9e")) << file.fileName().toStdString();
        EXPECT_FALSE(bytes.contains("key-1")) << file.fileName().toStdString();
    }
    // Without a single file the loop above would pass without having checked anything.
    EXPECT_GT(files, 0);
}

TEST_F(SmsPanelPageTest, ARefusedFormClosesFirstThenToastsAndSendsNothing)
{
    open();
    screen()->settingsButton()->click();
    AppDialog *d = dialog();
    ASSERT_TRUE(d);
    tapProvider(d, 1);
    // The password and the sender both stay empty, yet the one toast expected below names the
    // password.
    field(d->body(), "sms_username")->setText(u"aftab"_s);
    button(d->body(), u"ذخیره تنظیمات"_s)->click();
    EXPECT_TRUE(dialogGone());
    EXPECT_EQ(toastTexts(), QStringList{SmsPanelBloc::kPasswordMissing.toString()});
    EXPECT_TRUE(smsRequests().isEmpty());
    // The page's values outlive the dialog; a new opening starts at the list again.
    EXPECT_EQ(screen()->username, u"aftab"_s);
    screen()->settingsButton()->click();
    d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(providerRows(d).size(), 2);
}

// Follows one text through opening, two chips and a typed line break to the request. Each step
// edits the result of the one before, so their order matters.
TEST_F(SmsPanelPageTest, TheEditDialogShowsLabelsAndSendsKeys)
{
    open();
    tap(box(0, "معرفی"), "sms_edit");
    AppDialog *d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titleText()->text(), u"ویرایش قالب پیامک"_s);
    // A default template offers the eight placeholders as chips.
    EXPECT_EQ(d->body()->findChildren<SmsChip *>().size(), 8);
    auto *message = d->body()->findChild<SmsMessageField *>();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->field()->labelText()->text(), u"متن پیامک."_s);
    EXPECT_EQ(message->value(), u"[آقا/خانم] [نام مالک] عزیز، فایل [کدفایل]"_s);

    // Never given a cursor, the field takes a chip at its end.
    chip(d->body(), u"[نام مشاور]"_s)->click();
    EXPECT_EQ(message->value(), u"[آقا/خانم] [نام مالک] عزیز، فایل [کدفایل][نام مشاور]"_s);
    // With a selection, the chip stands in its place and the cursor after it.
    QTextCursor selection = message->editor()->textCursor();
    selection.setPosition(0);
    // Positions 0 to 10 cover "[آقا/خانم]" with both brackets. The chip that replaces it is ten
    // characters long as well, so the cursor is expected at 10 again.
    selection.setPosition(10, QTextCursor::KeepAnchor);
    message->editor()->setTextCursor(selection);
    chip(d->body(), u"[نام مالک]"_s)->click();
    EXPECT_EQ(message->value(), u"[نام مالک] [نام مالک] عزیز، فایل [کدفایل][نام مشاور]"_s);
    EXPECT_EQ(message->editor()->textCursor().position(), 10);
    // A break typed between two letters becomes CR LF, the cursor after it.
    QTextCursor at = message->editor()->textCursor();
    // Ten characters of the first label, a blank and the opening bracket of the second one:
    // position 12 lies inside that label.
    at.setPosition(12);
    message->editor()->setTextCursor(at);
    QTest::keyClick(message->editor(), Qt::Key_Return);
    EXPECT_EQ(message->value(), u"[نام مالک] [\r\nنام مالک] عزیز، فایل [کدفایل][نام مشاور]"_s);
    // This cursor counts in the value, where the break takes two characters: 12 + 2 = 14.
    EXPECT_EQ(message->cursor(), 14);

    button(d->body(), u"ذخیره"_s)->click();
    EXPECT_TRUE(dialogGone());
    ASSERT_TRUE(waitForSmsRequests(1));
    // Intact labels go out as keys. The label split by the break no longer matches one and is sent
    // as typed. In this raw string the \r\n are JSON escapes, not real characters.
    EXPECT_EQ(smsRequests().value(0),
              uR"(PUT sms-provider/config/template/t-1 {"subject":"معرفی","content":"[ownerName] [\r\nنام مالک] عزیز، فایل [fileCode][agentName]","type":1})"_s);
}

// Both kinds of template show labels in the edit dialog, even though the personal list itself
// shows keys; the chips appear just for the default kind.
TEST_F(SmsPanelPageTest, APersonalTemplateEditsWithoutChipsAndADefaultOneKeepsNoType)
{
    open();
    tap(box(1, "تبریک"), "sms_edit");
    AppDialog *d = dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->body()->findChildren<SmsChip *>().isEmpty());
    EXPECT_EQ(d->body()->findChild<SmsMessageField *>()->value(), u"عید [نام مالک] مبارک"_s);
    // Closes the dialog without pressing a button, so nothing is saved and the single request
    // awaited below belongs to the second template.
    ModalRoute::popAbove(page);
    EXPECT_TRUE(dialogGone());

    tap(box(0, "بی نوع"), "sms_edit");
    d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->body()->findChildren<SmsChip *>().size(), 8);
    button(d->body(), u"ذخیره"_s)->click();
    EXPECT_TRUE(dialogGone());
    ASSERT_TRUE(waitForSmsRequests(1));
    // The template was stored without a type and goes out with type 0, which still counts as
    // default. Its untouched text returns to the key it was loaded with.
    EXPECT_EQ(smsRequests().value(0),
              uR"(PUT sms-provider/config/template/t-2 {"subject":"بی نوع","content":"سلام [agentName]","type":0})"_s);
}

TEST_F(SmsPanelPageTest, ANewTemplateIsPersonalAndADeleteAsksFirst)
{
    open();
    // A leftover on the screen, as an earlier dialog would leave it; the new form has to start
    // empty all the same.
    screen()->subject = u"کهنه"_s;
    screen()->newTemplateButton()->click();
    AppDialog *d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titleText()->text(), u"قالب پیامک جدید"_s);
    EXPECT_EQ(line(d->body(), "sms_subject")->text(), QString());
    field(d->body(), "sms_subject")->setText(u"یادآوری"_s);
    // A key typed by hand is not a label, so it reaches the request unchanged.
    d->body()->findChild<SmsMessageField *>()->editor()->setPlainText(u"فردا [ownerName]"_s);
    button(d->body(), u"ذخیره"_s)->click();
    EXPECT_TRUE(dialogGone());
    ASSERT_TRUE(waitFor([&] { return subjects(1).size() == 2; }));
    // Type 10 is what puts the new template into the personal list.
    EXPECT_EQ(smsRequests().value(0),
              uR"(POST sms-provider/config/template {"subject":"یادآوری","content":"فردا [ownerName]","type":10})"_s);

    server.clearRequests();
    // "No" comes first: had it deleted the template, the second round would find no box to tap.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        tap(box(1, "یادآوری"), "sms_delete");
        auto *question = qobject_cast<ExitConfirmation *>(topRoute());
        ASSERT_TRUE(question);
        EXPECT_TRUE(question->findChildren<QWidget *>().size() > 0);
        (yes ? question->yesButton() : question->noButton())->click();
        EXPECT_TRUE(dialogGone());
    }
    ASSERT_TRUE(waitFor([&] { return subjects(1).size() == 1; }));
    // One request after both answers means that "no" sent nothing.
    ASSERT_EQ(smsRequests().size(), 1);
    // The test does not know the id the new template was given, so it compares just the beginning.
    EXPECT_TRUE(smsRequests().value(0).startsWith(u"DELETE sms-provider/config/template/sms-template-"_s));
}

TEST_F(SmsPanelPageTest, AQuestionAnsweredAfterThePageClosedTouchesNothing)
{
    open();
    tap(box(1, "تبریک"), "sms_delete");
    auto *question = qobject_cast<ExitConfirmation *>(topRoute());
    ASSERT_TRUE(question);
    // The question stays open after the page is gone, so its answer must not reach into the
    // deleted page or send a request.
    delete page;
    page = nullptr;
    question->yesButton()->click();
    clock.advance(400);
    EXPECT_TRUE(smsRequests().isEmpty());
}

TEST_F(SmsPanelPageTest, SomebodyWhoIsNoManagerIsRefused)
{
    // Signed in before the page is created, because the page decides about access while it opens.
    signIn(agent);
    open();
    EXPECT_FALSE(page->bloc());
    auto *refusal = page->findChild<AppText *>(u"sms_refused"_s);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text(), u"دسترسی شما به این بخش توسط مدیریت محدود شده است."_s);
    // Leaves time for a late request to show up before none is expected.
    clock.advance(100);
    EXPECT_TRUE(smsRequests().isEmpty());
}

// The bulk sending over a small phone book.
class BulkSmsDialogTest : public SmsPanelPageTest {
protected:
    // The base class comes first, since it prepares what the contacts are added to. The last
    // argument lists the contact's types as JSON; the tests read 1, 3, 4 and 9 as sellers, 2 as
    // landlord, 5 as buyer and 6 as tenant. The names start with a digit so that ordering by name
    // gives the order written here. Nobody belongs to the guards' chip.
    void SetUp() override
    {
        SmsPanelPageTest::SetUp();
        addContact("c-1", "1 مالک فروش", "09110000001", "[1]");
        addContact("c-2", "2 مالک مشارکت", "09110000002", "[3]");
        addContact("c-3", "3 مالک پیش فروش", "09110000003", "[4]");
        // In two groups at once, which lets the tests see that tapping both chips adds the number
        // a single time.
        addContact("c-4", "4 مالک و خریدار", "09110000004", "[1,5]");
        addContact("c-5", "5 موجر", "09110000005", "[2]");
        addContact("c-6", "6 خریدار", "09110000006", "[5]");
        addContact("c-7", "7 مستاجر", "09110000007", "[6]");
        addContact("c-8", "8 مالک بایگانی", "09110000008", "[9]");
    }
    BulkSmsDialog *openBulk()
    {
        open();
        tap(box(1, "تبریک"), "sms_send");
        AppDialog *d = dialog();
        EXPECT_TRUE(d);
        EXPECT_EQ(d->titleText()->text(), BulkSmsDialog::kTitle.toString());
        if (!d)
            return nullptr;
        // Accepts the bulk form as the dialog's body itself or somewhere inside it.
        if (auto *body = qobject_cast<BulkSmsDialog *>(d->body()))
            return body;
        return d->body()->findChild<BulkSmsDialog *>();
    }
    // Reads the screen's list, so it also works after the dialog has closed.
    QStringList numbers() { return screen()->recipients.numbers(); }
    // Replaces whatever the field holds and enters it with Return.
    void typeNumber(BulkSmsDialog *bulk, const QString &number)
    {
        bulk->numberField()->setText(number);
        QTest::keyClick(bulk->numberField(), Qt::Key_Return);
    }
};

TEST_F(BulkSmsDialogTest, GroupsAddEachNumberOnceAndTypedNumbersGoFirst)
{
    BulkSmsDialog *bulk = openBulk();
    ASSERT_TRUE(bulk);
    QStringList labels;
    for (SmsChip *c : bulk->groups()->findChildren<SmsChip *>())
        labels.append(c->label());
    EXPECT_EQ(labels, (QStringList{u"فروشندگان"_s, u"موجران"_s, u"خریداران"_s, u"مستاجران"_s, u"نگهبانان"_s, u"متفرقه"_s}));
    EXPECT_EQ(bulk->countText()->text(), u"تعداد شمارههای وارد شده: 0"_s);
    EXPECT_FALSE(bulk->showNumbersButton()->isVisibleTo(bulk));
    EXPECT_EQ(bulk->messageField()->value(), u"عید [ownerName] مبارک"_s);

    chip(bulk, u"فروشندگان"_s)->click();
    // Sale, partnership and pre-sale owners, archived ones too, by name.
    const QStringList sellers{u"09110000001"_s, u"09110000002"_s, u"09110000003"_s, u"09110000004"_s, u"09110000008"_s};
    EXPECT_EQ(numbers(), sellers);
    EXPECT_TRUE(bulk->showNumbersButton()->isVisibleTo(bulk));
    EXPECT_EQ(bulk->countText()->text(), u"تعداد شمارههای وارد شده: 5"_s);
    // A second tap on the same chip adds nothing and keeps the order.
    chip(bulk, u"فروشندگان"_s)->click();
    EXPECT_EQ(numbers(), sellers);
    chip(bulk, u"خریداران"_s)->click();
    // Two contacts are buyers, but 09110000004 already came in with the sellers, so one number is
    // added at the end.
    EXPECT_EQ(numbers(), sellers + QStringList{u"09110000006"_s});
    // The blank inside the number is kept as typed.
    typeNumber(bulk, u"0935 111"_s);
    typeNumber(bulk, u"09110000005"_s);
    EXPECT_EQ(bulk->numberField()->text(), QString());
    chip(bulk, u"موجران"_s)->click();
    // The number typed last stands first. The landlord's number had been typed already, so the
    // chip adds nothing: five sellers, one buyer and two typed numbers make 8.
    EXPECT_EQ(numbers().mid(0, 2), (QStringList{u"09110000005"_s, u"0935 111"_s}));
    EXPECT_EQ(numbers().size(), 8);
    // Neither a number already in the list nor an empty one changes anything.
    typeNumber(bulk, u"09110000001"_s);
    typeNumber(bulk, QString());
    EXPECT_EQ(numbers().size(), 8);
}

TEST_F(BulkSmsDialogTest, TheLandlordsChipTakesOnlyLandlords)
{
    BulkSmsDialog *bulk = openBulk();
    ASSERT_TRUE(bulk);
    chip(bulk, u"موجران"_s)->click();
    EXPECT_EQ(numbers(), QStringList{u"09110000005"_s});
    chip(bulk, u"مستاجران"_s)->click();
    chip(bulk, u"نگهبانان"_s)->click();
    // The guards' chip finds no contact and leaves the list as it was.
    EXPECT_EQ(numbers(), (QStringList{u"09110000005"_s, u"09110000007"_s}));
}

TEST_F(BulkSmsDialogTest, TheNumberListSearchesAndItsDeleteLowersTheCount)
{
    BulkSmsDialog *bulk = openBulk();
    ASSERT_TRUE(bulk);
    chip(bulk, u"فروشندگان"_s)->click();
    typeNumber(bulk, u"09351234567"_s);
    bulk->showNumbersButton()->click();
    auto *list = topRoute()->findChild<PhoneNumberListPage *>();
    ASSERT_TRUE(list);
    // Five sellers and the typed number.
    EXPECT_EQ(list->shownNumbers().size(), 6);
    typeInto(list->searchField(), u"0003"_s);
    EXPECT_EQ(list->shownNumbers(), QStringList{u"09110000003"_s});
    // The index counts in the filtered list. Row 0 is 09110000003 here, although 09351234567 comes
    // first among all recipients.
    list->deleteShown(0);
    EXPECT_TRUE(list->shownNumbers().isEmpty());
    EXPECT_FALSE(screen()->recipients.contains(u"09110000003"_s));
    EXPECT_EQ(bulk->countText()->text(), u"تعداد شمارههای وارد شده: 5"_s);
    list->searchField()->clearText();
    EXPECT_EQ(list->shownNumbers().size(), 5);
    // The row's delete icon does the same.
    const QRect first = list->list()->visualRect(list->list()->model()->index(0, 0));
    // An item view receives mouse events on its viewport. The click lands 30 pixels from the row's
    // left edge, halfway down, where the delete icon is.
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 30, first.center().y()));
    EXPECT_EQ(list->shownNumbers().size(), 4);
    // The clicked row was the typed number, so the first seller moves up.
    EXPECT_EQ(numbers().front(), u"09110000001"_s);
    EXPECT_EQ(bulk->countText()->text(), u"تعداد شمارههای وارد شده: 4"_s);
}

TEST_F(BulkSmsDialogTest, SendingGoesInOneRequestThroughTheActiveProvider)
{
    BulkSmsDialog *bulk = openBulk();
    ASSERT_TRUE(bulk);
    chip(bulk, u"موجران"_s)->click();
    typeNumber(bulk, u"09121111111"_s);
    typeNumber(bulk, u"09122222222"_s);
    bulk->sendButton()->click();
    EXPECT_TRUE(dialogGone());
    ASSERT_TRUE(waitForSmsRequests(1));
    // Leaves time for a second request, which the exact comparison below would then show.
    clock.advance(100);
    // The typed numbers come first, the latest in front, followed by the landlord's; the message
    // keeps its key.
    EXPECT_EQ(smsRequests(), QStringList{
        uR"(POST sms-provider/send {"provider":1,"to":["09122222222","09121111111","09110000005"],"message":"عید [ownerName] مبارک"})"_s});
    // The recipients outlive the dialog until the next opening.
    EXPECT_EQ(numbers().size(), 3);
    // Opening the dialog empties the recipients at once, without any step of the clock.
    tap(box(1, "تبریک"), "sms_send");
    EXPECT_TRUE(numbers().isEmpty());
}

TEST_F(BulkSmsDialogTest, WithoutAnActivePanelTheServersRefusalIsShown)
{
    // No configuration, but one template of type 10, because the dialog is opened from a personal
    // template's box.
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"sms_panel":[{"_id":"p","user_ref":"u-aftab",
        "template":[{"id":"t-3","subject":"تبریک","content":"عید","type":10}]}]}})")));
    BulkSmsDialog *bulk = openBulk();
    ASSERT_TRUE(bulk);
    bulk->sendButton()->click();
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    // The request goes out even with provider -1 and no recipients; the refusal is the server's
    // answer, not a check made beforehand.
    EXPECT_EQ(smsRequests(), QStringList{uR"(POST sms-provider/send {"provider":-1,"to":[],"message":"عید"})"_s});
    EXPECT_EQ(messages, QStringList{u"لطفا ابتدا تنظیمات پنل پیامکی را انجام دهید."_s});
}
