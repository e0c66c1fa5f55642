/*
 * Runs whole uploads against a test server that records its requests, then checks both the traffic
 * and what the callbacks reported. An upload is one start request, a PUT for each part to the
 * address the start answer gave, and one finish request that lists the part tags; the result is
 * the stored file's address. The tests bend this path by seeding server options or planning a
 * single answer, and these must be set before the upload begins. The last tests go through
 * UploadService, which takes either a path or a picture in memory and writes the latter to a temp
 * folder first.
 */
#include "ServerTestSupport.h"
#include "TestFolders.h"
#include "TestHelpers.h"

#include "server/ChunkedUploader.h"
#include "server/JsonFields.h"
#include "server/UploadService.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace json = boost::json;
using namespace dv;
using namespace Qt::StringLiterals;

namespace {

using dv::test::u8;
// The seeded account's pair.
TokenPair accountTokens() { return {QStringLiteral("tok-1"), QStringLiteral("ref-1")}; }

// Byte i is (i * 7 + seed) % 251, so the content repeats only after 251 bytes, and 251 does not
// divide the part size. With seed 0, byte 0 is 0 but byte 5242880, the first of a second part, is
// 195. A part read from the wrong offset therefore gets another digest.
QByteArray patternBytes(qint64 size, int seed = 0)
{
    // The buffer may start uninitialized because the loop below writes each byte of it.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) % 251);
    return bytes;
}

// Lower-case hex without quotes, the form in which the tests expect a part's tag to reach the
// finish request.
QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The progress an upload of these part lengths reports: every multiple of 2500 of a
// part and its end, counted from the start of the file.
std::vector<qint64> expectedProgress(const std::vector<qint64> &parts)
{
    // For parts {5242880, 1} the marks run 2500, 5000 and so on to 5242500, then 5242880 for the
    // end of the first part and 5242881 for the end of the second.
    std::vector<qint64> marks;
    qint64 before = 0;
    for (const qint64 length : parts) {
        for (qint64 m = ChunkedUploader::kProgressStep; m <= length; m += ChunkedUploader::kProgressStep)
            marks.push_back(before + m);
        // A part whose length is a multiple of the step has its end marked by the loop already;
        // without this check 5000 would give 2500, 5000, 5000.
        if (length % ChunkedUploader::kProgressStep != 0)
            marks.push_back(before + length);
        before += length;
    }
    return marks;
}

// Collects what the callbacks report. GoogleTest builds a new fixture for each test, so the
// records start empty there, but a test that loops over cases has to clear them itself between
// rounds.
class UploadTest : public dv::test::ApiServerTest {
protected:
    // An older file of the same name is truncated. The QFile closes when the method returns, which
    // flushes the bytes, so the upload that follows reads the complete file.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(dv::test::applicationSupportFolder()).filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, since a fatal assertion returns no value and so does not
        // compile in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The lambdas hold a pointer to the fixture and write to its fields, so they must not be
    // called after the test has ended. Without an argument isCancelled stays an empty function.
    UploadCallbacks recording(std::function<bool()> isCancelled = {})
    {
        UploadCallbacks callbacks;
        callbacks.isCancelled = std::move(isCancelled);
        callbacks.onProgress = [this](qint64 sent, qint64 total, double third) {
            progress.push_back(sent);
            totals.push_back(total);
            EXPECT_EQ(third, 0.0);
        };
        // Stores the optional itself, so a success without an address (one nullopt entry) differs
        // from no success at all (no entry).
        callbacks.onSuccess = [this](const std::optional<QString> &location) { successes.push_back(location); };
        callbacks.onError = [this] { ++errors; };
        return callbacks;
    }

