/*
 * Runs MediaCache downloads against a test media server and checks four things: the file names
 * chosen, the bytes on disk, the requests sent and the callbacks received. A test describes a file
 * to the server, may plant a target or partial file first, and then starts a download whose
 * callbacks fill an Outcome. Waiting turns the event loop until done or error is set, and only
 * then are the files and recorded requests compared. Tests that count requests after an earlier
 * download clear the server's record in between.
 */
#include "MediaTestSupport.h"
#include "TestFolders.h"
#include "TestHelpers.h"

#include "common/media/MediaCache.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <optional>

using namespace dv;
using dv::test::fileContent;
using dv::test::mediaBytes;
using dv::test::writeFile;

namespace {

// Tied to the job's own part size, so that test sizes and expected progress steps move together
// with it.
constexpr qint64 kMiB = MediaDownloadJob::kPartSize;
using dv::test::kPatience;

using dv::test::u8;

TEST(MediaCacheNames, SafeNamesFromAddresses)
{
    // A replaced name is 32 lower-case hex digits, followed by at most one short extension of
    // lower-case letters and digits.
    const QRegularExpression hashed(QStringLiteral("^[0-9a-f]{32}(\\.[a-z0-9]+)?$"));
    // Addresses whose last segment can serve as a file name. The query is dropped, percent escapes
    // are decoded and a backslash separates like a slash, so "C:\Users\me\voice.m4a" gives
    // "voice.m4a".
    const std::pair<const char *, const char *> kept[] = {
        {"https://h/a/clip.mp4", "clip.mp4"},
        {"https://h/a/clip.mp4?X-Signature=abc", "clip.mp4"},
        {"https://h/v/abc.com/x?y=1", "x"},
        {"https://h/a/voice%20note.m4a", "voice note.m4a"},
        {"C:\\Users\\me\\voice.m4a", "voice.m4a"},
        {"archive.tar.gz", "archive.tar.gz"},
    };
    for (const auto &[address, name] : kept) {
        SCOPED_TRACE(address);
        EXPECT_EQ(cacheFileNameOf(u8(address)), u8(name));
    }
    // The second value is the extension that survives, not the whole name: "we:ird*.mp4" becomes
    // 32 hex digits plus ".mp4", while "name.extension-too-long" loses its ending altogether.
    // Escapes are decoded before the check, which is why "%2E%2E" is treated like "..".
    const std::pair<const char *, const char *> replaced[] = {
        {"https://h/x/..", ""},
        {"https://h/x/.", ""},
        {"https://h/x/", ""},
        {"https://h", ""},
        {"https://h/a/%2E%2E", ""},
        {"https://h/a/..%2F..%2Fetc%2Fpasswd", ""},
        {"https://h/a/.hidden", ""},
        {"https://h/a/name.extension-too-long", ""},
        {"https://h/a/we:ird*.mp4", ".mp4"},
        {"https://h/a/line%0Abreak.mp4", ".mp4"},
        // The partial file of another name: never a cache name of its own.
        {"https://h/a/a.jpg.part", ""},
        {"https://h/a/A.JPG.PART", ""},
        {"https://h/a/clip.Part", ""},
    };
    for (const auto &[address, extension] : replaced) {
        SCOPED_TRACE(address);
        const QString name = cacheFileNameOf(u8(address));
        EXPECT_TRUE(hashed.match(name).hasMatch()) << name.toStdString();
        // Every string ends with an empty one, so for rows without an extension the
        // cacheExtensionOf check below is the one that tells.
        EXPECT_TRUE(name.endsWith(u8(extension)));
        EXPECT_EQ(cacheExtensionOf(u8(address)), u8(extension));
    }
    // Both addresses end in the same unusable segment, so the replacement has to depend on more
    // than that segment or unrelated files would collide.
    EXPECT_NE(cacheFileNameOf(QStringLiteral("https://h/x/..")), cacheFileNameOf(QStringLiteral("https://g/x/..")));
    // A kept name ignores host and folders, so two addresses can claim one file.
    // OneDownloadPerFile covers what happens when both are asked for at once.
    EXPECT_EQ(cacheFileNameOf(QStringLiteral("https://a/1/v.mp4")), cacheFileNameOf(QStringLiteral("https://b/2/v.mp4")));
}

// What the callbacks of one download reported. They write through a reference, so an Outcome must
// outlive the download it was handed to.
struct Outcome {
    // An empty string is a possible result and still counts as ended, because only the presence of
    // a value is tested.
    std::optional<QString> done;
    std::optional<QString> error;
    // Grows in step with totals, one entry per progress call, and counts bytes from the start of
    // the file rather than of the request.
    std::vector<qint64> received;
    std::vector<qint64> totals;

