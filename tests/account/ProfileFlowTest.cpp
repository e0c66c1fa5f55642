/*
 * Follows the profile bloc from an edit to what reaches the server and what the store keeps, for
 * saving, the map, the picture, the e-mail confirmation and the national code. A typical test
 * signs a user in, makes the bloc, adds an event and waits on the state, a toast or the server's
 * log, then compares the request body, the form's user and stored(). The form's user and the
 * stored one are separate, and the tests check which of them a reply or a failure may change. The
 * e-mail pattern and the end of the e-mail row are checked without a session.
 */
#include "ProfileFixture.h"

#include "account/profile/ProfileEmail.h"
#include "common/controls/MapPreviewBox.h"
#include "repositories/AccountRepository.h"
#include "server/JsonFields.h"

#include <QtCore/QBuffer>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>

namespace json = boost::json;

namespace dv {
namespace {

using test::ProfileTest;

// Gives the keys in the order they stand in the object. boost::json keeps them as they were
// parsed, so comparing the list finds a missing, an extra or a misplaced key.
QStringList keysOf(const json::object &object)
{
    QStringList keys;
    for (const auto &entry : object)
        keys << QString::fromUtf8(entry.key().data(), int(entry.key().size()));
    return keys;
}

// The profile goes to the server as version 2 of PUT "account", keys in order, unset
// values as null, without the e-mail, WhatsApp or mobile number; the user is stored.
TEST_F(ProfileTest, TheProfileGoesAsVersionTwoWithItsKeysInOrderAndNulls)
{
    struct Case {
        const char *name;
        bool holder;
    };
    for (const Case c : {Case{"holder", true}, Case{"agent", false}}) {
        SCOPED_TRACE(c.name);
        resetStore();
        ASSERT_TRUE(server.clearRequests());
        if (c.holder)
            signInManager();
        else
            signInAgent();
        makeBloc();
        ASSERT_EQ(state().status, ProfileStatus::normal);
        // Edits the bloc's user in place, without an event; the save takes the values it finds
        // there.
        state().user->fullName = QStringLiteral("نام تازه");
        if (c.holder)
            bloc->add(ProfileLocationPicked{35.75, 51.41});
        bloc->add(ProfileSaveRequested{});
        ASSERT_TRUE(until([&] { return state().status == ProfileStatus::close; }));

        const auto sent = requestsTo("PUT", "account");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].at("version").as_int64(), 2);
        const auto &body = sent[0].at("body").as_object();
        EXPECT_EQ(keysOf(body), (test::texts({"name_family", "city_id", "business_name", "union_code", "map", "info", "desc"})));
        EXPECT_EQ(keysOf(body.at("info").as_object()),
                  (test::texts({"site", "address", "phone_1", "phone_2", "mobile_1", "mobile_2", "telegram", "instagram"})));
        EXPECT_EQ(body.at("name_family"), "نام تازه");
        EXPECT_TRUE(body.at("desc").is_null());
        if (c.holder) {
            EXPECT_EQ(body.at("city_id"), "c-thr");
            EXPECT_EQ(body.at("map"), json::parse(R"({"lat": 35.75, "lng": 51.41})"));
            EXPECT_EQ(body.at("info").at("phone_1"), "02188776655");
            EXPECT_TRUE(body.at("info").at("site").is_null());
        } else {
            // No city, no location, no details: nulls, not missing keys.
            EXPECT_TRUE(body.at("city_id").is_null());
            EXPECT_EQ(body.at("map"), json::parse(R"({"lat": null, "lng": null})"));
            for (const auto &entry : body.at("info").as_object())
                EXPECT_TRUE(entry.value().is_null()) << entry.key();
        }
        // Searched in the whole text, so nested keys count too. The closing quote in mobile" finds
        // a key that ends there and passes over mobile_1 and mobile_2, which do belong in the
        // body.
        const QString text = QString::fromStdString(json::serialize(body));
        for (const char *absent : {"email", "whatsapp", "mobile\""})
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
        EXPECT_EQ(stored().fullName, QStringLiteral("نام تازه"));
        if (c.holder) {
            EXPECT_EQ(stored().location.target()->lat, 35.75);
        }
        // The bloc goes before the next round empties the store it works on.
        bloc.reset();
    }
}