    // Runs one upload to its end: waitFor spins the event loop until the coroutine is done, which
    // keeps the local uploader alive for as long as it is needed. An empty result can mean a
    // failure or a success without an address; only errors and successes tell the two apart.
    std::optional<QString> upload(const QString &path, int kind = 2, std::optional<UploadCallbacks> callbacks = std::nullopt)
    {
        ChunkedUploader uploader(*client);
        return QCoro::waitFor(uploader.upload(path, kind, accountTokens(), callbacks ? std::move(*callbacks) : recording()));
    }

    // Picks the part requests out of the server's record by their path and keeps their order, so
    // index 0 is the part that was sent first. The entries are copies and outlast a later
    // clearRequests.
    std::vector<json::object> partRequests() const
    {
        std::vector<json::object> parts;
        for (const auto &entry : server.requests()) {
            if (text(entry.at("path")).startsWith(QStringLiteral("/upload-part/")))
                parts.push_back(entry.as_object());
        }
        return parts;
    }

    // Bytes sent so far, counted over the whole file rather than within a part. The cancel test
    // also reads this while an upload runs, to decide when to stop it.
    std::vector<qint64> progress;
    std::vector<qint64> totals;
    std::vector<std::optional<QString>> successes;
    int errors = 0;
};

} // namespace

// Follows a file through start, parts and finish, then downloads it from the returned address and
// compares the bytes.
TEST_F(UploadTest, FileGoesInPartsOfFiveMebibytesAndIsAssembledOnce)
{
    struct Case {
        qint64 size;
        std::vector<qint64> parts;
    };
    // The sizes sit around the part limit of 5 * 1024 * 1024 = 5242880 bytes: exactly that still
    // makes one part, one byte more makes a second part of length 1. An empty file has no parts,
    // yet start and finish are still sent.
    const Case cases[] = {
        {6000, {6000}},
        {5242880, {5242880}},
        {5242881, {5242880, 1}},
        {0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(server.clearRequests());
        progress.clear();
        successes.clear();
        errors = 0;
        // The rounds reuse one file name, so the seed varies with the size: 5242880 % 13 is 6 and
        // 5242881 % 13 is 7. Content left over from the round before would not match.
        const QByteArray bytes = patternBytes(c.size, static_cast<int>(c.size % 13));
        const auto location = upload(writeFile(QStringLiteral("picture.jpg"), bytes));

        const auto starts = received(QStringLiteral("upload/start"));
        ASSERT_EQ(starts.size(), 1u);
        json::object expectedStart{{"type", 2}, {"mime", "image/jpeg"}, {"parts", c.parts.size()}, {"size", c.size}};
        // Comparing the serialized text also checks the order of the fields, which a comparison of
        // the objects would ignore.
        EXPECT_EQ(json::serialize(starts[0].at("body")), json::serialize(expectedStart));
        EXPECT_EQ(header(starts[0], "authorization"), QStringLiteral("Bearer tok-1"));

        const auto parts = partRequests();
        ASSERT_EQ(parts.size(), c.parts.size());
        json::array expectedTags;
        qint64 offset = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(parts[i].at("method"), "PUT");
            EXPECT_TRUE(text(parts[i].at("path")).endsWith(QStringLiteral("/%1").arg(i + 1)));
            // The account's token goes with the start request but must not go with a part, whose
            // address comes signed from the start answer.
            EXPECT_EQ(header(parts[i], "authorization"), QStringLiteral("<none>"));
            EXPECT_EQ(header(parts[i], "content-type"), QStringLiteral("application/octet-stream"));
            EXPECT_EQ(header(parts[i], "content-length"), QString::number(c.parts[i]));
            // Part numbers count from 1 while the index counts from 0. The digest is taken over
            // this part's own slice, so a wrong offset or length shows up as a wrong tag.
            expectedTags.push_back(json::object{{"ETag", toJsonString(md5(bytes.mid(offset, c.parts[i])))},
                                                {"PartNumber", i + 1}});
            offset += c.parts[i];
        }

        const auto finishes = received(QStringLiteral("upload/finish"));
        ASSERT_EQ(finishes.size(), 1u);
        const auto &finish = finishes[0].at("body").as_object();
        EXPECT_EQ(json::serialize(finish.at("parts")), json::serialize(expectedTags));
        // Pins the order of the three fields in the finish request as well as their names.
        EXPECT_EQ(std::vector<std::string>({"fileKey", "fileId", "parts"}),
                  (std::vector<std::string>{finish.begin()[0].key(), finish.begin()[1].key(), finish.begin()[2].key()}));

        ASSERT_TRUE(location);
        EXPECT_TRUE(location->endsWith(text(finish.at("fileKey"))));
        // The address names the media folder once and serves what was sent.
        const QString served = QUrl(*location).path();
        EXPECT_EQ(served.count(QStringLiteral("media/")), 1) << served.toStdString();
        // Reading the file back shows that the parts were joined in the right order with nothing
        // lost between them.
        const auto download = server.send("GET", served);
        EXPECT_EQ(download.status, 200) << served.toStdString();
        EXPECT_EQ(download.body, bytes);
        EXPECT_EQ(successes, std::vector<std::optional<QString>>{location});
        EXPECT_EQ(errors, 0);
        // For the empty file the expected list is empty too, so no progress may be reported.
        EXPECT_EQ(progress, expectedProgress(c.parts));
    }
}