    bool ended() const { return done || error; }
};

class MediaCacheTest : public dv::test::MediaServerTest {
protected:
    QString folder = dv::test::applicationSupportFolder() + u"/downloads";
    FreeSpaceProbe freeSpace;   // the real disk's when unset

    // The server fixture is set up first. The folder is made here because tests place files in it
    // before any download has run.
    void SetUp() override
    {
        MediaServerTest::SetUp();
        QDir().mkpath(folder);
    }

    // Returns without waiting, yet a callback may already have run by then, as with an existing
    // file taken without force.
    void start(Outcome &outcome, const QString &name, bool force, const QString &address)
    {
        MediaCache::Options options;
        options.folder = folder;
        options.freeSpace = freeSpace;
        options.onError = [&outcome](const QString &message) { outcome.error = message; };
        options.onProgress = [&outcome](qint64 received, qint64 total, double) {
            outcome.received.push_back(received);
            outcome.totals.push_back(total);
        };
        // The MediaCache is a temporary that is gone after this statement, so a running download
        // must not depend on it.
        MediaCache().download(name, force, [&outcome](const QString &path) { outcome.done = path; }, address, options);
    }

    // Waits for the end before returning, since the callbacks refer to the local outcome. Without
    // an address, the one the server gives this name is used.
    Outcome download(const QString &name, bool force = true, std::optional<QString> address = std::nullopt)
    {
        Outcome outcome;
        start(outcome, name, force, address.value_or(mediaAddress(name)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.ended(); }, kPatience));
        return outcome;
    }

    QString pathOf(const QString &name) const { return folder + u'/' + name; }
    // HTTP methods in the order the server recorded them, counted from the last clearRequests.
    std::vector<QString> methods() const
    {
        std::vector<QString> list;
        for (const auto &request : mediaRequests())
            list.push_back(QString::fromStdString(std::string(request.at("method").as_string())));
        return list;
    }
};

TEST_F(MediaCacheTest, ResumesACutDownloadIntoAWholeFile)
{
    const QString name = QStringLiteral("clip.mp4");
    const qint64 size = 2 * kMiB + 300000;
    // The cut lies one part and 200000 bytes in, so at least one full part can be stored before
    // the connection ends.
    setFile(name, {{"size", size}, {"cutAt", kMiB + 200000}});
    const Outcome cut = download(name);
    ASSERT_TRUE(cut.error);
    EXPECT_FALSE(QFileInfo::exists(pathOf(name))) << "a partial download must not stand at the target";
    // How much was stored before the cut is not fixed, so it is read from disk and the later
    // expectations are derived from it.
    const qint64 kept = QFileInfo(partialPathOf(pathOf(name))).size();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, size);
    EXPECT_EQ(fileContent(partialPathOf(pathOf(name))), mediaBytes(name, kept));

    setFile(name, {{"size", size}});
    // Without this the HEAD and GET of the cut run would be counted too, and requests[1] would not
    // be the resuming GET.
    ASSERT_TRUE(server.clearRequests());
    const Outcome resumed = download(name);
    ASSERT_TRUE(resumed.done) << resumed.error.value_or(QString()).toStdString();
    EXPECT_EQ(*resumed.done, QDir::toNativeSeparators(pathOf(name)));
    EXPECT_EQ(fileContent(pathOf(name)), mediaBytes(name, size));
    EXPECT_FALSE(QFileInfo::exists(partialPathOf(pathOf(name))));
    const auto requests = mediaRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(header(requests[1], "range"), u"bytes=" + QString::number(kept) + u'-');
    ASSERT_FALSE(resumed.received.empty());
    // Progress starts from the bytes already on disk. If one part and 200000 bytes were kept, one
    // part and 100000 bytes remain, and the first report is the kept size plus one full part.
    EXPECT_EQ(resumed.received.front(), kept + std::min(kMiB, size - kept));
    // The total is the size of the whole file, not of the remainder that was asked for.
    EXPECT_EQ(resumed.totals.front(), size);
}

