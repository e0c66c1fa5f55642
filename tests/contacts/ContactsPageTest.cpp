/*
 * Operates the phone book page and the contact form as a user would, with clicks, key presses and
 * pointer events, and checks the texts, dialogs, clipboard and server requests that follow. Two
 * kinds of time are involved: animations and long presses move with the test clock, through
 * settle() and advance(), while answers of the server need the real event loop and are awaited
 * with qWaitFor. Dialogs are found as the topmost route of the window, so a test that opens
 * several in turn has to clear them with closeRoutes() in between. Opening another page is not
 * carried out but recorded in `opened`.
 */
#include "KeyTyping.h"
#include "ContactsFixture.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/Sheets.h"
#include "common/text/AppText.h"
#include "contacts/ContactForm.h"
#include "contacts/ContactItem.h"
#include "contacts/ContactsPage.h"
#include "services/contacts/PhoneBookRepository.h"

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <QCoro/QCoroSignal>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {


class ContactsPageTest : public ContactsTest {
protected:
    void TearDown() override
    {
        // The page is a child of the window and would go with it, but it was built on the session,
        // which the base teardown destroys earlier.
        delete page;
        ContactsTest::TearDown();
    }
    ContactsPage *open(bool allowed = true)
    {
        // Lets a test open the page repeatedly; on the first call the pointer is null and the
        // delete does nothing.
        delete page;
        page = new ContactsPage(ContactsServices{hub(), *session, [this](const QString &t) { toasts << t; }}, allowed,
                                [this](QWidget *, const RouteArguments &arguments) { opened.push_back(arguments); },
                                &window);
        page->setGeometry(0, 0, window.width(), window.height());
        page->show();
        clock.advance(50);
        return page;
    }
    // Null when no route is open and also when the topmost one is something else, such as a
    // message sheet.
    AppDialog *dialog() const { return qobject_cast<AppDialog *>(topRoute()); }
    ContactForm *form() const
    {
        if (!dialog())
            return nullptr;
        // The form is either the dialog's body itself or sits deeper inside its card, so both
        // places are tried. Null means that no dialog with a form is on top, which tests use to
        // notice that it has closed.
        if (auto *body = qobject_cast<ContactForm *>(dialog()->body()))
            return body;
        return dialog()->card()->findChild<ContactForm *>();
    }
    ContactItem *item(int column, int row) const { return page->column(column)->items().value(row); }
    // The phone book saves through the store and the server of the test.
    ContactForm::Saver saver()
    {
        // The arguments are taken by value, because the coroutine is suspended while the server
        // works and references to the caller's objects could dangle by then. The repository lives
        // in the coroutine's frame and so lasts until the save ends.
        return [this](ContactFields fields, std::optional<QString> serverId) -> QCoro::Task<std::optional<Contact>> {
            PhoneBookRepository book(*session, hub());
            co_return co_await book.saveContact(std::move(fields), std::move(serverId));
        };
    }
    void settle()
    {
        // Without an open route there is nothing to wait for and the call passes silently, so
        // callers still have to check that the dialog they expect is there.
        if (ModalRoute *route = topRoute()) {
            ASSERT_TRUE(clock.advanceUntil([route] { return route->progress() >= 1; }, 3000));
        }
    }
    void closeRoutes()
    {
        // Deletes the routes directly, without their closing animation, so no clock time has to
        // pass before the next dialog is opened.
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
    }

    ContactsPage *page = nullptr;
    QStringList toasts;
    std::vector<RouteArguments> opened;
};

} // namespace

