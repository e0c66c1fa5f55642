/*
 * Drives the history page of one file from its JSON argument to the drawn text. A test opens the
 * page against a local server seeded with kSeed, waits until the page's bloc has finished loading,
 * then compares the bloc's entries, the text widgets and the requests the server recorded. Session
 * messages and opened links are collected in lists on the fixture. The server is started and
 * seeded before the session takes its base address, and the page is deleted before the session.
 */
#include "FilePartsFixture.h"
#include "LocalServer.h"
#include "QtPrinters.h"

#include "files/details/FileHistoryPage.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "platform/UrlOpener.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"

#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>

#include <boost/json/parse.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

class JoinedChannel : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// The id "p/1 ?" holds a slash, a space and a question mark, which cannot stand unescaped in one
// path segment. l-1 has a fractional platform, l-3 has no desc and p-2 has no log rows; the tests
// below rely on each of these.
constexpr const char *kSeed = R"({
 "accounts":[{"_id":"u-aftab","access_token":"tok-1","refresh_token":"ref-1"}],
 "data":{
  "property":[{"_id":"p/1 ?","user_ref":"u-aftab","trade_ref":1,"type":50,"code":{"auto":1024}},
              {"_id":"p-2","user_ref":"u-aftab","trade_ref":1,"type":50,"code":{"auto":1025}}],
  "property_log":[
   {"_id":"l-1","file_ref":"p/1 ?","user_ref":"u-aftab","type":1,"platform":2.9,
    "desc":"<b>ثبت فایل</b><br>با کد 1024<img src=\"http://127.0.0.1:1/tracker.png\">"},
   {"_id":"l-2","file_ref":"p/1 ?","user_ref":"u-aftab","type":2,"platform":1,
    "desc":"قیمت <a href=\"https://example.com/prices\">تغییر کرد</a> <a href=\"file:///etc/passwd\">پرونده</a>"},
   {"_id":"l-3","file_ref":"p/1 ?","user_ref":"u-aftab","type":3,"platform":1}]}
})";

class FileHistoryPageTest : public FilePartsTest {
protected:
    void SetUp() override
    {
        FilePartsTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        ASSERT_TRUE(server.seed(json::parse(kSeed)));
        // These must equal the tokens of account u-aftab in kSeed and be set before signIn() is
        // given the user.
        owner.accessToken = text("tok-1");
        owner.refreshToken = text("ref-1");
        signIn(owner);
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        session->onMessage = [this](const QString &message) { messages.append(message); };
        // The launcher captures the fixture, so TearDown() has to replace it before the fixture is
        // gone.
        UrlOpener::setLauncher([this](const QUrl &url) {
            launched.append(url.toString());
            return true;
        });
    }
    // The page was built on *session, so it goes first. gtest calls this even after a failed
    // ASSERT in SetUp(); page and session may then be null, and deleting or resetting null does
    // nothing.
    void TearDown() override
    {
        delete page;
        UrlOpener::setLauncher({});
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        FilePartsTest::TearDown();
    }
    FileHistoryPage *open(const QString &argument, int width = 900)
    {
        delete page;
        page = new FileHistoryPage(FileDetailsServices{hub(), *session, {}, {}}, argument, &window);
        window.resize(width, 700);
        page->setGeometry(0, 0, width, 700);
        page->show();
        return page;
    }
    bool loaded() const
    {
        return QTest::qWaitFor([&] { return !page->bloc().state().loading; }, 10000);
    }
    QStringList logPaths() const
    {
        QStringList paths;
        // Nothing is filtered by path: this lists every request recorded since the last
        // clearRequests().
        for (const json::value &entry : server.requests())
            paths.append(QString::fromStdString(std::string(entry.as_object().at("path").as_string())));
        return paths;
    }

    LocalServer server;
    JoinedChannel channel;
    std::unique_ptr<ApiSession> session;
    // Turns null if the window deletes the page as its child, so the deletes in open() and
    // TearDown() cannot hit a page that is already gone.
    QPointer<FileHistoryPage> page;
    QStringList messages;
    QStringList launched;
};

} // namespace

