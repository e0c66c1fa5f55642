/*
 * Drives the conversation list and the conversation page as real widgets inside a fake navigator,
 * using the services of the shared chat fixture. A test opens a page at a chosen width, sends it
 * mouse events or bloc events, waits until the bloc's state or a widget shows the outcome, and
 * then checks labels, menus, routes and the requests that were sent. Time-driven steps such as
 * long presses and sheet animations move with the fixture's clock, so a test has to advance it.
 * Some tests also save pictures of the navigator, light and dark. The last test needs no page: it
 * checks the wallpaper's colour arithmetic on tiny images.
 */
#include "ChatFixture.h"
#include "FakeAudioRecorder.h"
#include "FakeNavigator.h"
#include "PageServer.h"
#include "ScreenPictures.h"
#include "StandInPictures.h"

#include "common/desktop/AppGlobals.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/Sheets.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteArguments.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "messages/chat/ConversationListPage.h"
#include "messages/chat/ConversationPage.h"
#include "messages/thread/ChatListView.h"
#include "messages/thread/MessageBubble.h"
#include "messages/thread/MessageComposer.h"
#include "messages/thread/MessageMenu.h"
#include "messages/thread/MessageThread.h"
#include "messages/thread/LinkPreviewCard.h"
#include "messages/thread/TextMessageBubble.h"
#include "messages/thread/ThreadWallpaper.h"
#include "services/linkpreview/LinkPreviewService.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// Owns the navigator and at most one list and one conversation page at a time, both children of
// that navigator. Opening a page again deletes the one before, so a reference from an earlier
// openList or openPage call must not be used after the next call of the same helper.
class ChatPagesTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        // The day and the night wallpaper differ in name by "_night" before the extension:
        // img_wall_19.webp and img_wall_19_night.webp. Both are written before the assets
        // directory is set, so a page opened in either appearance finds its file.
        for (const bool night : {false, true}) {
            const QString path = assets.path() + u"/image/wallpaper/img_wall_19"_s + (night ? u"_night"_s : QString()) + u".webp"_s;
            QDir().mkpath(QFileInfo(path).absolutePath());
            // Saving returns false when Qt has no WebP writer; the assertion then ends SetUp here,
            // with the reason visible, instead of leaving later tests to miss a wallpaper.
            ASSERT_TRUE(standInChatWall(night).save(path, "WEBP", 90));
        }
        AppGlobals::setAssetsDirectory(assets.path());
        // Child widgets inherit the layout direction, so setting it on the navigator lays out the
        // pages opened in it from right to left.
        navigator.setLayoutDirection(Qt::RightToLeft);
        navigator.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        AppGlobals::setRootNavigator(&navigator);
    }
    void TearDown() override
    {
        // Open routes go first, then the pages, and the base fixture last, because the pages were
        // built with its services().
        for (auto *route : ModalRoute::openRoutes(&navigator))
            delete route;
        delete list;
        delete page;
        AppGlobals::setAssetsDirectory({});
        ChatTest::TearDown();
    }
    ConversationListPage &openList(int width)
    {
        // Deleting through a QPointer is harmless when there is no list yet or a test has already
        // deleted it, since the pointer is null then.
        delete list;
        navigator.resize(width, 760);
        list = new ConversationListPage(services(), &navigator);
        list->setGeometry(0, 0, width, 760);
        list->show();
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot
        // stand in a function that returns a reference. A list that stays empty is therefore
        // reported here, and the test goes on.
        EXPECT_TRUE(idle([&] { return !list->cards().isEmpty(); }));
        QApplication::processEvents();
        return *list;
    }
    ConversationPage &openPage(const QString &id, int width = 900)
    {
        const QString query = queryOf(id);
        delete page;
        navigator.resize(width, 760);
        page = new ConversationPage(services(), query, &recorder, &navigator);
        page->setGeometry(0, 0, width, 760);
        page->show();
        // Waits for the conversation itself, not for its messages; a test that needs a message or
        // its picture has to wait for that as well.
        EXPECT_TRUE(idle([&] { return page->bloc().state().conversation.has_value(); }));
        clock.advance(50);
        return *page;
    }
    ModalRoute *top() const { return ModalRoute::topmost(&navigator); }
    // The conversation's delete sheet, once asked for m3: it asks first, and its yes
    // deletes m3 on the server.
    void confirmTheDeleteOfM3(ConversationPage &shown)
    {
        // The sheet comes up on the fixture's clock, so the clock is moved, by at most 3000 ms,
        // until the topmost route is the sheet. A failed ASSERT leaves this helper only, not the
        // test that called it.
        ASSERT_TRUE(clock.advanceUntil([&] { return qobject_cast<MessageSheetRoute *>(top()) != nullptr; }, 3000));
        auto *sheet = qobject_cast<MessageSheetRoute *>(top());
        settle(sheet);
        EXPECT_EQ(sheet->sheet().title, u"آیا مطمئن هستید؟"_s);
        EXPECT_EQ(sheet->sheet().message, u"بعد از حذف یادداشت ،قادر به برگرداندن آن نخواهید بود!"_s);
        EXPECT_EQ(sheet->sheet().secondLabel, u"منصـــرف شدم"_s);
        EXPECT_TRUE(sheet->sheet().animationFile.value_or(QString()).endsWith(u"/lottie/anim_delete.json"_s));
        EXPECT_TRUE(sent("DELETE").isEmpty()) << "nothing before the answer";
        // The QPointer turns null when the sheet is destroyed, so the closing can be followed
        // after the click without touching a dead object.
        QPointer<MessageSheetRoute> closing(sheet);
        QTest::mouseClick(sheet->buttons().front(), Qt::LeftButton);
        ASSERT_TRUE(gone(closing, clock));
        // The conversation starts with three messages, m3, m2 and m1, so a size of 2 means that
        // the state has dropped one.
        ASSERT_TRUE(idle([&] { return shown.bloc().state().messages->size() == 2; }));
        EXPECT_EQ(sent("DELETE"), QStringList{u"conversation/message/delete/m3 {}"_s});
    }
    static QAbstractButton *buttonTitled(QWidget *in, const QString &title)
    {
        // Compares the accessible name too, so a button is also found when its title is not in
        // text(). The first match wins, and no match gives null.
        for (auto *button : in->findChildren<QAbstractButton *>())
            if (button->text() == title || button->accessibleName() == title)
                return button;
        return nullptr;
    }

    // Declared first and so destroyed last: the directory with the wallpapers is removed after the
    // widgets are gone.
    QTemporaryDir assets;
    FakeNavigator navigator{u"/chat_list"_s};
    // Declared after the navigator and so destroyed before it. A conversation page holds this
    // recorder's address, which is why TearDown deletes the page itself rather than leaving it to
    // the navigator's destructor.
    FakeAudioRecorder recorder;
    QPointer<ConversationListPage> list;
    QPointer<ConversationPage> page;
};