TEST(ContactMobileFilter, KeepsTheNumberRunsOnly)
{
    struct Case {
        const char *typed;
        const char *kept;
    };
    // Persian digits are dropped, not converted, unlike in the search. The signs "+", "-" and "."
    // stay, and what is left is joined: "+98 912-345" loses its space and becomes "+98912-345".
    const Case cases[] = {
        {"abc 0912", "0912"},
        {"۰۹۱۲", ""},
        {"09121234567", "09121234567"},
        {"+98 912-345", "+98912-345"},
        {"0912.5x", "0912.5"},
        {"tel:+989", "+989"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(filterMobileInput(u8(c.typed)), u8(c.kept));
    }
}

TEST_F(ContactsPageTest, TheFilesOfAContactByItsColumn)
{
    Contact contact;
    contact.id = 7;
    contact.fullName = u8("علی نگهبان");
    // Compared as text, so the order of the keys and filters counts too. Role 17 looks for the
    // contact's id 7 under guard_id, whereas role 1 below uses customer_id.
    EXPECT_EQ(contactFileListArgs(contact, 17).jsonText(),
              u8(R"({"filters":[{"key":"guard_id","value":{"value_1":"7"},"enabled":true},{"key":"trade_ref","value":{"value_1":"1","value_2":"16"},"enabled":true},{"key":"ignore_delete","value":{"value_1":"true"},"enabled":true}],"channel_page":false,"page_title":"فایل های علی نگهبان","remove_when_delete":false,"is_search":false,"is_filtered":true,"lottie_animation":"","can_set_archive_date":false})"));
    contact.fullName.reset();
    const FileListArgs seller = contactFileListArgs(contact, 1);
    EXPECT_EQ(seller.filters.front().key, u"customer_id"_s);
    // Without a name the title is just its fixed beginning, including the space at the end.
    EXPECT_EQ(seller.pageTitle, u8("فایل های "));
}

TEST_F(ContactsPageTest, RowGesturesByColumn)
{
    // Holding 1 and 17, this contact has a row in column 0 and another in column 4. The tests
    // below use them to show that the column, not the contact, decides what a tap does.
    addContact(R"({"_id": "c-1", "name_family": "رضا فروشنده", "mobile_1": "09121112233", "type": [1, 17]})");
    addContact(R"({"_id": "c-2", "name_family": "بی‌شماره", "address": "تهران", "type": [18]})");
    open();
    ContactItem *seller = item(0, 0);
    ContactItem *guard = item(4, 0);
    ContactItem *other = item(5, 0);
    ASSERT_TRUE(seller && guard && other);
    EXPECT_FALSE(seller->addressText()->isVisible());
    EXPECT_TRUE(other->addressText()->isVisible());

    // The copy button shows while the pointer is over the row.
    EXPECT_FALSE(seller->copyButton()->isVisible());
    // Enter and leave events are sent straight to the row, so the result does not depend on where
    // the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(seller, &enter);
    EXPECT_TRUE(seller->copyButton()->isVisible());
    QTest::mouseClick(seller->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"09121112233"_s);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(seller, &leave);
    EXPECT_FALSE(seller->copyButton()->isVisible());
    // Something else is put on the clipboard first; otherwise the empty text below would not prove
    // that the copy had written anything.
    QGuiApplication::clipboard()->setText(u"x"_s);
    other->copyMobile();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString()) << "no mobile copies the empty text";

    // A tap opens the files: as the guard in the guards' column, else as the customer.
    QTest::mouseClick(guard, Qt::LeftButton);
    QTest::mouseClick(seller, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].value(u"query"_s).toString(), contactFileListArgs(guard->contact(), 17).jsonText());
    EXPECT_EQ(opened[1].value(u"query"_s).toString(), contactFileListArgs(seller->contact(), 1).jsonText());
    EXPECT_FALSE(topRoute());

    // A right click: the actions in a role column, the delete question in the others'.
    QTest::mouseClick(seller, Qt::RightButton);
    settle();
    ASSERT_TRUE(dialog());
    QStringList actions;
    for (AppText *text : dialog()->card()->findChildren<AppText *>())
        if (!text->text().isEmpty())
            actions << text->text();
    EXPECT_EQ(actions, (QStringList{u8("ویرایش"), u8("حذف")}));
    // While this dialog is open it could be taken for the topmost route of the next click.
    closeRoutes();
    QTest::mouseClick(other, Qt::RightButton);
    settle();
    auto *sheet = qobject_cast<MessageSheetRoute *>(topRoute());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->sheet().message, ContactItem::kDeleteMessage.toString());
    EXPECT_EQ(sheet->sheet().title, u8("آیا مطمئن هستید؟"));
    EXPECT_TRUE(sheet->sheet().animationFile->endsWith(u"/lottie/anim_delete.json"_s));
    closeRoutes();

    // A long press does the same as a right click, and no tap follows it.
    QTest::mousePress(other, Qt::LeftButton);
    // The long press is timed by the test clock, so it passes without real waiting; the 20 ms on
    // top carry it clearly over the limit. A tap counted on release would open the edit form, and
    // the sheet would no longer be on top.
    clock.advance(ContactItem::kLongPressMs + 20);
    QTest::mouseRelease(other, Qt::LeftButton);
    settle();
    EXPECT_TRUE(qobject_cast<MessageSheetRoute *>(topRoute()));
    closeRoutes();
    // A tap in the others' column opens the form to edit, without the job field hidden.
    QTest::mouseClick(other, Qt::LeftButton);
    settle();
    ASSERT_TRUE(form());
    EXPECT_EQ(dialog()->options().title, u8("ویرایش مخاطب"));
    EXPECT_TRUE(form()->jobField());
    EXPECT_EQ(form()->addressField()->text(), u8("تهران"));
    // Still the two from the taps above: neither the long press nor the tap in the others' column
    // opened a file list.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ContactsPageTest, TheDeleteQuestionSendsTheRequestOnYes)
{
    addContact(R"({"_id": "c-2", "name_family": "متفرقه", "type": [18]})");
    seedServer();
    open();
    item(5, 0)->askDelete();
    settle();
    auto *sheet = qobject_cast<MessageSheetRoute *>(topRoute());
    ASSERT_TRUE(sheet);
    // Stands for pressing the confirming button of the sheet.
    sheet->sheet().firstAction();
    // The row goes after the server has answered, so once the column is empty the request log is
    // complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->column(5)->items().isEmpty(); }, kPatience));
    EXPECT_EQ(contactRequests(), QStringList{uR"(DELETE contact/c-2 {"type":18})"_s});
}

