#include "FakeAudioRecorder.h"
#include "FilePartsFixture.h"
#include "LocalServer.h"
#include "PageServer.h"
#include "TestFolders.h"

#include "common/media/NetworkImageLoader.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppText.h"
#include "common/text/LinkifiedText.h"
#include "messages/thread/ChatListView.h"
#include "messages/thread/MessageBubble.h"
#include "messages/thread/MessageMenu.h"
#include "messages/thread/MediaMessageBubble.h"
#include "messages/thread/MessageThread.h"
#include "messages/thread/TextMessageBubble.h"
#include "messages/thread/LinkPreviewCard.h"
#include "messages/thread/ThreadLook.h"
#include "platform/EnvConfig.h"
#include "platform/UrlOpener.h"
#include "services/linkpreview/LinkPreviewService.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QUrl>

#include <boost/json.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kNoon = 1748764800000; // a thread time in milliseconds

class ThreadBubblesTest : public FilePartsTest {
protected:
    void TearDown() override
    {
        UrlOpener::setLauncher({});
        delete thread;
        FilePartsTest::TearDown();
    }

    ThreadAuthor me() const { return ThreadAuthor{u"u-aftab"_s, u"املاک آفتاب"_s, {}, {}, ThreadRole::admin}; }
    ThreadAuthor other() const { return ThreadAuthor{u"a-reza"_s, u"رضا محمدی"_s, {}, {}, ThreadRole::agent}; }
    ThreadMessage textOf(const QString &id, const ThreadAuthor &author, const QString &body, qint64 at = kNoon) const
    {
        ThreadMessage message;
        message.id = id;
        message.author = author;
        message.text = body;
        message.createdAt = at;
        return message;
    }
    // A thread of the messages (newest first) in the window, laid out.
    MessageThread &show(std::vector<ThreadMessage> messages, int width = 900)
    {
        delete thread;
        thread = new MessageThread({}, nullptr, &hub(), &recorder, &window);
        MessageThread::Inputs inputs;
        inputs.messages = std::move(messages);
        inputs.currentUser = me();
        thread->setInputs(std::move(inputs));
        thread->setGeometry(0, 0, width, 700);
        thread->show();
        clock.advance(50);
        return *thread;
    }

    FakeAudioRecorder recorder;
    QPointer<MessageThread> thread;
};

} // namespace