// A server that ignores ranges sends the whole file again: it must replace what
// is there, not follow it.
TEST_F(MediaCacheTest, AWholeAnswerToARangeRewritesFromTheStart)
{
    const QString name = QStringLiteral("voice.m4a");
    setFile(name, {{"size", 500000}, {"ignoreRange", true}});
    // The planted bytes are a true beginning of the file, so the job asks for the rest from
    // 120000. Appending the whole answer would give 620000 bytes instead of 500000.
    writeFile(partialPathOf(pathOf(name)), mediaBytes(name, 120000));
    const Outcome outcome = download(name);
    ASSERT_TRUE(outcome.done) << outcome.error.value_or(QString()).toStdString();
    EXPECT_EQ(fileContent(pathOf(name)), mediaBytes(name, 500000));
    EXPECT_EQ(header(mediaRequests().back(), "range"), u"bytes=120000-");
    EXPECT_EQ(outcome.received.back(), 500000);
}

TEST_F(MediaCacheTest, RefusedAnswersReachOnErrorAndLeaveTheFileAlone)
{
    const QString name = QStringLiteral("gone.mp4");
    for (const char *option : {"getStatus", "status"}) {
        SCOPED_TRACE(option);
        setFile(name, {{"size", 1000}, {option, 404}});
        // Four bytes that are not the media's own, so that truncating the partial file or adding
        // an error body to it would show.
        writeFile(partialPathOf(pathOf(name)), QByteArrayLiteral("kept"));
        const Outcome outcome = download(name);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(*outcome.error, u"Unexpected status code 404");
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(fileContent(partialPathOf(pathOf(name))), QByteArrayLiteral("kept"));
        EXPECT_FALSE(QFileInfo::exists(pathOf(name)));
    }
}

TEST_F(MediaCacheTest, AnExistingFileWithoutForceIsTakenAsItIs)
{
    const QString name = QStringLiteral("short.mp4");
    writeFile(pathOf(name), QByteArrayLiteral("short"));
    Outcome outcome;
    // Uses start rather than download, because no event loop may turn here: done has to be set
    // within the call itself.
    start(outcome, name, false, mediaAddress(name));
    ASSERT_TRUE(outcome.done) << "answered at once";
    // The path comes back with the slash it was joined with, while the forced downloads in this
    // suite report native separators.
    EXPECT_EQ(*outcome.done, folder + u"/short.mp4");
    // Every request goes out from a download job: none runs, and none is on the way.
    EXPECT_EQ(MediaDownloadJob::runningFor(pathOf(name)), nullptr);
    EXPECT_TRUE(noMediaRequestOpen());
    EXPECT_TRUE(methods().empty());
    EXPECT_EQ(fileContent(pathOf(name)), QByteArrayLiteral("short"));
}

TEST_F(MediaCacheTest, ACompleteFileWithForceIsOnlyCompared)
{
    const QString name = QStringLiteral("whole.mp4");
    setFile(name, {{"size", 4000}});
    writeFile(pathOf(name), mediaBytes(name, 4000));
    const Outcome outcome = download(name);
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(*outcome.done, QDir::toNativeSeparators(pathOf(name)));
    // A HEAD answer has no body, so the file is accepted on its headers alone and its 4000 bytes
    // are not sent again.
    EXPECT_EQ(methods(), std::vector<QString>{QStringLiteral("HEAD")});
}

TEST_F(MediaCacheTest, AShorterFileWithForceIsCompletedFromItsEnd)
{
    const QString name = QStringLiteral("grown.mp4");
    setFile(name, {{"size", 5000}});
    // The short file stands at the target itself, not at the partial path, and its 3000 bytes
    // still serve as the start of the download.
    writeFile(pathOf(name), mediaBytes(name, 3000));
    const Outcome outcome = download(name);
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(fileContent(pathOf(name)), mediaBytes(name, 5000));
    EXPECT_EQ(header(mediaRequests().back(), "range"), u"bytes=3000-");
    // The missing 2000 bytes fit into one part, so there is a single report, and it counts the
    // 3000 bytes already there.
    EXPECT_EQ(outcome.received, std::vector<qint64>{5000});
}