// A page's picture for the previews: a house under a sky, drawn.
QByteArray housePicturePng()
{
    QImage image(800, 420, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 420);
    sky.setColorAt(0, QColor(0x64, 0xB5, 0xF6));
    sky.setColorAt(1, QColor(0xE3, 0xF2, 0xFD));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(0, 330, 800, 90), QColor(0x81, 0xC7, 0x84));
    // Painted from back to front. The walls run from y 190 to 350, 20 pixels into the ground that
    // begins at 330, and the door below ends at the same 350, so the house stands on the grass.
    painter.fillRect(QRect(280, 190, 240, 160), QColor(0xFF, 0xE0, 0xB2));
    // Brush and pen matter to the roof's polygon alone; fillRect uses the colour it is given.
    painter.setBrush(QColor(0xBF, 0x36, 0x0C));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({QPoint(260, 195), QPoint(400, 90), QPoint(540, 195)}));
    painter.fillRect(QRect(375, 270, 50, 80), QColor(0x6D, 0x4C, 0x41));
    painter.fillRect(QRect(305, 220, 45, 40), QColor(0x90, 0xCA, 0xF9));
    painter.fillRect(QRect(450, 220, 45, 40), QColor(0x90, 0xCA, 0xF9));
    // Painting has to be finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// A count above 0 is a red pill with the number; none or 0 keeps the pill's height free.