// Each "#digits#" of a known file becomes its card, left to right without overlap;
// Persian digits count, and a code no file has stays text.
TEST_F(ThreadBubblesTest, FileCodesBecomeCardsOnlyForKnownFiles)
{
    const QStringList known{u"12"_s, u"34"_s, u"123"_s, u"5"_s};
    const auto exists = [&](const QString &digits) { return known.contains(digits); };
    struct Case {
        const char *text;
        std::vector<TextPiece> pieces;
    };
    const Case cases[] = {
        {"#12#34#", {{u"#12#"_s, 12}, {u"34#"_s, {}}}},
        {"فایل #۱۲۳# را ببین", {{u"فایل "_s, {}}, {u"#123#"_s, 123}, {u" را ببین"_s, {}}}},
        {"#5# و #999#", {{u"#5#"_s, 5}, {u" و #999#"_s, {}}}},
        {"بدون کد", {{u"بدون کد"_s, {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textPiecesOf(text(c.text), exists), c.pieces);
    }

    // In a bubble: the stored file 5 shows its card, 999 stays in the text.
    signIn(owner);
    addFile(1, 50, [](File &file) { file.autoCode = 5; });
    MessageThread &shown = show({textOf(u"m-1"_s, other(), u"#5# و #999#"_s)});
    auto *bubble = qobject_cast<TextMessageBubble *>(shown.list()->bubbleOf(u"m-1"_s));
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->cards().size(), 1);
    EXPECT_EQ(bubble->shownText(), u" و #999#"_s);
}

// One's own message stands at the right with its bottom-right corner square; someone
// else's at the left with the bottom-left one square.
TEST_F(ThreadBubblesTest, OwnMessagesStandAtTheRight)
{
    MessageThread &shown = show({textOf(u"mine"_s, me(), u"سلام"_s, kNoon + 1000), textOf(u"theirs"_s, other(), u"درود"_s)});
    MessageBubble *mine = shown.list()->bubbleOf(u"mine"_s);
    MessageBubble *theirs = shown.list()->bubbleOf(u"theirs"_s);
    ASSERT_TRUE(mine && theirs);
    EXPECT_TRUE(mine->isOwn());
    EXPECT_EQ(mine->cornerRadii(), (CornerRadii{21, 21, 0, 21}));
    EXPECT_EQ(theirs->cornerRadii(), (CornerRadii{21, 21, 21, 0}));
    const int rowWidth = mine->parentWidget()->width();
    EXPECT_EQ(mine->geometry().right() + 1, rowWidth - ChatListView::kSideMargin);
    EXPECT_LT(theirs->geometry().left(), rowWidth / 2);
}

// Messages of one author less than two minutes apart form a group: the name stands
// only over the first.
TEST_F(ThreadBubblesTest, OneAuthorsMessagesGroupWithinTwoMinutes)
{
    struct Case {
        const char *name;
        qint64 gapSeconds;
        bool grouped;
    };
    const Case cases[] = {{"119 s", 119, true}, {"121 s", 121, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageThread &shown = show({textOf(u"later"_s, other(), u"دوم"_s, kNoon + c.gapSeconds * 1000),
                                     textOf(u"earlier"_s, other(), u"اول"_s, kNoon)});
        const auto &rows = shown.list()->rows();
        ASSERT_EQ(rows.size(), 3u) << "the day's header and two messages";
        EXPECT_TRUE(rows[0].header);
        EXPECT_TRUE(rows[1].showName);
        EXPECT_EQ(rows[2].groupedWithPrevious, c.grouped);
        EXPECT_EQ(rows[2].showName, !c.grouped);
    }
}

// Reply and copy for everyone's text; edit and delete only on one's own; no copy where
// the bubble has nothing to copy.
TEST_F(ThreadBubblesTest, TheMenusOfOwnAndOthersMessages)
{
    const auto values = [](const std::vector<MessageMenuItem> &items) {
        std::vector<int> out;
        for (const MessageMenuItem &item : items)
            out.push_back(item.value);
        return out;
    };
    using M = MessageMenuItem;
    EXPECT_EQ(values(messageMenuItems(true, true)), (std::vector<int>{M::reply, M::copy, M::edit, M::remove}));
    EXPECT_EQ(values(messageMenuItems(true, false)), (std::vector<int>{M::reply, M::copy}));
    EXPECT_EQ(values(messageMenuItems(false, true)), (std::vector<int>{M::reply, M::edit, M::remove}));
    EXPECT_EQ(values(messageMenuItems(false, false)), (std::vector<int>{M::reply}));
    EXPECT_EQ(messageMenuItems(true, true).front().label, u"پاسخ به"_s);

    MessageThread &shown = show({textOf(u"mine"_s, me(), u"سلام"_s, kNoon + 1000), textOf(u"theirs"_s, other(), u"درود"_s)});
    EXPECT_EQ(values(shown.list()->bubbleOf(u"mine"_s)->menuItems()), (std::vector<int>{M::reply, M::copy, M::edit, M::remove}));
    EXPECT_EQ(values(shown.list()->bubbleOf(u"theirs"_s)->menuItems()), (std::vector<int>{M::reply, M::copy}));
}

// The footer: the time, and the seen count in groups of three digits.
TEST_F(ThreadBubblesTest, TheFooterShowsTimeAndSeenCount)
{
    ThreadMessage message = textOf(u"m"_s, other(), u"x"_s, kNoon);
    message.extra = ThreadExtra{std::nullopt, 1234};
    MessageFooter footer(message, Qt::black, Qt::LeftToRight, &window);
    EXPECT_EQ(footer.seenText(), u"1,234"_s);
    EXPECT_EQ(footer.timeText(), formatMessageTime(kNoon));
    EXPECT_EQ(formatMessageTime(1748764800), formatMessageTime(kNoon)) << "older notes count in seconds";
    EXPECT_EQ(formatMessageTime(kNoon), u"11:30"_s) << "Tehran time";
}

// A text message's addresses, numbers and mail addresses are plain text: nothing in a text
// bubble opens (its page's preview card does). A caption keeps its links, and they open only
// as safe addresses: web as http(s) with a host, a phone number as tel: with its digits, a
// mail address only without ":" or "/" before "@".
TEST_F(ThreadBubblesTest, TextIsPlainWhileCaptionsOpenOnlySafeAddresses)
{
    struct Case {
        const char *text;
        QStringList targets;
    };
    const Case cases[] = {
        {"سایت https://aftab.ir/p/1001 را ببین", {u"https://aftab.ir/p/1001"_s}},
        {"تماس 0912-123-4567 یا +989121234567", {u"tel:09121234567"_s, u"tel:+989121234567"_s}},
        {"ali@aftab.ir", {u"mailto:ali@aftab.ir"_s}},
        {"javascript:alert(document.cookie)//@aftab.ir", {}},
        {"file:///etc/passwd@aftab.ir", {}},
        {"ftp://aftab.ir/x", {}},
        {"https:///no-host", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList targets;
        for (const TextLink &link : findLinks(text(c.text)))
            targets.append(link.target);
        EXPECT_EQ(targets, c.targets);
    }

    QStringList opened;
    UrlOpener::setLauncher([&](const QUrl &url) {
        opened.append(url.toString());
        return true;
    });
    const QString body = u"۰۹۱۲۱۲۳۴۵۶۷ ali@aftab.ir https://aftab.ir/p/1001 javascript:alert(1)//@x.ir"_s;
    const auto clickAllOver = [](QWidget *widget) {
        for (int x = 0; x < widget->width(); x += 2) {
            for (int y = 4; y < widget->height(); y += 6)
                QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(x, y));
        }
    };

    // In a text bubble: the text as written, digits in ASCII, and no link at all.
    MessageThread &shown = show({textOf(u"t-1"_s, other(), body)});
    auto *bubble = qobject_cast<TextMessageBubble *>(shown.list()->bubbleOf(u"t-1"_s));
    ASSERT_TRUE(bubble);
    ASSERT_EQ(bubble->runs().size(), 1);
    EXPECT_EQ(bubble->shownText(), u"09121234567 ali@aftab.ir https://aftab.ir/p/1001 javascript:alert(1)//@x.ir"_s);
    EXPECT_TRUE(bubble->findChildren<LinkifiedText *>().isEmpty());
    EXPECT_EQ(bubble->runs().front()->cursor().shape(), Qt::ArrowCursor);
    clickAllOver(bubble->runs().front());
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u", "_s).toStdString();

    // In a caption: the links, and a click hands the opener only the safe addresses.
    ThreadMessage picture = textOf(u"p-1"_s, other(), QString());
    picture.kind = ThreadMessageKind::image;
    picture.extra = ThreadExtra{body, std::nullopt};
    MessageThread &pictures = show({picture});
    auto *media = qobject_cast<MediaMessageBubble *>(pictures.list()->bubbleOf(u"p-1"_s));
    ASSERT_TRUE(media);
    auto *caption = qobject_cast<LinkifiedText *>(media->captionWidget());
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->linkTargets(),
              (QStringList{u"tel:09121234567"_s, u"mailto:ali@aftab.ir"_s, u"https://aftab.ir/p/1001"_s}));
    clickAllOver(caption);
    opened.removeDuplicates();
    opened.sort();
    EXPECT_EQ(opened, (QStringList{u"https://aftab.ir/p/1001"_s, u"mailto:ali@aftab.ir"_s, u"tel:09121234567"_s}));
}

// The first web address of a text message is fetched once, and its preview, kept in the
// message through the replace callback, draws a card under the plain text: the page's
// picture, title, description and the host; a tap opens the address as written. A text
// without an address asks nothing, and the second address of a text is not fetched.
TEST_F(ThreadBubblesTest, TheFirstAddressOfATextPreviewsAsACardThatOpensIt)
{
    PageServer pages;
    pages.page("/og", R"(<title>x</title><meta property="og:title" content="ویلای باغ‌دار">
<meta property="og:description" content="دو طبقه، استخر و باغ میوه"><meta property="og:image" content="/front.png">)");
    pages.page("/front.png", pngOf({800, 400}, Qt::darkGreen), "image/png");
    LinkPreviewService::Options options;
    options.rules.agencyOrigin = QUrl(pages.origin() + u"/"_s);
    LinkPreviewService previews(std::move(options));
    DependencyScope::provide(&window, &previews);

    const QString address = pages.url(u"/og#top"_s);
    std::vector<ThreadMessage> messages{
        textOf(u"t-1"_s, other(), u"ببین "_s + address + u" و "_s + pages.url(u"/second"_s), kNoon + 1000),
        textOf(u"t-2"_s, me(), u"بدون نشانی"_s)};
    std::vector<int> replaced;
    MessageThread::Callbacks callbacks;
    callbacks.onReplaceMessage = [&](int index, const ThreadMessage &message) {
        replaced.push_back(index);
        messages[std::size_t(index)] = message;
        MessageThread::Inputs inputs = thread->inputs();
        inputs.messages = messages;
        thread->setInputs(std::move(inputs));
    };
    delete thread;
    thread = new MessageThread(std::move(callbacks), nullptr, &hub(), &recorder, &window);
    MessageThread::Inputs inputs;
    inputs.messages = messages;
    inputs.currentUser = me();
    thread->setInputs(std::move(inputs));
    thread->setGeometry(0, 0, 900, 700);
    thread->show();

    TextMessageBubble *bubble = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        clock.advance(16);
        bubble = qobject_cast<TextMessageBubble *>(thread->list()->bubbleOf(u"t-1"_s));
        return bubble && bubble->linkPreview() && !bubble->linkPreview()->picture().isNull();
    }, kPatience));
    EXPECT_EQ(replaced, std::vector<int>{0});
    const auto kept = LinkPreview::fromText(messages[0].previewData.value_or(QString()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->url, address);
    LinkPreviewCard *card = bubble->linkPreview();
    EXPECT_EQ(card->title()->text(), u"ویلای باغ‌دار"_s);
    EXPECT_EQ(card->description()->text(), u"دو طبقه، استخر و باغ میوه"_s);
    EXPECT_EQ(card->host()->text(), u"127.0.0.1"_s);
    EXPECT_EQ(card->pictureBox()->height(), LinkPreviewCard::kPictureHeight);
    EXPECT_GT(card->width(), 400) << "the bubble takes its whole width for the card";
    EXPECT_EQ(qobject_cast<TextMessageBubble *>(thread->list()->bubbleOf(u"t-2"_s))->linkPreview(), nullptr);

    QStringList opened;
    UrlOpener::setLauncher([&](const QUrl &url) {
        opened.append(url.toString());
        return true;
    });
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    EXPECT_EQ(opened, QStringList{address});
    EXPECT_EQ(pages.paths(), (QList<QByteArray>{"/og", "/front.png"}));
    delete thread;
    DependencyScope::withdraw(&window, &previews);
}