// The holder cannot save without a city, an agent can; a name typed and cleared again
// counts as no name. Refused saves send nothing.
TEST_F(ProfileTest, SavingNeedsANameAndTheHolderACity)
{
    struct Case {
        const char *name;
        bool holder;
        bool withCity;
        const char *fullName;
        const char16_t *toast; // nullptr: saved
    };
    // fromUtf16() below gets no length and reads up to a terminating zero, so the text constants
    // must have one after them.
    const Case cases[] = {
        {"holder without a city", true, false, "مهدی", ProfileBloc::kCityMissingText.utf16()},
        {"holder with a cleared name", true, true, "", ProfileBloc::kNameMissingText.utf16()},
        {"agent without a city", false, false, "سارا", nullptr},
        {"agent with a cleared name", false, false, "", ProfileBloc::kNameMissingText.utf16()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetStore();
        ASSERT_TRUE(server.clearRequests());
        toasts.clear();
        if (c.holder)
            signInManager(c.withCity);
        else
            signInAgent();
        makeBloc();
        state().user->fullName = QString::fromUtf8(c.fullName);
        bloc->add(ProfileSaveRequested{});
        if (c.toast) {
            // Checked without waiting: the refusal happens within add(), before any request.
            // Comparing the whole list also shows that there is just one toast.
            EXPECT_EQ(toasts, QStringList{QString::fromUtf16(c.toast)});
            EXPECT_EQ(state().status, ProfileStatus::normal);
            EXPECT_TRUE(requestsTo("PUT", "account").empty());
        } else {
            ASSERT_TRUE(until([&] { return state().status == ProfileStatus::close; }));
            EXPECT_EQ(requestsTo("PUT", "account").size(), 1u);
        }
        bloc.reset();
    }
}

// A failed save keeps the screen open with its edits and stores nothing.
TEST_F(ProfileTest, AFailedSaveKeepsTheEditsAndStoresNothing)
{
    signInManager();
    makeBloc();
    state().user->fullName = QStringLiteral("ویرایش");
    ASSERT_TRUE(server.fail(json::parse(R"({"path": "account", "method": "PUT", "status": 500, "message": "خطای سرور"})")));
    bloc->add(ProfileSaveRequested{});
    ASSERT_TRUE(until([&] { return !messages.isEmpty(); }));
    // The message can arrive before the bloc has dealt with the failed call, so pending events are
    // run before the state is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(state().status, ProfileStatus::normal);
    EXPECT_EQ(state().user->fullName, QStringLiteral("ویرایش"));
    EXPECT_EQ(stored().fullName, QStringLiteral("مهدی رحیمی"));
}

// The holder's map preview moves to the stored point 500 ms after the start, to 0, 0
// without one; an agent's form has no map.
TEST_F(ProfileTest, TheHoldersMapMovesAfterTheStartDelay)
{
    signInManager();
    makeBloc();
    ASSERT_TRUE(state().mapController);
    // One millisecond short of the delay nothing may have moved; the next one completes it.
    clock.advance(ProfileBloc::kMapMoveDelayMs - 1);
    EXPECT_FALSE(state().mapController->hasMoved());
    clock.advance(1);
    ASSERT_TRUE(state().mapController->hasMoved());
    EXPECT_EQ(state().mapController->camera(), (MapController::Camera{0, 0, 14}));

    bloc->add(ProfileLocationPicked{35.7, 51.4});
    // A picked point moves the camera at once, with no delay to wait out; the zoom stays 14.
    EXPECT_EQ(state().mapController->camera(), (MapController::Camera{35.7, 51.4, 14}));
    // Nothing is stored before the save.
    EXPECT_FALSE(stored().location.target());
}

// A picture goes up with its progress, then becomes the account's picture; removing it
// clears it. After either the button turns to "done".
TEST_F(ProfileTest, APictureIsUploadedWithProgressAndRemoved)
{
    signInManager();
    makeBloc();
    // BMP is written uncompressed here, so even a picture of one colour has several hundred
    // thousand bytes and the upload has some progress to report.
    QImage picture(400, 400, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    std::vector<std::pair<qint64, qint64>> progress;
    // The bloc is also the context object, so the connection ends with it. Only changes with a
    // known total are noted; a sent value not yet set counts as 0.
    QObject::connect(bloc.get(), &BlocBase::changed, bloc.get(), [&] {
        if (state().status == ProfileStatus::imageUploading && state().total)
            progress.emplace_back(state().sent.value_or(0), *state().total);
    });
    bloc->add(ProfileImageChosen{bytes});
    EXPECT_EQ(state().status, ProfileStatus::imageUploading);
    EXPECT_EQ(state().imageBytes, bytes);
    ASSERT_TRUE(until([&] { return state().status == ProfileStatus::imageUploaded; }));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::pair<qint64, qint64>(bytes.size(), bytes.size())));

    const auto set = requestsTo("PUT", "account/profile");
    ASSERT_EQ(set.size(), 1u);
    // The address is not known beforehand, so it is read from the request; the form and the store
    // must both hold the same one.
    const QString location = toQString(set[0].at("body").at("image").as_string());
    EXPECT_TRUE(location.contains(u"/media/"));
    EXPECT_EQ(state().user->image, location);
    EXPECT_EQ(stored().image, location);
    // The uploaded picture is what the server now serves at that address.
    EXPECT_EQ(server.send("GET", location.mid(server.baseUrl().size())).body, bytes);

    bloc->add(ProfileImageRemoved{});
    // The server logs the request before the bloc has its reply, so the wait also covers the store
    // being cleared.
    ASSERT_TRUE(until([&] { return !requestsTo("DELETE", "account/profile").empty() && !stored().image; }));
    EXPECT_EQ(state().status, ProfileStatus::imageUploaded);
    EXPECT_FALSE(state().user->image);
    EXPECT_FALSE(state().imageBytes);
}