// The total passed along is the size of the file and stays the same from the first report to the
// last. 6000 bytes give two full steps and a shorter last one.
TEST_F(UploadTest, ProgressCountsEveryStepOfAPartAndItsEnd)
{
    upload(writeFile(QStringLiteral("a.bin"), patternBytes(6000)));
    EXPECT_EQ(progress, (std::vector<qint64>{2500, 5000, 6000}));
    EXPECT_EQ(totals, (std::vector<qint64>{6000, 6000, 6000}));
}

// The type is found without regard to case (photo.PNG), and an unknown or absent extension is sent
// as JSON null instead of a default type. The kind is passed on as given, whatever the extension.
TEST_F(UploadTest, MimeTypeFollowsTheExtension)
{
    struct Case {
        const char *name;
        const char *mime; // nullptr: null
        int kind;
    };
    const Case cases[] = {
        {"photo.jpg", "image/jpeg", 2},
        {"photo.PNG", "image/png", 1},
        {"clip.mp4", "video/mp4", 3},
        {"data.zzqqxx", nullptr, 2},
        {"noextension", nullptr, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.clearRequests());
        upload(writeFile(u8(c.name), patternBytes(10)), c.kind);
        const auto starts = received(QStringLiteral("upload/start"));
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].at("body").at("type"), c.kind);
        // The null case is split off because json::value would read a null char pointer as a
        // string.
        EXPECT_EQ(starts[0].at("body").at("mime"), c.mime ? json::value(c.mime) : json::value(nullptr));
    }
}

// A part answered without an ETag is still accepted and listed with an empty tag, while one
// answered with two ends the upload.
TEST_F(UploadTest, PartTagsComeFromTheEtagHeader)
{
    struct Case {
        const char *options;
        bool succeeds;
        const char *firstTag; // nullptr: the part's digest
    };
    const Case cases[] = {
        {R"({})", true, nullptr},
        {R"({"noEtag":[1]})", true, ""},
        {R"({"doubleEtag":[1]})", false, nullptr},
    };
    // One byte over the part size gives two parts. The options name only part 1, so part 2 shows
    // that its tag is still the plain digest.
    const QByteArray bytes = patternBytes(5242881);
    const QString path = writeFile(QStringLiteral("video.mp4"), bytes);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_TRUE(server.clearRequests());
        errors = 0;
        successes.clear();
        json::object seed{{"data", json::object{{"upload", json::parse(c.options)}}}};
        ASSERT_TRUE(server.seed(seed));
        const auto location = upload(path);
        EXPECT_EQ(location.has_value(), c.succeeds);
        EXPECT_EQ(errors, c.succeeds ? 0 : 1);
        const auto finishes = received(QStringLiteral("upload/finish"));
        // The upload stops at the part with the doubled header: the second part is never sent, and
        // there is no finish request whose tags could be read.
        if (!c.succeeds) {
            EXPECT_TRUE(finishes.empty());
            EXPECT_EQ(partRequests().size(), 1u);
            continue;
        }
        ASSERT_EQ(finishes.size(), 1u);
        const auto &tags = finishes[0].at("body").at("parts").as_array();
        ASSERT_EQ(tags.size(), 2u);
        const QString expected = c.firstTag ? u8(c.firstTag) : md5(bytes.left(ChunkedUploader::kPartSize));
        EXPECT_EQ(text(tags[0].at("ETag")), expected);
        EXPECT_EQ(text(tags[1].at("ETag")), md5(bytes.right(1)));
    }
}

