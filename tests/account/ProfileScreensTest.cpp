/*
 * Drives the profile page and the national-code dialog as widgets, by key presses and clicks, then
 * checks what the widgets show, what the store holds and which requests the test server received.
 * Tests of the first fixture prepare the store and sign in before they open the page, because the
 * form is built for the account it finds. Delays are stepped through with the test clock, while
 * replies and picture loads are waited for with until. The second fixture needs no page: it opens
 * the dialog on a bare host widget and counts how often the caller's callback runs.
 */
#include "ProfileFixture.h"

#include "account/profile/NationalCodeVerifyDialog.h"
#include "account/profile/ProfileAvatarPicker.h"
#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/controls/MapPreviewBox.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/dialogs/Sheets.h"
#include "common/media/AppImage.h"
#include "common/routing/PendingRouteResult.h"
#include "common/text/AppText.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

namespace json = boost::json;

namespace dv {
namespace {

using test::ProfileTest;

// The helpers reach the widgets through the page member, so the page has to be open before form()
// or type() is called, and a test that drops it with page.reset() has to open it again first.
class ProfileScreensTest : public ProfileTest {
protected:
    void TearDown() override
    {
        // The chooser is set through a static function and outlives a single test. One of the
        // tests installs a lambda that holds a reference to its own local counter, so it is
        // cleared here before another test can run it.
        ProfileAvatarPicker::setFileChooser({});
        ProfileTest::TearDown();
    }
    ProfileForm &form() { return *page->form(); }
    // Sends key events instead of setting the text, so the field reacts as it does to a user.
    // Selecting the old content first makes the first key replace it; without that, "Ali" would be
    // added to the stored name.
    void type(const QString &key, const QString &text)
    {
        QLineEdit *line = form().row(key)->field()->lineEdit();
        line->setFocus();
        line->selectAll();
        // keyClicks with an empty text would send no key and leave the old content, so clearing a
        // field takes a Backspace on the selection.
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Backspace);
        else
            QTest::keyClicks(line, text);
    }
    // Opens the page and lets the map's start delay and the pictures settle.
    void openAndSettle(int width = 1000)
    {
        openPage(width);
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on,
        // with a page that has not settled.
        ASSERT_EQ(page->bloc().state().status, ProfileStatus::normal);
        clock.advance(ProfileBloc::kMapMoveDelayMs);
        // An account without a picture has no picture widget and counts as settled. Otherwise the
        // wait ends on any status but loading, so a picture that fails to load ends it too.
        until([&] {
            auto *picture = form().avatar()->storedPicture();
            return !picture || picture->status() != AppImage::Status::loading;
        });
        QCoreApplication::processEvents();
    }
};

// The holder's form has every row; an agent's only the picture, the name, the disabled
// mobile, the four phone rows, the e-mail and "ثبت".
TEST_F(ProfileScreensTest, TheRowsFollowTheRole)
{
    struct Case {
        const char *name;
        bool holder;
        std::vector<const char *> keys;
    };
    const Case cases[] = {
        {"holder", true, {"name_family", "business_name", "union_code", "mobile", "mobile_1", "mobile_2", "phone_1",
                          "phone_2", "email", "site", "telegram", "instagram", "address", "details"}},
        {"agent", false, {"name_family", "mobile", "mobile_1", "mobile_2", "phone_1", "phone_2", "email"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetStore();
        if (c.holder)
            signInManager();
        else
            signInAgent();
        openAndSettle();
        EXPECT_EQ(form().rowKeys(), test::texts(c.keys));
        // City, map preview and map button exist for the holder alone; for the agent the pointers
        // have to be null, not just the widgets hidden.
        EXPECT_EQ(form().cityBox() != nullptr, c.holder);
        EXPECT_EQ(form().mapPreview() != nullptr, c.holder);
        EXPECT_EQ(form().mapButton() != nullptr, c.holder);
        ASSERT_TRUE(form().saveButton());
        EXPECT_FALSE(form().row(QStringLiteral("mobile"))->field()->isEnabled());
        EXPECT_EQ(form().row(QStringLiteral("mobile"))->field()->text(), QString::fromUtf8(c.holder ? "09120000001" : "09120000002"));
        // The agent's form has no city box, so the title is asked for on the holder's form only.
        if (c.holder) {
            EXPECT_EQ(form().cityTitle(), QStringLiteral("تهران"));
        }
        page.reset();
    }
}

TEST_F(ProfileScreensTest, TheRowsTakeTheMiddleSevenHundredOfAWideScreen)
{
    struct Case {
        int width;
        int margin;
    };
    // Above 700 px the margin is half of what is left over, in whole pixels: (1100 - 700) / 2 =
    // 200, and 701 leaves 1, which halves to 0. From 700 downwards it is a fixed 20, so the margin
    // jumps from 0 to 20 at that edge.
    for (const Case c : {Case{1100, 200}, Case{900, 100}, Case{701, 0}, Case{700, 20}, Case{500, 20}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ProfileForm::sideMargin(c.width), c.margin);
    }
    signInManager();
    openAndSettle(1100);
    form().resize(1100, 1200);
    QCoreApplication::processEvents();
    // The rows share the width the scroll bar leaves.
    QWidget *name = form().row(QStringLiteral("name_family"));
    // The viewport is measured because a scroll bar may take part of the 1100 px. A viewport of
    // 1086, for example, would put the rows at (1086 - 700) / 2 = 193 and not at 200.
    const int shown = form().scrollArea()->viewport()->width();
    EXPECT_EQ(name->width(), 700);
    // The position is taken relative to the scrolled content, so it does not depend on how far the
    // area is scrolled.
    EXPECT_EQ(name->mapTo(form().scrollArea()->widget(), QPoint(0, 0)).x(), ProfileForm::sideMargin(shown));
    EXPECT_EQ(ProfileForm::sideMargin(shown), (shown - 700) / 2);
}

// Typing edits the account in memory at once; nothing is stored before the save.
TEST_F(ProfileScreensTest, TypingEditsTheAccountInMemory)
{
    signInManager();
    openAndSettle();
    type(QStringLiteral("name_family"), QStringLiteral("Ali"));
    type(QStringLiteral("telegram"), QStringLiteral("aftab"));
    type(QStringLiteral("details"), QStringLiteral("desc"));
    const auto &user = page->bloc().state().user;
    EXPECT_EQ(user->fullName, QStringLiteral("Ali"));
    // The telegram name sits on the info record behind the user, while the name and the
    // description sit on the user itself; the three rows together cover both places.
    EXPECT_EQ(user->info.target()->telegram, QStringLiteral("aftab"));
    EXPECT_EQ(user->description, QStringLiteral("desc"));
    // stored() reads the account from the store, apart from the page's own copy. The old name here
    // shows that the typing above went no further than the state.
    EXPECT_EQ(stored().fullName, QStringLiteral("مهدی رحیمی"));
}

// Typing another address asks for a confirmation; typing the captured one back shows
// its stored status again.
TEST_F(ProfileScreensTest, TypingBackToTheCapturedAddressRestoresItsStatus)
{
    signInManager();
    openAndSettle();
    EXPECT_EQ(form().initialEmail(), QStringLiteral("aftab@example.com"));
    EXPECT_EQ(form().emailDecoration(), EmailDecoration::verified);
    type(QStringLiteral("email"), QStringLiteral("other@example.com"));
    // Status 0 goes with the confirm look and 2 with the verified look. The status drops as soon
    // as the text differs from the captured address, with no request needed.
    EXPECT_EQ(page->bloc().state().user->email_verified, 0);
    EXPECT_EQ(form().emailDecoration(), EmailDecoration::confirm);
    save(page.get(), QStringLiteral("profile_email_confirm"));
    // Without its ending the text does not count as an address: the row then offers nothing to
    // press, so an unfinished address cannot be sent for confirmation.
    type(QStringLiteral("email"), QStringLiteral("other@example"));
    EXPECT_EQ(form().emailDecoration(), EmailDecoration::none);
    EXPECT_FALSE(form().emailAction());
    type(QStringLiteral("email"), QStringLiteral("aftab@example.com"));
    // The text is compared with the address captured earlier, which the edits in between did not
    // change. That is why the status can go from 0 back to 2 without asking the server.
    EXPECT_EQ(page->bloc().state().user->email_verified, 2);
    EXPECT_EQ(form().emailDecoration(), EmailDecoration::verified);
}

// "تأیید" sends the confirmation and says so at once; the row shows pending once the
// server's account is back.
TEST_F(ProfileScreensTest, ConfirmingTheAddressShowsItPending)
{
    signInManager();
    openAndSettle();
    type(QStringLiteral("email"), QStringLiteral("other@example.com"));
    ASSERT_TRUE(form().emailAction());
    form().emailAction()->click();
    // Checked right after the click with no wait, so the toast has to appear before the reply is
    // handled. The pending look is waited for instead, as it depends on that reply.
    EXPECT_EQ(toasts, QStringList{ProfileForm::kEmailSentText.toString()});
    ASSERT_TRUE(until([&] { return form().emailDecoration() == EmailDecoration::pending; }));
    EXPECT_EQ(requestsTo("PUT", "account/verify_email").size(), 1u);
    // The sent address has become the captured one, so later typing is compared with it and no
    // longer with the address from before.
    EXPECT_EQ(form().initialEmail(), QStringLiteral("other@example.com"));
    save(page.get(), QStringLiteral("profile_email_pending"));
}

// An address typed but never sent for confirmation: saving puts the captured address
// back; without a captured one the typed address stays, not confirmed.
TEST_F(ProfileScreensTest, SavingDropsAnAddressThatWasNeverConfirmed)
{
    struct Case {
        const char *name;
        bool holder;
        const char *storedEmail;
        std::optional<qint64> status;
    };
    const Case cases[] = {
        {"captured before", true, "aftab@example.com", 2},
        {"none captured", false, "typed@example.com", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetStore();
        if (c.holder)
            signInManager();
        else
            signInAgent();
        openAndSettle();
        type(QStringLiteral("email"), QStringLiteral("typed@example.com"));
        form().saveButton()->click();
        ASSERT_TRUE(until([&] { return !requestsTo("PUT", "account").empty(); }));
        // The request can arrive before the store is written. The agent starts without an address,
        // so this waits until there is one to compare.
        ASSERT_TRUE(until([&] { return stored().info.target() && stored().info.target()->email; }));
        EXPECT_EQ(stored().info.target()->email, QString::fromUtf8(c.storedEmail));
        EXPECT_EQ(stored().email_verified, c.status);
        EXPECT_EQ(form().row(QStringLiteral("email"))->field()->text(), QString::fromUtf8(c.storedEmail));
        page.reset();
        // The holder's PUT has to go from the list, or the agent's wait for a PUT could end on it
        // before the agent's own save was sent.
        ASSERT_TRUE(server.clearRequests());
    }
}

// Leaving needs a name and a city, for agents too; a system back is never let through.
TEST_F(ProfileScreensTest, LeavingChecksTheNameAndTheCity)
{
    // With false the manager has a name but no city, so the first attempt to leave complains about
    // the city.
    signInManager(false);
    openAndSettle();
    EXPECT_FALSE(QCoro::waitFor(page->willPop()));
    EXPECT_EQ(toasts, QStringList{ProfileBloc::kCityMissingText.toString()});
    toasts.clear();
    type(QStringLiteral("name_family"), QString());
    // Now the name and the city are both missing, yet one toast appears: the name is checked first
    // and the city is not mentioned until the name is there.
    page->backTapped();
    EXPECT_EQ(toasts, QStringList{ProfileBloc::kNameMissingText.toString()});
    toasts.clear();
    type(QStringLiteral("name_family"), QStringLiteral("Ali"));
    page->bloc().add(ProfileCitySelected{cities[1]});
    EXPECT_EQ(form().cityTitle(), QStringLiteral("شیراز"));
    EXPECT_FALSE(QCoro::waitFor(page->willPop()));
    // willPop answers false here as it did for the refused attempt, so the empty toast list is
    // what tells an accepted leave from a refused one.
    EXPECT_TRUE(toasts.isEmpty());
}

// The status button's look for each status, and the upload's dark layer: 500000 of
// 1000000 bytes fill the lower 60 px.
TEST_F(ProfileScreensTest, ThePictureShowsItsStatusAndProgress)
{
    struct Case {
        ProfileStatus status;
        const char *icon;
        QColor background;
        bool overlay;
    };
    // Closing shares the sand timer and the grey with uploading; the dark layer is what tells the
    // two apart, and it belongs to uploading alone.
    const Case cases[] = {
        {ProfileStatus::normal, "camera", QColor(0x0D, 0x47, 0xA1), false},
        {ProfileStatus::imageUploading, "timerSand", QColor(0x75, 0x75, 0x75), true},
        {ProfileStatus::imageUploaded, "check", QColor(0x17, 0xA8, 0x1A), false},
        {ProfileStatus::close, "timerSand", QColor(0x75, 0x75, 0x75), false},
    };
    signInManager();
    openAndSettle();
    ProfileAvatarPicker *picker = form().avatar();
    EXPECT_EQ(picker->size(), QSize(120, 120));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.icon);
        // A copy of the state is changed and handed straight to render, so each look is checked
        // without a real upload and the page's own state stays as it was.
        ProfileState state = page->bloc().state();
        state.status = c.status;
        state.total = 1000000;
        state.sent = 500000;
        picker->render(state);
        EXPECT_EQ(picker->statusButton()->options().icon, AppIcon::mdi(QString::fromUtf8(c.icon)));
        EXPECT_EQ(picker->statusButton()->options().background.resolve(), c.background);
        EXPECT_EQ(picker->overlay()->isVisible(), c.overlay);
        if (c.overlay) {
            // 500000 / 1000000 of the 120 px picture is 60. The target is there as soon as render
            // returns, while the layer's own height is read after 100 ms on the test clock, once
            // it has caught up.
            EXPECT_DOUBLE_EQ(picker->overlay()->targetHeight(), 60);
            clock.advance(100);
            EXPECT_DOUBLE_EQ(picker->overlay()->layerHeight(), 60);
        }
    }
}

// Without a picture the button goes straight to the file dialog; with one it offers the
// two actions, and "حذف تصویر" removes the picture.
TEST_F(ProfileScreensTest, TheButtonOffersTheActionsOnlyForAStoredPicture)
{
    int asked = 0;
    ProfileAvatarPicker::setFileChooser([&](QWidget *) -> QCoro::Task<QStringList> {
        ++asked;
        co_return QStringList{};
    });
    signInAgent();
    openAndSettle();
    form().avatar()->statusButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ModalRoute::openRoutes(host.get()).size(), 0);
    page.reset();

    resetStore();
    signInManager();
    openAndSettle();
    form().avatar()->statusButton()->click();
    // The counter still holds the 1 from the agent's click, so an unchanged value means that the
    // manager's click did not reach the file chooser.
    EXPECT_EQ(asked, 1);
    const auto routes = ModalRoute::openRoutes(host.get());
    ASSERT_EQ(routes.size(), 1);
    auto *sheet = routes.first()->findChild<OptionListSheet *>();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rows().size(), 2);
    EXPECT_EQ(sheet->height(), 110);
    EXPECT_EQ(sheet->rows()[1]->item().title, ProfileAvatarPicker::kRemoveTitle.toString());
    sheet->rows()[1]->click();
    // The chosen row acts after a delay. One millisecond short of it no request may have gone out;
    // the next millisecond completes the delay and starts the removal.
    clock.advance(OptionListSheet::kSelectDelayMs - 1);
    EXPECT_TRUE(requestsTo("DELETE", "account/profile").empty());
    clock.advance(1);
    // A removal ends in the same imageUploaded status as an upload, so the status alone does not
    // say which happened; the DELETE request and the empty stored image do.
    ASSERT_TRUE(until([&] { return page->bloc().state().status == ProfileStatus::imageUploaded; }));
    EXPECT_EQ(requestsTo("DELETE", "account/profile").size(), 1u);
    EXPECT_FALSE(stored().image);
}