// A failed upload or picture call ends the wait: back to normal with the stored
// picture, the generic error, nothing stored.
TEST_F(ProfileTest, AFailedPictureChangeReturnsToNormal)
{
    struct Case {
        const char *name;
        const char *seed; // bends the upload
        const char *failure;
        bool removal;
    };
    // The failures hit different steps: the upload itself, the call that sets the picture, a 200
    // whose data lacks the picture, and the removal. All must end alike.
    const Case cases[] = {
        {"a part refused", R"({"data": {"upload": {"failPart": 1}}})", nullptr, false},
        {"the picture call refused", nullptr, R"({"path": "account/profile", "method": "PUT", "status": 500})", false},
        {"a reply without the picture", nullptr,
         R"({"path": "account/profile", "method": "PUT", "status": 200, "body": {"statusCode": 200, "data": {}}})", false},
        {"the removal refused", nullptr, R"({"path": "account/profile", "method": "DELETE", "status": 500})", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetStore();
        // Replaces the upload settings of the round before, so that the refused part of the first
        // case does not reach the later ones.
        ASSERT_TRUE(server.seed(json::parse(R"({"data": {"upload": {}}})")));
        if (c.seed) {
            ASSERT_TRUE(server.seed(json::parse(c.seed)));
        }
        if (c.failure) {
            ASSERT_TRUE(server.fail(json::parse(c.failure)));
        }
        toasts.clear();
        const User before = signInManager();
        makeBloc();
        if (c.removal)
            bloc->add(ProfileImageRemoved{});
        else
            bloc->add(ProfileImageChosen{QByteArray(3000, 'x')});
        ASSERT_TRUE(until([&] { return toasts.contains(ProfileBloc::kErrorText.toString()); }));
        EXPECT_EQ(state().status, ProfileStatus::normal);
        // The preview and the progress are dropped too, or the form would go on showing a picture
        // that the account does not have.
        EXPECT_FALSE(state().imageBytes);
        EXPECT_FALSE(state().sent);
        EXPECT_EQ(state().user->image, before.image);
        EXPECT_EQ(stored().image, before.image);
        bloc.reset();
    }
}

// Confirming the e-mail takes only the e-mail fields from the server's account: what
// the form holds unsaved stays.
TEST_F(ProfileTest, AConfirmationKeepsTheUnsavedEdits)
{
    signInManager();
    makeBloc();
    // Three unsaved edits: the name, the address, and the status that goes with a changed address.
    // The reply may touch only the e-mail fields, so the name shows whether the rest was left
    // alone.
    state().user->fullName = QStringLiteral("هنوز ذخیره نشده");
    state().user->info.target()->email = QStringLiteral("new@example.com");
    state().user->email_verified = 0;
    bloc->add(ProfileEmailVerify{QStringLiteral("new@example.com")});
    // The form was set to 0 above and the store holds 2, so a 1 can only have come with the
    // server's reply.
    ASSERT_TRUE(until([&] { return state().user->email_verified == 1; }));

    const auto sent = requestsTo("PUT", "account/verify_email");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("body"), json::parse(R"({"email": "new@example.com"})"));
    EXPECT_EQ(state().user->fullName, QStringLiteral("هنوز ذخیره نشده"));
    EXPECT_EQ(state().user->info.target()->email, QStringLiteral("new@example.com"));
    // The store got the e-mail fields and nothing else.
    EXPECT_EQ(stored().fullName, QStringLiteral("مهدی رحیمی"));
    EXPECT_EQ(stored().email_verified, 1);
    EXPECT_EQ(stored().info.target()->email, QStringLiteral("new@example.com"));
    // The server's record has WhatsApp 0912, so the longer number shows that the store kept its
    // own.
    EXPECT_EQ(stored().info.target()->whatsapp, QStringLiteral("09121112233"));
}