// A refused part is not sent again and later parts are not tried: when part 1 fails one request is
// seen, when part 2 fails two. Each failure calls onError once.
TEST_F(UploadTest, FailedPartEndsTheUploadWithoutFinish)
{
    const QString path = writeFile(QStringLiteral("video.mp4"), patternBytes(5242881));
    struct Case {
        int failPart;
        int status;
        size_t partsSent;
    };
    const Case cases[] = {{1, 500, 1}, {2, 403, 2}, {1, 400, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failPart);
        ASSERT_TRUE(server.clearRequests());
        errors = 0;
        successes.clear();
        json::object options{{"failPart", c.failPart}, {"failStatus", c.status}};
        ASSERT_TRUE(server.seed(json::object{{"data", json::object{{"upload", options}}}}));
        EXPECT_FALSE(upload(path));
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(successes.empty());
        EXPECT_EQ(partRequests().size(), c.partsSent);
        EXPECT_TRUE(received(QStringLiteral("upload/finish")).empty());
    }
}

// A part list of another length than the file's part count is refused before any byte
// goes: a longer one would send empty parts without end, a shorter one store a cut file.
TEST_F(UploadTest, APartListOfAnotherLengthSendsNothing)
{
    struct Case {
        qint64 size;
        int listed;
    };
    // By size these files need 1, 1, 2, 1 and 0 parts, so the list is too long in the first,
    // second and last case and too short in the others.
    const Case cases[] = {{1024, 2000}, {6000, 3}, {5242881, 1}, {6000, 0}, {0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.listed << " parts");
        ASSERT_TRUE(server.clearRequests());
        errors = 0;
        successes.clear();
        ASSERT_TRUE(server.seed(json::object{{"data", json::object{{"upload", json::object{{"parts", c.listed}}}}}}));
        EXPECT_FALSE(upload(writeFile(QStringLiteral("f.jpg"), patternBytes(c.size))));
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(successes.empty());
        // The start request does go out, since the list to be checked comes in its answer.
        EXPECT_EQ(received(QStringLiteral("upload/start")).size(), 1u);
        EXPECT_TRUE(partRequests().empty());
        EXPECT_TRUE(received(QStringLiteral("upload/finish")).empty());
    }
}