// What the application logged, while the test runs.
QStringList g_logged;
// qInstallMessageHandler takes a plain function pointer, which cannot capture anything, so the
// lines go to a list at namespace level.
void keepLogLine(QtMsgType, const QMessageLogContext &, const QString &message) { g_logged.append(message); }

// The platform's file dialog answers with the chosen file, and the picture goes on to
// the image editor (here without a navigator, so it closes at once); the slot is left
// empty for the next page.
TEST_F(ProfileScreensTest, TheFileDialogsChoiceLeadsOnToTheImageEditor)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    QImage(20, 20, QImage::Format_RGB32).save(path);
    signInAgent();
    openAndSettle();
    // A result left by an earlier test would make the final check fail for the wrong reason, so
    // the slot is emptied before the click.
    pendingRouteResult().reset();
    g_logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(&keepLogLine);
    // No chooser is set in this test, so the click takes the path that opens a real QFileDialog.
    form().avatar()->statusButton()->click();
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(until([&] { return (dialog = host->window()->findChild<QFileDialog *>()) != nullptr; }));
    EXPECT_EQ(dialog->windowTitle(), ProfileAvatarPicker::kChooseTitle.toString());
    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept(); // public on the dialog, protected on the file dialog
    // Without a navigator no editor appears on screen; the route's name in the log is the evidence
    // that the choice led there.
    EXPECT_TRUE(until([&] { return g_logged.join(u'\n').contains(QStringLiteral("image_cropper")); }));
    qInstallMessageHandler(before);
    EXPECT_FALSE(pendingRouteResult().has_value()) << "no callback left for the next page";
    EXPECT_TRUE(until([&] { return host->window()->findChild<QFileDialog *>() == nullptr; })) << "the dialog goes";
}