TEST_F(FileHistoryPageTest, EntriesAreShownAsFormattedTextThatReachesNothing)
{
    inBothAppearances([&] {
        server.clearRequests();
        open(u"{\"file_id\":\"p/1 ?\"}"_s, 1100);
        // Has to be checked before loaded(), which runs the event loop and lets the answer in.
        EXPECT_TRUE(page->showsProgress());
        save(page, u"file_history_loading"_s);
        ASSERT_TRUE(loaded());
        // The id travels as one path segment.
        EXPECT_TRUE(logPaths().contains(u"property/logs/p%2F1%20%3F"_s)) << logPaths().join(u", ").toStdString();

        const auto &entries = page->bloc().state().entries;
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].platform, 2);  // truncated
        EXPECT_EQ(entries[1].id, u"l-2"_s);
        EXPECT_FALSE(entries[2].desc);
        EXPECT_EQ(FileLogEntry::fromJson(entries[1].toJson()), entries[1]);

        clock.advance(50);
        const auto texts = page->entryTexts();
        // An entry without a desc still gets its own widget. In the first widget's plain text the
        // break becomes a newline and the picture becomes U+FFFC, the character Qt uses for an
        // embedded object.
        ASSERT_EQ(texts.size(), 3);
        // Markup is drawn, not shown: the bold run and the break are there, the tags are not.
        EXPECT_EQ(texts[0]->toPlainText(), text("ثبت فایل\nبا کد 1024\uFFFC"));
        EXPECT_TRUE(texts[0]->document()->toHtml().contains(u"font-weight:700"_s));
        EXPECT_TRUE(texts[2]->toPlainText().isEmpty());
        // The picture of the first entry was never asked for.
        EXPECT_FALSE(texts[0]->loadResource(QTextDocument::ImageResource, QUrl(u"http://127.0.0.1:1/tracker.png"_s)).isValid());
        // A 1100 wide window: a column of 700 with 200 on each side.
        EXPECT_EQ(texts[0]->parentWidget()->geometry().left(), 200);
        EXPECT_EQ(texts[0]->parentWidget()->width(), 700);

        // Three clicks go in and one comes out: the file and javascript addresses must raise no
        // signal and must not reach the launcher.
        QSignalSpy opened(texts[1], &RestrictedRichText::linkOpened);
        Q_EMIT texts[1]->anchorClicked(QUrl(u"https://example.com/prices"_s));
        Q_EMIT texts[1]->anchorClicked(QUrl(u"file:///etc/passwd"_s));
        Q_EMIT texts[1]->anchorClicked(QUrl(u"javascript:alert(1)"_s));
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.front().front().toUrl(), QUrl(u"https://example.com/prices"_s));
        EXPECT_EQ(launched, QStringList{u"https://example.com/prices"_s});
        launched.clear();
        save(page, u"file_history"_s);
    });
}

TEST_F(FileHistoryPageTest, APageLoadedBeforeItIsShownStillCentresTheColumn)
{
    // A tab builds its page, which loads and is sized before it shows: the column follows
    // the width the list has once it is shown.
    open(u"{\"file_id\":\"p/1 ?\"}"_s, 600);
    // Hidden while the load is still running, then widened from 600 to 1100: a column placed for
    // the first width would not start at (1100 - 700) / 2 = 200.
    page->hide();
    window.resize(1100, 700);
    page->setGeometry(0, 0, 1100, 700);
    ASSERT_TRUE(loaded());
    page->show();
    QCoreApplication::processEvents();
    const auto texts = page->entryTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts[0]->parentWidget()->geometry().left(), 200);
    EXPECT_EQ(texts[0]->parentWidget()->width(), 700);
}

TEST_F(FileHistoryPageTest, NoIdOrAFailedRequestEndsInTheEmptyBox)
{
    inBothAppearances([&] {
        for (const char *argument : {"{}", "not json", R"({"file_id":7})"}) {
            SCOPED_TRACE(argument);
            // Both lists are emptied for each argument, so the single request and the single
            // message below belong to that argument alone.
            server.clearRequests();
            messages.clear();
            open(text(argument));
            ASSERT_TRUE(loaded());
            EXPECT_EQ(logPaths(), QStringList{u"property/logs/"_s});
            EXPECT_TRUE(page->showsEmptyBox());
            // The server did not know the file: the client said so.
            EXPECT_EQ(messages.size(), 1);
        }
        save(page, u"file_history_empty"_s);
        // A file without a history.
        open(u"{\"file_id\":\"p-2\"}"_s);
        // p-2 is known to the server but has no log rows, so the empty box here comes from an
        // empty answer and not from a failed one.
        ASSERT_TRUE(loaded());
        EXPECT_TRUE(page->showsEmptyBox());
        EXPECT_TRUE(page->bloc().state().entries.empty());
    });
}