// A start answer whose part address is no http or https address is refused whole: the
// network manager would write a file:// address (here a file beside the upload) and read
// the others locally. The finish answer's address of the stored file is held to the same.
TEST_F(UploadTest, AddressesThatAreNotHttpOrHttpsAreNeverUsed)
{
    // The victim's length (5017) and seed differ from those of the uploaded file, so a write to it
    // would change what is read back.
    const QByteArray victimBytes = patternBytes(5017, 9);
    const QString victim = writeFile(QStringLiteral("victim.txt"), victimBytes);
    const QString local = QUrl::fromLocalFile(victim).toString();
    struct Case {
        const char *name;
        QString address;
    };
    const Case starts[] = {
        {"file", local},
        {"file, upper case", QString(local).replace(0, 4, u"FILE"_s)},
        {"qrc", u"qrc:/fonts/victim.txt"_s},
        {"data", u"data:application/octet-stream;base64,AAAA"_s},
        {"ftp", u"ftp://127.0.0.1:1/upload-part/1"_s},
        {"a relative path", u"upload-part/file-1/1"_s},
        {"an absolute path", victim},
        {"no scheme, a host", u"//127.0.0.1:"_s + QString::number(server.port()) + u"/upload-part/file-1/1"_s},
        {"no host", u"http:///upload-part/file-1/1"_s},
    };
    // 1015 bytes make one part, matching the one address in the planned answer. The upload is thus
    // refused for the address and not for the number of parts.
    const QString path = writeFile(QStringLiteral("a.jpg"), patternBytes(1015));
    for (const auto &c : starts) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.clearRequests());
        errors = 0;
        successes.clear();
        json::object data{{"fileId", "f-1"},
                          {"fileKey", "media/f-1.jpg"},
                          {"parts", json::array{json::object{{"signedUrl", toJsonString(c.address)}}}}};
        // Despite its name, fail here plans an answer with status 200: the request itself succeeds
        // and only its content is unacceptable.
        ASSERT_TRUE(server.fail(json::object{
            {"path", "upload/start"}, {"status", 200}, {"body", json::object{{"statusCode", 200}, {"data", data}}}}));
        EXPECT_FALSE(upload(path));
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(successes.empty());
        EXPECT_EQ(server.requests().size(), 1u) << "the start only";
        EXPECT_TRUE(received(QStringLiteral("upload/finish")).empty());
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), victimBytes);
    }

    // Here the start and the parts run as usual and only the finish answer is planned. A relative
    // address such as media/f-1.jpg is refused as well, so the upload fails although the bytes
    // have been sent.
    const char *locations[] = {"file:///etc/passwd", "media/f-1.jpg", "data:image/png;base64,AAAA", "ftp://127.0.0.1/f"};
    for (const char *location : locations) {
        SCOPED_TRACE(location);
        errors = 0;
        successes.clear();
        json::object body{{"statusCode", 200}, {"data", json::object{{"location", location}}}};
        ASSERT_TRUE(server.fail(json::object{{"path", "upload/finish"}, {"status", 200}, {"body", body}}));
        EXPECT_FALSE(upload(path));
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(successes.empty());
    }
}

TEST_F(UploadTest, CancelEndsTheUploadAsFailed)
{
    const QString path = writeFile(QStringLiteral("video.mp4"), patternBytes(5242881));
    struct Case {
        const char *name;
        qint64 cancelAfter; // bytes reported before the cancel; -1: cancelled from the start
    };
    // The three points are before any request, at the first progress mark, and at the end of the
    // first part while one byte is still to go.
    const Case cases[] = {{"from the start", -1}, {"in the first part", 2500}, {"after the first part", 5242880}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.clearRequests());
        // This has to be cleared before the upload, because the check below reads it: marks left
        // from an earlier round would cancel the next one at once.
        progress.clear();
        errors = 0;
        successes.clear();
        // Links the two callbacks: onProgress appends to the list and isCancelled looks at its
        // last entry. Capturing the case by reference is fine because upload returns only once the
        // coroutine has ended.
        const auto cancelled = [this, &c] {
            return c.cancelAfter < 0 || (!progress.empty() && progress.back() >= c.cancelAfter);
        };
        EXPECT_FALSE(upload(path, 2, recording(cancelled)));
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(successes.empty());
        EXPECT_TRUE(received(QStringLiteral("upload/finish")).empty());
        if (c.cancelAfter < 0) {
            // An upload cancelled from the start does not even send the start request.
            EXPECT_TRUE(server.requests().empty());
        } else {
            ASSERT_FALSE(progress.empty());
            // The last byte, which alone makes up the second part, must not have been reported as
            // sent.
            EXPECT_LT(progress.back(), 5242881);
        }
    }
}