// An avatar without an address shows the default profile picture of the media host;
// when that cannot be read either, the icon.
TEST_F(ProfileScreensTest, AnAvatarWithoutAPictureShowsTheDefaultThenTheIcon)
{
    struct Case {
        const char *name;
        QString defaultPicture;
        bool icon;
    };
    const Case cases[] = {
        {"served", server.baseUrl() + u"media/profile.webp", false},
        {"missing", server.baseUrl() + u"media/gone/profile.webp", true},
    };
    // Answers 404 for exactly the file that the second case names as its default picture; the
    // first case's file is not touched by this.
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"media": {"files": {"gone/profile.webp": {"status": 404}}}}})")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The address is a static setting, so it is set before the avatar is created and emptied
        // again at the end for the tests that follow.
        AppImage::setDefaultProfilePictureUrl(QUrl(c.defaultPicture));
        std::unique_ptr<AppImage> avatar(AppImage::avatar(QString(), 120, 120));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Each poll moves the test clock by one frame, so timed steps go on while qWaitFor
                // lets the event loop handle the replies. The wait gives up after 20 seconds.
                clock.advance(test::TestClock::kFrameMs);
                return avatar->status() == AppImage::Status::placeholder;
            },
            20000));
        // Both cases end in the placeholder status. What differs is the content: the served
        // default has an image and no icon, the missing one the icon and a null image.
        EXPECT_EQ(avatar->showsPlaceholderIcon(), c.icon);
        EXPECT_EQ(avatar->shownImage().isNull(), c.icon);
    }
    AppImage::setDefaultProfilePictureUrl(QUrl());
}