// Cards of someone else's and one's own message, with and without a picture, light and dark.
TEST_F(ThreadBubblesTest, PreviewCardPictures)
{
    PageServer pages;
    pages.page("/front.png", pngOf({640, 360}, QColor(0x4D, 0xB6, 0xAC)), "image/png");
    LinkPreviewService::Options options;
    options.rules.agencyOrigin = QUrl(pages.origin() + u"/"_s);
    LinkPreviewService previews(std::move(options));
    DependencyScope::provide(&window, &previews);
    ThreadMessage theirs = textOf(u"theirs"_s, other(), u"این فایل را ببینید https://aftab.ir/p/1001"_s);
    theirs.previewData = LinkPreview{u"https://aftab.ir/p/1001"_s, u"فروش آپارتمان ۹۵ متری در سعادت آباد"_s,
                                     u"دو خواب، طبقه چهارم با آسانسور و پارکینگ، نوساز، مشرف به پارک؛ قیمت توافقی و قابل معاوضه با ملک کوچکتر"_s,
                                     pages.url(u"/front.png"_s), u"aftab.ir"_s}
                             .toText();
    ThreadMessage mine = textOf(u"mine"_s, me(), u"https://divar.ir/s/tehran"_s, kNoon + 60000);
    mine.previewData = LinkPreview{u"https://divar.ir/s/tehran"_s, u"آگهی‌های تهران"_s, QString(), QString(), u"divar.ir"_s}.toText();
    inBothAppearances([&] {
        MessageThread &shown = show({mine, theirs});
        ASSERT_TRUE(QTest::qWaitFor([&] {
            clock.advance(16);
            auto *bubble = qobject_cast<TextMessageBubble *>(shown.list()->bubbleOf(u"theirs"_s));
            return bubble && bubble->linkPreview() && !bubble->linkPreview()->picture().isNull();
        }, kPatience));
        clock.advance(50);
        auto *own = qobject_cast<TextMessageBubble *>(shown.list()->bubbleOf(u"mine"_s));
        ASSERT_TRUE(own && own->linkPreview());
        EXPECT_EQ(own->linkPreview()->pictureBox(), nullptr) << "a page without a picture keeps no box for one";
        EXPECT_FALSE(own->linkPreview()->description()->isVisible());
        save(&shown, u"thread_link_previews"_s);
    });
    delete thread;
    DependencyScope::withdraw(&window, &previews);
}