// A refused request shows the server's own message, while a successful answer with unusable data
// fails without any message. Both report one error through onError.
TEST_F(UploadTest, BrokenStepsEndWithOnError)
{
    struct Case {
        const char *name;
        const char *plan; // a planned answer, or nullptr
        const char *message;
        bool partsSent;
    };
    // The first three cases break the start, so no part may be sent; the last three break the
    // finish, by which time the single part has gone.
    const Case cases[] = {
        {"start refused", R"({"path":"upload/start","status":500,"message":"فضا پر است"})", "فضا پر است", false},
        {"start without parts", R"({"path":"upload/start","status":200,"body":{"statusCode":200,"data":{"fileId":"a","fileKey":"b"}}})", nullptr, false},
        {"start with a bad address", R"({"path":"upload/start","status":200,"body":{"statusCode":200,"data":{"fileId":1,"fileKey":"b","parts":[{"signedUrl":5}]}}})", nullptr, false},
        {"finish refused", R"({"path":"upload/finish","status":400,"message":"ناقص"})", "ناقص", true},
        {"finish without data", R"({"path":"upload/finish","status":200,"body":{"statusCode":200,"data":null}})", nullptr, true},
        {"finish with bad data", R"({"path":"upload/finish","status":200,"body":{"statusCode":200,"data":"x"}})", nullptr, true},
    };
    const QString path = writeFile(QStringLiteral("a.jpg"), patternBytes(3000));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.clearRequests());
        messages.clear();
        errors = 0;
        successes.clear();
        ASSERT_TRUE(server.fail(json::parse(c.plan)));
        EXPECT_FALSE(upload(path));
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(successes.empty());
        EXPECT_EQ(partRequests().empty(), !c.partsSent);
        // Compares the complete list, so a second message or an unexpected one also fails the
        // test.
        EXPECT_EQ(messages, c.message ? QStringList{u8(c.message)} : QStringList{});
    }
}

// An answer whose data lacks the location counts as a success. upload returns nothing, as it does
// after a failure, so the evidence is the single empty entry in successes.
TEST_F(UploadTest, FinishWithoutLocationSucceedsWithNothing)
{
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"upload/finish","status":200,"body":{"statusCode":200,"data":{}}})")));
    EXPECT_FALSE(upload(writeFile(QStringLiteral("a.jpg"), patternBytes(10))));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(successes, std::vector<std::optional<QString>>{std::nullopt});
}

// A missing file fails before any request is made, and so does an upload while offline. The
// records are not cleared in between: errors grows to 2, and the one message at the end shows that
// the missing file produced none.
TEST_F(UploadTest, MissingFileOrOfflineSendsNothing)
{
    EXPECT_FALSE(upload(QDir(dv::test::applicationSupportFolder()).filePath(QStringLiteral("gone.jpg"))));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(server.requests().empty());

    channel.joined = false;
    EXPECT_FALSE(upload(writeFile(QStringLiteral("a.jpg"), patternBytes(10))));
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(messages, QStringList{ApiClient::kOfflineText.toString()});
    EXPECT_TRUE(server.requests().empty());
}

// Both coroutines are started before either is awaited, and waiting for the first runs the event
// loop that carries the second along. The uploaders are declared first so that they outlive the
// tasks using them.
TEST_F(UploadTest, UploadsRunSideBySide)
{
    ChunkedUploader first(*client);
    ChunkedUploader second(*client);
    auto a = first.upload(writeFile(QStringLiteral("a.jpg"), patternBytes(7000, 1)), 2, accountTokens());
    auto b = second.upload(writeFile(QStringLiteral("b.jpg"), patternBytes(9000, 2)), 2, accountTokens());
    const auto la = QCoro::waitFor(a);
    const auto lb = QCoro::waitFor(b);
    ASSERT_TRUE(la && lb);
    EXPECT_NE(*la, *lb);
    EXPECT_EQ(received(QStringLiteral("upload/finish")).size(), 2u);
}