TEST_F(MediaCacheTest, WithoutALengthNothingIsFetched)
{
    const QString name = QStringLiteral("stream.mp4");
    setFile(name, {{"size", 4000}, {"noLength", true}});
    const Outcome outcome = download(name);
    ASSERT_TRUE(outcome.done);
    // An unknown length ends in done with an empty path and not in an error, so a caller has to
    // check the path before using it.
    EXPECT_EQ(*outcome.done, QString());
    EXPECT_EQ(methods(), std::vector<QString>{QStringLiteral("HEAD")});
    // Minus one stands for an unknown length. This comes after the check of the methods because
    // asking for the length is a request of its own.
    EXPECT_EQ(QCoro::waitFor(MediaCache().contentLength(mediaAddress(name))), -1);
}

// Parts of 1 MiB: a body of exactly two ends with one empty read.
TEST_F(MediaCacheTest, ReadsInPartsOfOneMebibyte)
{
    const QString name = QStringLiteral("two.bin");
    setFile(name, {{"size", 2 * kMiB}});
    EXPECT_EQ(QCoro::waitFor(MediaCache().contentLength(mediaAddress(name))), 2 * kMiB);
    const Outcome outcome = download(name);
    ASSERT_TRUE(outcome.done);
    // The repeated last value is the empty read: after two full parts the job cannot tell that the
    // body is over until it reads again. Progress therefore never falls here, but it may stand
    // still.
    EXPECT_EQ(outcome.received, (std::vector<qint64>{kMiB, 2 * kMiB, 2 * kMiB}));
    // A fresh download sends a range as well, starting at zero.
    EXPECT_EQ(header(mediaRequests().back(), "range"), u"bytes=0-");
}