TEST_F(ContactsPageTest, SavingANewContactSendsTheOtherRoleAndNullPhones)
{
    seedServer();
    std::vector<Contact> saved;
    ContactForm::open(&window, {.contact = std::nullopt, .showJob = true,
                                .onSaved = [&](const Contact &c) { saved.push_back(c); }, .save = saver(),
                                .showMessage = [&](const QString &t) { toasts << t; }});
    settle();
    ASSERT_TRUE(form());
    EXPECT_EQ(dialog()->options().title, u8("افزودن مخاطب جدید"));
    EXPECT_EQ(dialog()->options().width, 550);
    // The first mobile is still empty, so the form stops with a message before anything is sent.
    form()->submit();
    EXPECT_EQ(toasts, QStringList{u8("وارد کردن تلفن همراه 1 ضروری است!")});
    EXPECT_TRUE(contactRequests().isEmpty());

    typeInto(form()->nameField()->editor(), u8("مهندس کاظمی"));
    // The filter works on what is typed: the letters, the space and the Persian digit at the end
    // vanish, leaving "0912".
    typeInto(form()->mobileField()->editor(), u8("abc 0912۱"));
    EXPECT_EQ(form()->mobileField()->text(), u"0912"_s);
    // Turns null by itself when the route is destroyed, which is how the test sees the dialog
    // close.
    QPointer<ModalRoute> route = topRoute();
    form()->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.empty(); }, kPatience));
    // The save above needed the event loop; the closing needs the test clock to move, hence a
    // second wait of another kind.
    ASSERT_TRUE(clock.advanceUntil([&] { return route.isNull(); }, 3000)) << "the dialog closes";
    EXPECT_EQ(saved.front().typeList, QStringList{u"18"_s});
    // Fixed-line numbers left empty are sent as null, but an empty second mobile, address or job
    // as "". The role goes out as the number 18, while the saved contact holds it as the text
    // "18".
    EXPECT_EQ(contactRequests(),
              QStringList{u8(R"(POST contact {"name_family":"مهندس کاظمی","mobile_1":"0912","mobile_2":"","phone_1":null,"phone_2":null,"address":"","job":"","type":18})")});
}

TEST_F(ContactsPageTest, EditingASellerKeepsItsHiddenValues)
{
    const Contact seller = addContact(
        R"({"_id": "c-1", "name_family": "فروشنده", "mobile_1": "0912", "phone_1": "021", "phone_2": "022", "job": "معلم", "type": [1]})");
    seedServer();
    open();
    page->openEditForm(seller, 0, 1);
    settle();
    ASSERT_TRUE(form());
    // A seller's form has no field for the job, so the form must carry the stored value along. The
    // request below shows it: "معلم" and both phone numbers are sent unchanged, and no role is
    // sent at all.
    EXPECT_FALSE(form()->jobField());
    form()->nameField()->setText(u8("فروشنده تازه"));
    form()->submit();
    // value(0) gives null when the column has no row, so the check before the name matters while
    // the list is being renewed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->column(0)->items().value(0)
                                             && page->column(0)->items()[0]->nameText()->text() == u8("فروشنده تازه"); },
                                kPatience));
    EXPECT_EQ(contactRequests(),
              QStringList{u8(R"(PUT contact/c-1 {"name_family":"فروشنده تازه","mobile_1":"0912","mobile_2":"","phone_1":"021","phone_2":"022","address":"","job":"معلم"})")});
}