// The form of the holder and of an agent, light and dark; with DRAVONEL_SCREENS=<folder>
// each picture is saved.
TEST_F(ProfileScreensTest, FormsLightAndDark)
{
    AppImage::setDefaultProfilePictureUrl(QUrl(server.baseUrl() + u"media/profile.webp"));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        test::useAppearance(dark);
        for (const bool holder : {true, false}) {
            resetStore();
            if (holder)
                signInManager();
            else
                signInAgent();
            openAndSettle(1000);
            // Stricter than the wait inside openAndSettle: the picture must have pixels to show,
            // since a load that merely ended could leave an empty circle in the saved image.
            until([&] {
                clock.advance(test::TestClock::kFrameMs);
                auto *picture = form().avatar()->storedPicture();
                return picture && picture->status() != AppImage::Status::loading &&
                       !picture->shownImage().isNull();
            });
            form().scrollArea()->widget()->adjustSize();
            // The whole form in one picture: the page as tall as its content.
            const int tall = form().scrollArea()->widget()->sizeHint().height() + 120;
            // Host and page get the same size, so the host does not cut off the lower part of the
            // page.
            host->resize(1000, tall);
            page->resize(1000, tall);
            QCoreApplication::processEvents();
            save(page.get(), holder ? QStringLiteral("profile_holder") : QStringLiteral("profile_agent"));
            page.reset();
        }
    }
    AppImage::setDefaultProfilePictureUrl(QUrl());
}