// A confirmation reply that is no account record is a broken answer: the generic error,
// nothing stored, the form as it was.
TEST_F(ProfileTest, AConfirmationReplyWithoutAnAccountStoresNothing)
{
    // One reply has a plausible field but no account around it, the other has no data at all.
    // Taking the first at its word would store 1 in place of 2.
    for (const char *data : {R"({"email_verified": 1})", "null"}) {
        SCOPED_TRACE(data);
        resetStore();
        toasts.clear();
        signInManager();
        makeBloc();
        const std::string body = std::string(R"({"statusCode": 200, "message": "OK", "data": )") + data + "}";
        ASSERT_TRUE(server.fail(json::parse(std::string(R"({"path": "account/verify_email", "status": 200, "body": )") + body + "}")));
        bloc->add(ProfileEmailVerify{QStringLiteral("new@example.com")});
        ASSERT_TRUE(until([&] { return toasts.contains(ProfileBloc::kErrorText.toString()); }));
        EXPECT_EQ(state().status, ProfileStatus::normal);
        EXPECT_EQ(stored().email_verified, 2);
        EXPECT_EQ(stored().info.target()->email, QStringLiteral("aftab@example.com"));
        bloc.reset();
    }
}

// The national code goes with the mobile number; a match marks the account verified.
// The code itself is never written to the device.
TEST_F(ProfileTest, TheNationalCodeIsCheckedByTheServerOnly)
{
    struct Case {
        const char *name;
        const char *code;
        const char *failure;
        int result; // -2: a broken reply
        bool verified;
    };
    // 1 is a match and 0 a code that does not match, the empty one included; -1 stands for a
    // failed call. -2 does not come from the repository: the lambda below makes it from the
    // JsonTypeError that a reply without data throws.
    const Case cases[] = {
        {"a match", kManagerCode, nullptr, 1, true},
        {"another code", "1111111111", nullptr, 0, false},
        {"an empty code", "", nullptr, 0, false},
        {"a reply without data", kManagerCode,
         R"({"path": "jibit/set_national_code", "status": 200, "body": {"statusCode": 200, "message": "OK"}})", -2, false},
        {"a server failure", kManagerCode, R"({"path": "jibit/set_national_code", "status": 500})", -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetStore();
        ASSERT_TRUE(server.clearRequests());
        if (c.failure) {
            ASSERT_TRUE(server.fail(json::parse(c.failure)));
        }
        signInManager();
        AccountRepository repository(session->apiSession(), session->store());
        // The code is passed by value, so the copy lives in the coroutine while it waits. The
        // capture lives in the lambda object itself, which must therefore outlast the task;
        // waitFor() below finishes it within the same round.
        const auto verify = [&repository](QString code) -> QCoro::Task<int> {
            try {
                co_return co_await repository.verifyNationalCode(QStringLiteral("09120000001"), code);
            } catch (const JsonTypeError &) {
                co_return -2;
            }
        };
        const int result = QCoro::waitFor(verify(QString::fromUtf8(c.code)));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(stored().identityVerified.value_or(false), c.verified);
        const auto sent = requestsTo("PUT", "jibit/set_national_code");
        // One request in each case, with the empty code too: the client does not decide by itself.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].at("body"), json::value({{"national_code", c.code}, {"mobile", "09120000001"}}));
        // Comparing json values ignores the order of keys, so the order is checked by itself.
        EXPECT_EQ(keysOf(sent[0].at("body").as_object()), (test::texts({"national_code", "mobile"})));
    }
    // Runs after all the cases, so the files hold whatever the matching and the failed checks
    // left. The bytes are searched raw, in each file under the folder.
    QDirIterator files(test::applicationSupportFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The store's file is as large as its map; a small store's pages come first.
        EXPECT_FALSE(file.read(16 * 1024 * 1024).contains(kManagerCode)) << file.fileName().toStdString();
    }
}

TEST(ProfileEmail, ThePatternTakesTheWholeAddress)
{
    struct Case {
        const char *address;
        bool matches;
    };
    // In these cases an ending of two to four letters passes, while one or six letters do not. The
    // space and the newline at the end matter because a search for the pattern inside the text, or
    // a $ that matches before a final newline, would accept them.
    const Case cases[] = {
        {"first.last-name@example.ir", true},
        {"a@b.co", true},
        {"a_b@mail.example.info", true},
        {"a@b.c", false},
        {"a@b.museum", false},
        {"a b@example.com", false},
        {"ab@example.com ", false},
        {"a@b@example.com", false},
        {"ab@example.com\n", false},
        {"@example.com", false},
        {"ab@.com", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(matchesEmailPattern(QString::fromUtf8(c.address)), c.matches);
    }
}

TEST(ProfileEmail, TheRowEndsByStatusAndAddress)
{
    struct Case {
        std::optional<qint64> status;
        std::optional<const char *> address;
        EmailDecoration decoration;
    };
    // Status 2 shows as verified only with a well-formed address; status 1 shows as pending even
    // for a half-typed address, but not without one. The other statuses here, unset and unknown
    // included, offer the confirmation only when the address is well formed: {0, "a@example"} gets
    // nothing because the ending is missing.
    const Case cases[] = {
        {2, "a@example.com", EmailDecoration::verified},
        {2, "not an address", EmailDecoration::none},
        {1, "a@example.com", EmailDecoration::pending},
        {1, "half@typed", EmailDecoration::pending},
        {1, std::nullopt, EmailDecoration::none},
        {0, "a@example.com", EmailDecoration::confirm},
        {0, "a@example", EmailDecoration::none},
        {std::nullopt, "a@example.com", EmailDecoration::confirm},
        {7, "a@example.com", EmailDecoration::confirm},
        {0, std::nullopt, EmailDecoration::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.value_or("(none)"));
        SCOPED_TRACE(c.status.value_or(-1));
        const auto address = c.address ? std::optional<QString>(QString::fromUtf8(*c.address)) : std::nullopt;
        EXPECT_EQ(emailDecorationFor(c.status, address), c.decoration);
    }
}

} // namespace
} // namespace dv