TEST_F(ContactsPageTest, WhileSavingTheButtonWaitsAndASecondPressDoesNothing)
{
    // Not started yet, so the save below stays suspended on it for as long as the test wants.
    QTimer gate;
    gate.setSingleShot(true);
    int calls = 0;
    // Stays empty, which is how a saver reports that the save has failed.
    std::optional<Contact> answer;
    ContactForm::open(&window, {.showJob = true,
                                .save = [&](ContactFields, std::optional<QString>) -> QCoro::Task<std::optional<Contact>> {
                                    // Counted before the coroutine is suspended, so a second save
                                    // that got through would show up at once.
                                    ++calls;
                                    co_await qCoro(&gate, &QTimer::timeout);
                                    co_return answer;
                                }});
    settle();
    ASSERT_TRUE(form());
    form()->mobileField()->setText(u"0912"_s);
    form()->submit();
    EXPECT_TRUE(form()->isSaving());
    EXPECT_EQ(form()->saveButton()->labelText()->text(), u8("لطفا منتظر بمانید ..."));
    // Tries both ways, the button and a direct submit(); neither may start another save while the
    // first is running.
    QTest::mouseClick(form()->saveButton(), Qt::LeftButton);
    form()->submit();
    EXPECT_EQ(calls, 1);
    gate.start(0); // the save fails: the form stays open with what was typed
    // form() is asked again on each turn, as it would be null if the dialog had closed, and the
    // wait would then fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form() && !form()->isSaving(); }, kPatience));
    EXPECT_FALSE(form()->isSaving());
    EXPECT_EQ(form()->saveButton()->labelText()->text(), u8("ثبت"));
    EXPECT_EQ(form()->mobileField()->text(), u"0912"_s);
}

TEST_F(ContactsPageTest, ThePageRefusesWhoMayNotOpenThePhoneBook)
{
    // With a contact in the store, the refusal cannot be mistaken for an empty phone book.
    addContact(R"({"_id": "c-1", "name_family": "الف", "type": [1]})");
    open(false);
    EXPECT_FALSE(page->bloc());
    QStringList texts;
    for (AppText *text : page->findChildren<AppText *>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(u8("دسترسی شما به این بخش توسط مدیریت محدود شده است.")));
    saveScreen(page, u"contacts_refused"_s);
}

TEST_F(ContactsPageTest, ScrollingAColumnNearItsEndLoadsMore)
{
    // The names run from "seller 101" to "seller 160", all with three digits, so "seller 160" is
    // the last by name. Of the 60, the first page shows 50 and the second the remaining 10.
    for (int i = 1; i <= 60; ++i)
        addContact("{\"_id\": \"c-" + std::to_string(i) + "\", \"name_family\": \"seller " + std::to_string(100 + i)
                   + "\", \"mobile_1\": \"0912\", \"type\": [1]}");
    open();
    ASSERT_EQ(page->column(0)->items().size(), 50);
    QScrollBar *bar = page->column(0)->scrollArea()->verticalScrollBar();
    clock.advance(50);
    // If the rows did not overflow the view, setting the bar to its maximum would change nothing
    // and no page would be asked for.
    ASSERT_GT(bar->maximum(), 0);
    // At the maximum nothing is left below the view, well under the distance at which a column
    // reads its next page.
    bar->setValue(bar->maximum());
    EXPECT_EQ(page->column(0)->items().size(), 60);
    EXPECT_EQ(page->column(0)->items().back()->nameText()->text(), u"seller 160"_s);
}

TEST_F(ContactsPageTest, Screens)
{
    const char *people[] = {"محمد احمدی", "زهرا رضایی", "علی کریمی", "مریم موسوی", "حسین جعفری", "سارا صادقی", "امیر نوری"};
    const char *roles[] = {"[1]", "[2]", "[6]", "[5]", "[17]", "[18]", "[1, 5]"};
    for (int i = 0; i < 21; ++i) {
        // Steps of 3 through the 7 role lists visit them in the order 0, 3, 6, 2, 5, 1, 4 and then
        // start again, so 21 contacts use each list three times. Column 0 therefore has rows from
        // "[1]" and "[1, 5]", and item(0, 0) exists.
        addContact("{\"_id\": \"c-" + std::to_string(i) + "\", \"name_family\": \"" + people[i % 7] + " " + std::to_string(i + 1)
                   + "\", \"mobile_1\": \"0912" + std::to_string(1000000 + i * 7919) + "\", \"address\": \"تهران، خیابان ولیعصر، کوچه "
                   + std::to_string(i + 2) + "، پلاک ۱۲، واحد ۳\", \"type\": " + roles[(i * 3) % 7] + "}");
    }
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        // The page is built anew for each appearance, after it has been switched.
        open();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(item(0, 0), &enter);
        clock.advance(50);
        saveScreen(&window, u"contacts_list"_s);
        page->openNewContactForm();
        settle();
        saveScreen(&window, u"contacts_form_new"_s);
        closeRoutes();
        page->openEditForm(item(0, 0)->contact(), 0, 1);
        settle();
        saveScreen(&window, u"contacts_form_edit"_s);
        closeRoutes();
    }
}