// The dialog is held by a QPointer, which turns null when the dialog is destroyed; the tests use
// this to see that it has really closed. Each call of open() starts with a new host and a callback
// count of 0.
class NationalCodeDialogTest : public ProfileTest {
protected:
    void open()
    {
        host = std::make_unique<QWidget>();
        // The dialog is given just the host and a callback, so the session has to be provided on
        // the host before the dialog opens.
        DependencyScope::provide(host.get(), session.get());
        host->resize(900, 700);
        host->show();
        verified = 0;
        showNationalCodeVerify(host.get(), [this] { ++verified; });
        const auto routes = ModalRoute::openRoutes(host.get());
        ASSERT_EQ(routes.size(), 1);
        dialog = routes.first()->findChild<NationalCodeVerifyDialog *>();
        ASSERT_TRUE(dialog);
        // Sends the dialog's messages to the toasts list, where a test can compare their text.
        dialog->setToast([this](const QString &text, bool) { toasts << text; });
        clock.advance(300);
    }
    // The typed keys are added to what the field holds, so a test calls this once for each opened
    // dialog, whose field starts empty.
    void check(const QString &code)
    {
        dialog->codeField()->lineEdit()->setFocus();
        QTest::keyClicks(dialog->codeField()->lineEdit(), code);
        dialog->button()->click();
    }
    QString label() const { return dialog->button()->labelText()->text(); }