TEST_F(MediaCacheTest, OneDownloadPerFile)
{
    const QString name = QStringLiteral("shared.mp4");
    // The delay keeps the first download running while the other two are started.
    setFile(name, {{"size", 600000}, {"delayMs", 200}});
    Outcome first;
    Outcome second;
    Outcome other;
    start(first, name, true, mediaAddress(name));
    start(second, name, true, mediaAddress(name));
    // A different address whose file name, and so whose target, is the same.
    start(other, name, true, mediaAddress(QStringLiteral("elsewhere/shared.mp4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.ended() && second.ended() && other.ended(); }, kPatience));
    EXPECT_TRUE(first.done);
    EXPECT_TRUE(second.done) << "the same address joins the running download";
    EXPECT_EQ(second.received.back(), 600000);
    EXPECT_TRUE(other.error) << "another address for the same file is refused";
    EXPECT_EQ(fileContent(pathOf(name)), mediaBytes(name, 600000));
    // One HEAD and one GET for three starts: neither the joined download nor the refused one sent
    // a request.
    EXPECT_EQ(methods(), (std::vector<QString>{QStringLiteral("HEAD"), QStringLiteral("GET")}));
}

// "a.jpg.part" once stood for the partial download of "a.jpg": the second file
// began with the other's bytes and was taken as complete.
TEST_F(MediaCacheTest, AnAddressEndingInPartNeverSharesAPartialFile)
{
    const QString other = QStringLiteral("a.jpg.part");
    setMedia({{"files", boost::json::object{{"a.jpg", boost::json::object{{"size", 5000}}},
                                            {"a.jpg.part", boost::json::object{{"size", 300}}}}}});
    // The address ends in ".part", so this is a hashed name and its file stays clear of the
    // partial path of "a.jpg".
    const QString otherName = cacheFileNameOf(mediaAddress(other));
    // The short file goes first on purpose. Stored as "a.jpg.part", its 300 bytes would be taken
    // for the beginning of "a.jpg" and the next download would resume behind them.
    const Outcome first = download(otherName, true, mediaAddress(other));
    ASSERT_TRUE(first.done) << first.error.value_or(QString()).toStdString();
    const Outcome second = download(QStringLiteral("a.jpg"));
    ASSERT_TRUE(second.done) << second.error.value_or(QString()).toStdString();
    EXPECT_EQ(fileContent(pathOf(QStringLiteral("a.jpg"))), mediaBytes(QStringLiteral("a.jpg"), 5000));
    EXPECT_EQ(fileContent(pathOf(otherName)), mediaBytes(other, 300));

    // A caller's own name of that form is refused, whatever its case.
    ASSERT_TRUE(server.clearRequests());
    const Outcome refused = download(QStringLiteral("b.JPG.Part"), true, mediaAddress(QStringLiteral("b.jpg")));
    EXPECT_TRUE(refused.error);
    const QString path = folder + u"/c.mp4.PART";
    // No error callback is passed, so the refusal is observed through the missing job and the
    // missing requests.
    MediaCache().downloadTo([] {}, {}, path, mediaAddress(QStringLiteral("c.mp4")));
    EXPECT_EQ(MediaDownloadJob::runningFor(path), nullptr) << "no job starts for it";
    EXPECT_TRUE(methods().empty());
}

// The body of a lying answer goes on past the length it announced: the partial
// file must never grow beyond it, whatever the answer's form.
TEST_F(MediaCacheTest, ABodyLongerThanAnnouncedFailsAtTheAnnouncedLength)
{
    struct Case {
        const char *name;
        qint64 alreadyThere;
        bool ignoreRange;
    };
    // The three forms of answer: a fresh download, a resumed one, and a whole body sent although a
    // range was asked for. Each has its own name, so no case finds the files of another.
    const Case cases[] = {
        {"fresh.bin", 0, false},
        {"resumed.bin", 400, false},
        {"whole.bin", 400, true},
    };
    constexpr qint64 announced = 1000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // The surplus is 32 parts against 1000 announced bytes, so a job that read to the end of
        // the body would overshoot by far.
        setFile(name, {{"size", announced}, {"overrunBy", 32 * kMiB}, {"ignoreRange", c.ignoreRange}});
        if (c.alreadyThere)
            writeFile(partialPathOf(pathOf(name)), mediaBytes(name, c.alreadyThere));
        const Outcome outcome = download(name);
        EXPECT_TRUE(outcome.error);
        EXPECT_FALSE(outcome.done);
        EXPECT_FALSE(QFileInfo::exists(pathOf(name)));
        // QFileInfo gives size 0 for a missing file, so this holds whether the partial file is
        // kept or removed.
        EXPECT_LE(QFileInfo(partialPathOf(pathOf(name))).size(), announced);
        for (const qint64 received : outcome.received)
            EXPECT_LE(received, announced);
    }
}

// A length past the media bound, or past what the disk can take beside its reserve, is
// refused after the HEAD: no body is asked for and nothing on disk changes.
TEST_F(MediaCacheTest, ALengthOverTheBoundOrTheFreeSpaceIsRefusedBeforeWriting)
{
    constexpr qint64 kGiB = qint64(1) << 30;
    // As the probe's answer this leaves the size bound as the only ground for refusing the first
    // two rows.
    constexpr qint64 kFreeUnknown = -1;
    struct Case {
        const char *name;
        qint64 announced;
        qint64 free;
        QByteArray alreadyThere;   // in the partial file
        bool refused;
    };
    // "over.mp4" is one byte past the bound. "full-disk.mp4" needs three parts where two are left
    // beside the reserve, and "fits.mp4" needs three where four are left. The last row shows that
    // a file of one part is accepted even when the probe reports nothing free.
    const Case cases[] = {
        {"huge.mp4", 100 * kGiB, kFreeUnknown, {}, true},
        {"over.mp4", MediaDownloadJob::kMaxMediaBytes + 1, kFreeUnknown, "kept", true},
        {"full-disk.mp4", 3 * kMiB, MediaDownloadJob::kFreeSpaceReserve + 2 * kMiB, "kept", true},
        {"fits.mp4", 3 * kMiB, MediaDownloadJob::kFreeSpaceReserve + 4 * kMiB, {}, false},
        {"small-on-full-disk.jpg", kMiB, 0, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        setFile(name, {{"size", c.announced}});
        if (!c.alreadyThere.isEmpty())
            writeFile(partialPathOf(pathOf(name)), c.alreadyThere);
        const qint64 free = c.free;
        // Kept in the fixture, from which start copies it into the options of the next download.
        freeSpace = [free](const QString &) { return free; };
        ASSERT_TRUE(server.clearRequests());
        const Outcome outcome = download(name);
        EXPECT_EQ(bool(outcome.error), c.refused);
        if (c.refused) {
            EXPECT_EQ(methods(), std::vector<QString>{QStringLiteral("HEAD")});
            EXPECT_FALSE(QFileInfo::exists(pathOf(name)));
            // Presence must be as before: a planted partial file stays, and where there was none,
            // not even an empty one may appear.
            EXPECT_EQ(QFileInfo::exists(partialPathOf(pathOf(name))), !c.alreadyThere.isEmpty());
            if (!c.alreadyThere.isEmpty()) {
                EXPECT_EQ(fileContent(partialPathOf(pathOf(name))), c.alreadyThere);
            }
        } else {
            EXPECT_EQ(fileContent(pathOf(name)), mediaBytes(name, c.announced));
        }
    }
}

// A streaming server sends a 206 without a length, in chunks of its own size:
// whether the reply's buffer ever holds a whole part depends on them.
TEST_F(MediaCacheTest, ChunkedAnswersCompleteInPartsOfOneMebibyte)
{
    struct Case {
        qint64 size;
        qint64 alreadyThere;
        qint64 chunk;
        std::vector<qint64> received;
    };
    // A count that ends exactly on a part is reported twice, because an empty read follows it. In
    // the last row 100000 bytes are there already: after two more parts 948576 remain, a short
    // part that ends the body, so no value repeats. The second and third rows differ only in chunk
    // size and expect the same reports.
    const Case cases[] = {
        {500000, 0, 1000, {500000}},
        {kMiB, 0, 1000, {kMiB, kMiB}},
        {kMiB, 0, 4 * kMiB, {kMiB, kMiB}},
        {3 * kMiB, 0, 1000, {kMiB, 2 * kMiB, 3 * kMiB, 3 * kMiB}},
        {3 * kMiB, 100000, kMiB + kMiB / 2, {100000 + kMiB, 100000 + 2 * kMiB, 3 * kMiB}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " from " << c.alreadyThere << " in chunks of " << c.chunk);
        // All three numbers go into the name, so that rows of equal size do not find each other's
        // finished file.
        const QString name = QStringLiteral("chunked-%1-%2-%3.bin").arg(c.size).arg(c.alreadyThere).arg(c.chunk);
        setFile(name, {{"size", c.size}, {"chunked", c.chunk}});
        if (c.alreadyThere)
            writeFile(partialPathOf(pathOf(name)), mediaBytes(name, c.alreadyThere));
        ASSERT_TRUE(server.clearRequests());
        const Outcome outcome = download(name);
        ASSERT_TRUE(outcome.done) << outcome.error.value_or(QString()).toStdString();
        EXPECT_EQ(fileContent(pathOf(name)), mediaBytes(name, c.size));
        EXPECT_EQ(outcome.received, c.received);
        EXPECT_EQ(header(mediaRequests().back(), "range"), u"bytes=" + QString::number(c.alreadyThere) + u'-');
    }
}

TEST_F(MediaCacheTest, RefusesANameThatLeavesItsFolder)
{
    // The address is given explicitly, so the name alone is what gets refused, and this happens
    // before any request goes out.
    const Outcome outcome = download(QStringLiteral("../escape.mp4"), true, mediaAddress(QStringLiteral("escape.mp4")));
    EXPECT_TRUE(outcome.error);
    EXPECT_FALSE(QFileInfo::exists(folder + u"/../escape.mp4"));
    EXPECT_TRUE(methods().empty());
}

TEST_F(MediaCacheTest, DownloadToResumesIntoThePath)
{
    const QString name = QStringLiteral("copy.mp4");
    const QString path = folder + u"/copy.mp4";
    setFile(name, {{"size", 300000}});
    writeFile(partialPathOf(path), mediaBytes(name, 100000));
    bool done = false;
    // Here the caller picks the full path and done carries no argument. The partial file beside
    // that path is resumed just as in a download by name.
    MediaCache().downloadTo([&] { done = true; }, {}, path, mediaAddress(name));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kPatience));
    EXPECT_EQ(fileContent(path), mediaBytes(name, 300000));
    EXPECT_EQ(header(mediaRequests().back(), "range"), u"bytes=100000-");
}

TEST_F(MediaCacheTest, TheDefaultFolderIsCreated)
{
    EXPECT_EQ(MediaCache::defaultFolder(), dv::test::applicationSupportFolder() + u"/cache");
    // No step of this test makes the folder, so asking for its path has to be enough for it to
    // exist.
    EXPECT_TRUE(QFileInfo(MediaCache::defaultFolder()).isDir());
}

} // namespace