// A message's picture comes from the web only: an http or https link, or a key of the media
// host without dot segments. A local file, by link, by path or climbing out of the working
// folder, is never read, and nothing is asked of anyone for it.
TEST_F(ThreadBubblesTest, APictureBoxFetchesOnlyWebLinksAndMediaKeys)
{
    LocalServer server;
    QString error;
    ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
    ASSERT_TRUE(server.seed(boost::json::object{
        {"data", {{"media", {{"files", {{"p.png", {{"base64", png.toBase64().toStdString()}}}}}}}}}}));
    const QString media = server.baseUrl() + u"media/"_s;
    EnvConfig::instance().set(QString::fromUtf16(kEnvMediaBaseUrl), media);
    const QString local = QDir(applicationSupportFolder()).filePath(u"local.png"_s);
    ASSERT_TRUE(red.save(local, "PNG"));

    struct Case {
        const char *name;
        QString uri;
        std::optional<QString> address; // none: nothing is fetched
    };
    const Case cases[] = {
        {"a web link", media + u"p.png"_s, media + u"p.png"_s},
        {"a media key", u"p.png"_s, media + u"p.png"_s},
        {"a file link", QUrl::fromLocalFile(local).toString(), std::nullopt},
        {"an absolute path", local, std::nullopt},
        {"a path that climbs out of the working folder", QDir::current().relativeFilePath(local), std::nullopt},
        {"a key that climbs", u"../media/p.png"_s, std::nullopt},
        {"a key that climbs, encoded", u"%2e%2e/media/p.png"_s, std::nullopt},
        {"a key with a dot segment", u"a/./p.png"_s, std::nullopt},
        {"a key behind a backslash", u"..\\p.png"_s, std::nullopt},
        {"a host without a scheme", u"//127.0.0.1:"_s + QString::number(server.port()) + u"/media/p.png"_s, std::nullopt},
        {"qrc", u"qrc:/image/p.png"_s, std::nullopt},
        {"data", u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64()), std::nullopt},
        {"ftp", u"ftp://127.0.0.1/p.png"_s, std::nullopt},
        {"nothing", QString(), std::nullopt},
    };
    ASSERT_TRUE(server.clearRequests());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetworkImageLoader::instance().clearMemory();
        auto *box = new MessageMediaBox(ThreadMessageKind::image, c.uri, CornerRadii::all(10), Qt::white, &window);
        box->setGeometry(0, 0, 300, 200);
        box->show();
        EXPECT_EQ(box->address() ? std::optional<QString>(box->address()->toString()) : std::nullopt, c.address);
        if (c.address) {
            EXPECT_TRUE(QTest::qWaitFor([box] { return box->isLoaded(); }, kPatience));
        } else {
            NetworkImageLoader::instance().waitForWorkers();
            clock.advance(50);
            EXPECT_FALSE(box->isLoaded());
        }
        delete box;
    }
    for (const auto &request : server.requests())
        EXPECT_EQ(request.at("path").as_string(), "/media/p.png");
    EnvConfig::instance().loadText(QString(), QString());
}