// The picture is stored under the current second as its name, uploaded from there, and the file is
// kept afterwards.
TEST_F(UploadTest, ServiceWritesInMemoryPicturesToTheTempFolder)
{
    UploadService service(*client, accountTokens);
    const QByteArray picture = patternBytes(4000, 3);
    // The clock is read on both sides of the upload because the second may change while it runs;
    // the name must fall between the two readings.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const auto location = QCoro::waitFor(service.upload(2, std::nullopt, picture, recording()));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(location);

    const QDir temp(dv::test::applicationSupportFolder() + QStringLiteral("/temp"));
    const QStringList files = temp.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // Dropping the four characters of .jpg leaves the seconds: 1700000000.jpg gives 1700000000. A
    // name with a suffix would not convert and would give 0, failing the check below.
    const qint64 stamp = QStringView(files[0]).chopped(4).toLongLong();
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".jpg")));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    QFile kept(temp.filePath(files[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), picture);

    const auto starts = received(QStringLiteral("upload/start"));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].at("body").at("size"), 4000);
    // The bytes are a test pattern and no real JPEG, so the type comes from the .jpg name the
    // service gave the file.
    EXPECT_EQ(starts[0].at("body").at("mime"), "image/jpeg");
}

TEST_F(UploadTest, TemporaryPicturesOfOneSecondGetNamesOfTheirOwn)
{
    const QString folder = dv::test::applicationSupportFolder() + QStringLiteral("/temp");
    // Names of this second and the next are taken already, as by an earlier upload.
    QDir().mkpath(folder);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Two seconds are occupied so that the plain name is still taken if the clock moves on before
    // the calls below.
    for (qint64 s : {now, now + 1}) {
        QFile taken(QDir(folder).filePath(QString::number(s) + QStringLiteral(".jpg")));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("earlier");
    }
    const QString one = UploadService::writeTemporaryPicture(folder, "one");
    const QString two = UploadService::writeTemporaryPicture(folder, "two");
    ASSERT_FALSE(one.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    EXPECT_NE(one, two);
    for (const auto &[path, content] : {std::pair{one, QByteArray("one")}, std::pair{two, QByteArray("two")}}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(path.endsWith(QStringLiteral(".jpg")));
        // Accepts the plain seconds or the seconds with a numbered suffix, such as 1700000000.jpg
        // or 1700000000_1.jpg.
        static const QRegularExpression name(QStringLiteral("^[0-9]+(_[0-9]+)?\\.jpg$"));
        EXPECT_TRUE(name.match(QFileInfo(path).fileName()).hasMatch());
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
    }
    // The files that held the names must keep their content: a clash has to lead to a new name,
    // never to overwriting.
    for (qint64 s : {now, now + 1}) {
        QFile taken(QDir(folder).filePath(QString::number(s) + QStringLiteral(".jpg")));
        ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
        EXPECT_EQ(taken.readAll(), "earlier");
    }
}

// With neither a path nor a picture the service does nothing and calls neither onSuccess nor
// onError. A given path is uploaded from where it lies, so the temp folder is not even created.
TEST_F(UploadTest, ServiceUploadsAGivenPathOrNothing)
{
    UploadService service(*client, accountTokens);
    EXPECT_FALSE(QCoro::waitFor(service.upload(3, std::nullopt, std::nullopt, recording())));
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(successes.empty());
    EXPECT_TRUE(server.requests().empty());

    EXPECT_TRUE(QCoro::waitFor(service.upload(3, writeFile(QStringLiteral("voice.m4a"), patternBytes(100)))));
    const auto starts = received(QStringLiteral("upload/start"));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].at("body").at("type"), 3);
    EXPECT_EQ(header(starts[0], "authorization"), QStringLiteral("Bearer tok-1"));
    EXPECT_FALSE(QDir(dv::test::applicationSupportFolder() + QStringLiteral("/temp")).exists());
}