// Without a last message the second line is empty and there is no date.
TEST_F(ChatPagesTest, ACardShowsItsCountOrKeepsItsPlace)
{
    struct Case {
        const char *record;
        QString badge;
        bool date;
    };
    // The date hangs on there being a last message, not on its "create": the second record has no
    // time and still expects a date label. A count of 1234 is written out in full, without a
    // separator or a cap.
    const Case cases[] = {
        {R"({"_id":"a","count":3,"last_message":{"message":"آخرین","create":1748760000000}})", u"3"_s, true},
        {R"({"_id":"a","count":0,"last_message":{"message":"آخرین"}})", QString(), true},
        {R"({"_id":"a"})", QString(), false},
        {R"({"_id":"a","count":1234})", u"1234"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        ConversationCard card(Conversation::fromJson(json::parse(c.record).as_object()), &window);
        // No layout holds the card here, so it gets its preferred height by hand.
        card.resize(600, card.sizeHint().height());
        card.show();
        QApplication::processEvents();
        ConversationBadge *badge = card.badge();
        EXPECT_EQ(badge->showsCount(), !c.badge.isEmpty());
        EXPECT_EQ(badge->text(), c.badge);
        EXPECT_EQ(badge->height(), ConversationBadge::kHeight) << "the place stays without a count";
        if (!c.badge.isEmpty()) {
            // At least as wide as it is high, so a single digit does not squeeze the pill.
            EXPECT_GE(badge->width(), ConversationBadge::kHeight);
        }
        EXPECT_EQ(card.date() != nullptr, c.date);
        if (!c.date) {
            EXPECT_EQ(card.lastMessage()->text(), QString());
        }
    }
    ConversationCard dated(Conversation::fromJson(json::parse(cases[0].record).as_object()), &window);
    EXPECT_EQ(dated.date()->text(), formatJalaliDate(1748760000000));
}

// The column is at most 700 wide and centred: margins of 150 at 1000, none up to 700.
TEST_F(ChatPagesTest, TheListIsAColumnOfAtMost700)
{
    struct Case {
        int width;
        int margin;
    };
    // The margin is half of what exceeds 700: (1000 - 700) / 2 = 150 and (1600 - 700) / 2 = 450.
    // At 701 the one spare pixel cannot be split, and the margin is 0.
    for (const Case c : {Case{1000, 150}, Case{700, 0}, Case{701, 0}, Case{520, 0}, Case{1600, 450}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ConversationListPage::sideMargin(c.width), c.margin);
    }
    ConversationListPage &shown = openList(1000);
    EXPECT_EQ(shown.currentSideMargin(), 150);
    ASSERT_EQ(shown.cards().size(), 2);
    EXPECT_EQ(shown.cards()[0]->name()->text(), u"اطلاعیه های دفتر"_s);
    EXPECT_NEAR(shown.cards()[0]->width(), 700, 1);
    // openList set the page's geometry by hand, so the page is resized along with the navigator.
    navigator.resize(640, 760);
    shown.resize(640, 760);
    QApplication::processEvents();
    EXPECT_EQ(shown.currentSideMargin(), 0);
}

// A tap pushes the conversation page with the conversation's JSON, all ten keys.
TEST_F(ChatPagesTest, ATapOpensTheConversationWithItsWholeRecord)
{
    ConversationListPage &shown = openList(900);
    QTest::mouseClick(shown.cards()[1], Qt::LeftButton);
    ASSERT_FALSE(navigator.pushed.isEmpty());
    const QString location = navigator.pushed.back();
    EXPECT_TRUE(location.contains(u"message_list?"_s)) << location.toStdString();
    const std::optional<json::object> query = routeJsonArgument(location, u"query"_s);
    ASSERT_TRUE(query);
    std::vector<std::string> keys;
    for (const auto &entry : *query)
        keys.emplace_back(entry.key());
    // Boost.JSON walks an object in insertion order, so comparing with a vector checks the order
    // of the keys as well as their presence. Keys without a value must be there too, as the null
    // description below shows.
    EXPECT_EQ(keys, (std::vector<std::string>{"_id", "members_count", "count", "server", "admins", "description",
                                              "last_message", "type", "image", "name"}));
    EXPECT_EQ(query->at("_id").as_string(), "c-read");
    EXPECT_TRUE(query->at("description").is_null());
    EXPECT_EQ(query->at("last_message").at("_id").as_string(), "r1");
}

// An admin gets the composer and the options "حذف" and "ویرایش"; a reader only reads.
// The bubble's own menu offers copy alone.
TEST_F(ChatPagesTest, OnlyAdminsPostEditAndDelete)
{
    struct Case {
        const char *conversation;
        bool manages;
        const char *message;
    };
    for (const Case c : {Case{"c-own", true, "m1"}, Case{"c-read", false, "r1"}}) {
        SCOPED_TRACE(c.conversation);
        ConversationPage &shown = openPage(QString::fromUtf8(c.conversation));
        EXPECT_EQ(shown.thread()->composer()->isVisible(), c.manages);
        EXPECT_TRUE(shown.header()->name()->text().startsWith(c.manages ? u"اطلاعیه"_s : u"تیم"_s));
        MessageBubble *bubble = shown.thread()->list()->bubbleOf(QString::fromUtf8(c.message));
        ASSERT_TRUE(bubble);
        // A right click opens the menu, for an admin only: copy, edit and delete, no reply.
        QTest::mouseClick(bubble, Qt::RightButton, {}, bubble->rect().center());
        MessageMenu *menu = MessageMenu::openIn(bubble);
        EXPECT_EQ(menu != nullptr, c.manages);
        if (menu) {
            std::vector<int> values;
            QStringList labels;
            for (const MessageMenuItem &item : menu->items()) {
                values.push_back(item.value);
                labels.append(item.label);
            }
            EXPECT_EQ(values, (std::vector<int>{MessageMenuItem::copy, MessageMenuItem::edit, MessageMenuItem::remove}));
            EXPECT_EQ(labels, (QStringList{u"کپی"_s, u"ویرایش"_s, u"حذف"_s}));
            // Choosing edit must reach the bloc: the message becomes the edited one and its text
            // goes into the composer's controller.
            menu->choose(MessageMenuItem::edit);
            ASSERT_TRUE(idle([&] { return shown.bloc().state().editingMessage.has_value(); }));
            EXPECT_EQ(shown.bloc().state().editingMessage->id, u"m1"_s);
            EXPECT_EQ(shown.bloc().state().textController->text(), u"اول"_s);
            // Leaves edit mode again. Otherwise the wait after the options' edit button, further
            // down, would be met at once by this first edit and prove nothing.
            shown.bloc().add(ClearChatEdit{});
            ASSERT_TRUE(idle([&] { return !shown.bloc().state().editingMessage.has_value(); }));
        }
        // A long press opens the options, for an admin only.
        const int routesBefore = int(ModalRoute::openRoutes(&navigator).size());
        QTest::mousePress(bubble, Qt::LeftButton, {}, bubble->rect().center());
        // The button stays down while the clock moves by the long-press time; released earlier,
        // the press would be a plain click.
        clock.advance(MessageBubble::kOptionsPressMs);
        QTest::mouseRelease(bubble, Qt::LeftButton, {}, bubble->rect().center());
        if (!c.manages) {
            EXPECT_EQ(int(ModalRoute::openRoutes(&navigator).size()), routesBefore);
            // Asking for the options directly gives null too, so the refusal lies in
            // showMessageOptions and not just in the gesture.
            EXPECT_EQ(showMessageOptions(shown.bloc(), &shown, bubble->message()), nullptr);
            continue;
        }
        auto *options = qobject_cast<AppDialog *>(top());
        ASSERT_TRUE(options) << "the long press opened the options";
        settle(options);
        ASSERT_TRUE(buttonTitled(options->body(), u"حذف"_s));
        QAbstractButton *edit = buttonTitled(options->body(), u"ویرایش"_s);
        ASSERT_TRUE(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(idle([&] { return shown.bloc().state().editingMessage.has_value(); }));
        EXPECT_EQ(shown.bloc().state().textController->text(), u"اول"_s);
    }
}

// Delete from the options asks first; the confirmed delete reaches the server.
TEST_F(ChatPagesTest, DeleteAsksBeforeItGoes)
{
    ConversationPage &shown = openPage(u"c-own"_s);
    // The newest message comes first, so the front is m3. It is taken as a copy, which stays valid
    // when the list loses the message.
    const ThreadMessage m3 = shown.bloc().state().messages->front();
    AppDialog *options = showMessageOptions(shown.bloc(), &shown, m3);
    ASSERT_TRUE(options);
    settle(options);
    QTest::mouseClick(buttonTitled(options->body(), u"حذف"_s), Qt::LeftButton);
    confirmTheDeleteOfM3(shown);
}

// The menu's delete asks with the conversation's sheet; a picture's menu copies its
// caption and deletes, and offers no edit, which the page makes of texts only.
TEST_F(ChatPagesTest, TheMenuDeletesThroughTheConversationsSheet)
{
    ConversationPage &shown = openPage(u"c-own"_s);
    MessageBubble *picture = shown.thread()->list()->bubbleOf(u"m3"_s);
    ASSERT_TRUE(picture);
    // The click goes to the footer, a part of the bubble, yet the menu is looked up on the bubble
    // itself.
    QTest::mouseClick(picture->footer(), Qt::RightButton, {}, picture->footer()->rect().center());
    MessageMenu *menu = MessageMenu::openIn(picture);
    ASSERT_TRUE(menu);
    std::vector<int> values;
    for (const MessageMenuItem &item : menu->items())
        values.push_back(item.value);
    EXPECT_EQ(values, (std::vector<int>{MessageMenuItem::copy, MessageMenuItem::remove}));
    menu->choose(MessageMenuItem::remove);
    confirmTheDeleteOfM3(shown);
}

// A text posted with a web address shows, under its plain text, the card of the page it
// names (fetched once, kept in the message's preview through the page's holder); light
// and dark.
TEST_F(ChatPagesTest, APostedLinkShowsThePagesCard)
{
    PageServer site;
    site.page("/site/", R"(<html><head><meta charset="utf-8"><title>دراونل</title>
<meta property="og:title" content="آپارتمان ۱۲۰ متری نوساز در ونک">
<meta property="og:description" content="سه خواب، نورگیر عالی، پارکینگ و انباری؛ نزدیک مترو و پارک. بازدید با هماهنگی.">
<meta property="og:image" content="/front.png"></head></html>)");
    site.page("/front.png", housePicturePng(), "image/png");
    LinkPreviewService::Options options;
    options.rules.agencyOrigin = QUrl(site.origin() + u"/"_s);
    // A local object that the navigator's scope only points to. It has to be provided before the
    // page opens, and withdrawn before this test returns, because the navigator lives longer.
    LinkPreviewService previews(std::move(options));
    DependencyScope::provide(&navigator, &previews);
    const QString address = site.url(u"/site/"_s);
    bool posted = false;
    inBothAppearances([&] {
        ConversationPage &shown = openPage(u"c-own"_s, 1000);
        ASSERT_TRUE(waitForAssetPictures());
        // The body runs once per appearance, but the text is posted in the first run only:
        // std::exchange returns false then and true afterwards. The second run opens a new page
        // and finds the message already in the conversation.
        if (!std::exchange(posted, true))
            shown.bloc().add(SendChatText{u"آگهی تازه را ببینید: "_s + address});
        TextMessageBubble *bubble = nullptr;
        // The card is built up in steps, and the wait follows them: the message gets its preview
        // data, its bubble gets a card, and the card gets its picture. The empty check comes first
        // because front() on an empty vector is undefined.
        ASSERT_TRUE(idle([&] {
            QApplication::processEvents();
            const auto &messages = *shown.bloc().state().messages;
            if (messages.empty() || !messages.front().previewData)
                return false;
            bubble = qobject_cast<TextMessageBubble *>(shown.thread()->list()->bubbleOf(messages.front().id));
            return bubble && bubble->linkPreview() && !bubble->linkPreview()->picture().isNull();
        }));
        // The title comes from og:title, not from the page's <title>, which holds a different
        // text. The host line has neither scheme nor path, while the bubble keeps the full
        // address.
        EXPECT_EQ(bubble->linkPreview()->title()->text(), u"آپارتمان ۱۲۰ متری نوساز در ونک"_s);
        EXPECT_EQ(bubble->linkPreview()->host()->text(), u"127.0.0.1"_s);
        EXPECT_EQ(bubble->shownText(), u"آگهی تازه را ببینید: "_s + address);
        clock.advance(50);
        save(&navigator, u"message_list_link_preview"_s);
    });
    // Two appearances, yet one request for the page and then one for its picture: the second run
    // must show the card without fetching again.
    EXPECT_EQ(site.paths(), (QList<QByteArray>{"/site/", "/front.png"})) << "each fetched once";
    DependencyScope::withdraw(&navigator, &previews);
    // Deleted here, while the preview service still exists; TearDown would run after that local is
    // destroyed.
    delete page;
}

// The list and an administered conversation, light and dark.
TEST_F(ChatPagesTest, Pictures)
{
    inBothAppearances([&] {
        openList(1000);
        save(&navigator, u"chat_list"_s);
        // The list fills the same area of the navigator as the page, so it goes before the
        // conversation is pictured. The QPointer turns null, which keeps the next openList from
        // deleting it twice.
        delete list;
        ConversationPage &shown = openPage(u"c-own"_s, 1000);
        ASSERT_TRUE(waitForAssetPictures());
        clock.advance(50);
        EXPECT_FALSE(shown.wallpaper()->tintedTile().isNull());
        save(&navigator, u"message_list"_s);
        // Deletes the page behind `shown`, which must not be used from here on.
        openPage(u"c-read"_s, 700);
        clock.advance(50);
        save(&navigator, u"message_list_reader"_s);
    });
}

// A thread longer than its page scrolls with the kit's thin bar over the wallpaper; the
// platform's bar, with its light groove and arrows, stood out white at night.
TEST_F(ChatPagesTest, TheThreadsScrollBarLetsTheWallpaperThroughAtNight)
{
    useAppearance(true);
    ConversationPage &shown = openPage(u"c-own"_s, 900);
    ASSERT_TRUE(waitForAssetPictures());
    // At a height of 260 the three messages no longer fit, which brings up the scroll bar.
    shown.setGeometry(0, 0, 900, 260);
    clock.advance(50);
    QApplication::processEvents();
    auto *thread = shown.findChild<ChatListView *>();
    ASSERT_NE(thread, nullptr);
    QScrollBar *bar = thread->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible()) << "the thread overflows its page";
    // Moves the handle to the bottom, so the point probed near the top lies on the bare groove.
    bar->setValue(bar->maximum());
    const QImage drawn = shown.grab().toImage();
    // Near the top, away from the handle at the bottom: the groove.
    const QPoint groove = bar->mapTo(&shown, QPoint(bar->width() / 2, 16)) * drawn.devicePixelRatio();
    // qGray runs from 0 to 255, so a white groove would give 255 and fail, while one that shows
    // the night wallpaper stays in the darker half.
    EXPECT_LT(qGray(drawn.pixel(groove)), 128) << "the groove is not painted light";
    useAppearance(false);
}

// The composer's picture path opens Qt's file dialog wide enough for all its Persian
// column titles: none is left behind the list's edge.
TEST_F(ChatPagesTest, TheAttachmentDialogShowsEveryColumn)
{
    ConversationPage &shown = openPage(u"c-own"_s, 900);
    auto *attach = shown.findChild<QWidget *>(u"attachment"_s);
    ASSERT_NE(attach, nullptr);
    QTest::mouseClick(attach, Qt::LeftButton, {}, attach->rect().center());
    auto *thread = shown.findChild<MessageThread *>();
    ASSERT_TRUE(idle([&] { return thread->fileDialog() && thread->fileDialog()->isVisible(); }));
    QFileDialog *dialog = thread->fileDialog();
    // The file list is a child widget only in Qt's own dialog; a native platform dialog would have
    // none, and the next assertion would stop the test.
    auto *files = dialog->findChild<QTreeView *>();
    ASSERT_NE(files, nullptr);
    QApplication::processEvents();
    // The header's length is the sum of its column widths. Columns of 620 in a viewport of 640
    // fit; 660 would push the last one out of sight. The dialog's width is printed on failure.
    EXPECT_LE(files->header()->length(), files->viewport()->width()) << dialog->width();
    // Closes the dialog without choosing a file, so nothing is attached.
    dialog->reject();
}

// The conversation's wallpaper adds its colour at 90 % to the picture, alpha as well: a
// picture's transparent ground takes the colour rather than showing the bare page.
TEST(ThreadWallpaperTest, PlusAddsTheColourToAlphaToo)
{
    const QColor colour(0xAF, 0xCC, 0xDC);
    // Each channel is the premultiplied pixel plus 90 % of the colour, capped at 255. For red on
    // the dark ground that is 16 + 0.9 * 175 = 173.5, rounded to 174 or 0xAE. On the transparent
    // ground alpha is 0.9 * 255, about 230, and dividing it out again gives the plain colour.
    // Half-transparent black reaches 128 + 230, capped at 255, so red stays at 158 or 0x9E.
    const struct {
        const char *what;
        QRgb pixel; // not premultiplied
        QRgb drawn;
    } cases[] = {
        {"an opaque light ground is lightened to white", qRgba(0xF4, 0xF1, 0xEA, 255), qRgba(255, 255, 255, 255)},
        {"an opaque dark ground takes the colour", qRgba(0x10, 0x10, 0x10, 255), qRgba(0xAE, 0xC8, 0xD6, 255)},
        {"a transparent ground is the colour at 90 %", qRgba(0, 0, 0, 0), qRgba(0xAF, 0xCC, 0xDC, 230)},
        {"a half-transparent black becomes opaque", qRgba(0, 0, 0, 128), qRgba(0x9E, 0xB8, 0xC6, 255)},
    };
    for (const auto &c : cases) {
        QImage tile(2, 1, QImage::Format_ARGB32);
        // fromRgba keeps the alpha; a QColor built straight from the QRgb would be opaque and
        // spoil the two transparent cases.
        tile.fill(QColor::fromRgba(c.pixel));
        const QRgb drawn = ThreadWallpaper::plus(tile, colour, ThreadWallpaper::kPlusOpacity).pixel(1, 0);
        // Alpha has to match exactly, while the colours may be off by 1 through rounding when they
        // are premultiplied and divided back.
        EXPECT_EQ(qAlpha(drawn), qAlpha(c.drawn)) << c.what;
        EXPECT_NEAR(qRed(drawn), qRed(c.drawn), 1) << c.what;
        EXPECT_NEAR(qGreen(drawn), qGreen(c.drawn), 1) << c.what;
        EXPECT_NEAR(qBlue(drawn), qBlue(c.drawn), 1) << c.what;
    }
}