    QPointer<NationalCodeVerifyDialog> dialog;
    int verified = 0;
};

// A match marks the account, slides to the success page after 200 ms over 350 ms, and
// "خُب!" closes the dialog and goes on to the channel.
TEST_F(NationalCodeDialogTest, AMatchShowsTheSuccessPage)
{
    signInManager();
    // Both passes use one account and one server, so the dark pass depends on the clean-up at the
    // end of the light one.
    for (const bool dark : {false, true}) {
        test::useAppearance(dark);
        open();
        save(dialog->window(), QStringLiteral("national_code_form"));
        EXPECT_EQ(dialog->mobileHeading()->text(), QStringLiteral("09120000001"));
        EXPECT_EQ(label(), NationalCodeVerifyDialog::kCheckLabel.toString());
        check(QString::fromUtf8(kManagerCode));
        EXPECT_EQ(label(), NationalCodeVerifyDialog::kWaitLabel.toString());
        EXPECT_TRUE(dialog->isLoading());
        // Presses while the check runs are ignored.
        dialog->button()->click();
        ASSERT_TRUE(until([&] { return stored().identityVerified.value_or(false); }));
        QCoreApplication::processEvents();
        // The requests are not cleared between the passes, so the total is 1 after the light pass
        // and 2 after the dark one. It also shows that the second press sent nothing.
        EXPECT_EQ(requestsTo("PUT", "jibit/set_national_code").size(), size_t(dark ? 2 : 1));
        // 200 + 350 / 2 = 375 ms is the middle of the slide, where page() still answers 0: it
        // changes when the slide has ended, not when it begins. The next 350 ms pass the end at
        // 550.
        clock.advance(NationalCodeVerifyDialog::kSlideDelayMs + NationalCodeVerifyDialog::kSlideMs / 2);
        EXPECT_EQ(dialog->page(), 0);
        clock.advance(NationalCodeVerifyDialog::kSlideMs);
        EXPECT_EQ(dialog->page(), 1);
        EXPECT_EQ(label(), NationalCodeVerifyDialog::kDoneLabel.toString());
        save(dialog->window(), QStringLiteral("national_code_success"));
        // A match alone does not call back; the caller goes on when the button on the success page
        // is pressed.
        EXPECT_EQ(verified, 0);
        dialog->button()->click();
        EXPECT_EQ(verified, 1);
        clock.advance(400);
        EXPECT_FALSE(dialog);
        // Verified now: the entry goes straight through.
        showNationalCodeVerify(host.get(), [this] { ++verified; });
        EXPECT_EQ(verified, 2);
        EXPECT_TRUE(ModalRoute::openRoutes(host.get()).isEmpty());
        host.reset();
        // Takes the verified flag back in the store. Otherwise the next open() would go straight
        // through to the callback and find no dialog.
        User again = stored();
        again.identityVerified = false;
        users().save(again);
    }
}

// A code that does not match, or a reply that does not read, leaves the form ready for
// another try.
TEST_F(NationalCodeDialogTest, AFailedCheckKeepsTheForm)
{
    struct Case {
        const char *name;
        const char *failure;
        QString toast;
    };
    const Case cases[] = {
        {"no match", nullptr, NationalCodeVerifyDialog::kMismatchText.toString()},
        {"no data", R"({"path": "jibit/set_national_code", "status": 200, "body": {"statusCode": 200}})",
         NationalCodeVerifyDialog::kErrorText.toString()},
    };
    signInManager();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        // Without a prepared failure the server checks the code itself and finds no match. The
        // other case gets a reply with status 200 but no data, which has to end in the error text
        // and not in a success.
        if (c.failure) {
            ASSERT_TRUE(server.fail(json::parse(c.failure)));
        }
        open();
        check(QStringLiteral("1234"));
        ASSERT_TRUE(until([&] { return !dialog->isLoading(); }));
        EXPECT_EQ(toasts, QStringList{c.toast});
        EXPECT_EQ(label(), NationalCodeVerifyDialog::kCheckLabel.toString());
        EXPECT_EQ(dialog->codeField()->text(), QStringLiteral("1234"));
        // 1000 ms is well past the 200 + 350 ms of a slide, so one started by mistake would have
        // reached the success page by now.
        clock.advance(1000);
        EXPECT_EQ(dialog->page(), 0);
        EXPECT_FALSE(stored().identityVerified.value_or(false));
        host.reset();
    }
}

} // namespace
} // namespace dv
