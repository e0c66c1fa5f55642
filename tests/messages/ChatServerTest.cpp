#include "ChatFixture.h"

#include "server/JsonFields.h"

#include <QtCore/QTemporaryDir>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

using ChatServerTest = ChatTest;

std::vector<std::string> chatKeysOf(const json::object &object)
{
    std::vector<std::string> keys;
    for (const auto &entry : object)
        keys.emplace_back(entry.key());
    return keys;
}

const ThreadMessage &chatMessageWithId(const std::vector<ThreadMessage> &messages, const QString &id)
{
    static const ThreadMessage none;
    for (const ThreadMessage &message : messages)
        if (message.id == id)
            return message;
    return none;
}

} // namespace

// Both records write every key in their order, absent ones as null, and keep a number
// as the server wrote it.
TEST(ChatRecordsTest, RecordsWriteEveryKeyInOrderAndKeepNumbersAsRead)
{
    const Conversation conversation = Conversation::fromJson(
        json::parse(R"({"name":"n","_id":"c","count":2.5,"last_message":{"create":1748760000000,"message":"m"}})").as_object());
    const json::object written = conversation.toJson();
    EXPECT_EQ(chatKeysOf(written), (std::vector<std::string>{"_id", "members_count", "count", "server", "admins", "description",
                                                         "last_message", "type", "image", "name"}));
    EXPECT_TRUE(written.at("members_count").is_null());
    EXPECT_TRUE(written.at("count").is_double()) << "a real count stays real";
    EXPECT_EQ(wholeNumberOf(conversation.count), 2);
    const json::object &last = written.at("last_message").as_object();
    EXPECT_EQ(chatKeysOf(last), (std::vector<std::string>{"_id", "conversation_ref", "user_ref", "type", "seen_count",
                                                      "media_links", "message", "create"}));
    EXPECT_EQ(last.at("create").as_int64(), 1748760000000);

    // The page's argument comes back as the same record.
    EXPECT_EQ(Conversation::fromJsonText(conversation.toJsonText()), conversation);
    EXPECT_EQ(Conversation::fromJsonText(u"{\"_id\":\"c\",\"last_message\":7}"_s)->lastMessage, std::nullopt)
        << "a last message that is no object reads as none";
    EXPECT_EQ(Conversation::fromJsonText(u"[1]"_s), std::nullopt);
    EXPECT_EQ(Conversation::fromJsonText(u"{\"name\":\"no id\"}"_s), std::nullopt);
}

// One element that does not read fails the whole list; an answer without a "data" list
// has none.
TEST(ChatRecordsTest, OneUnreadableConversationFailsTheWholeList)
{
    struct Case {
        const char *answer;
        int size; // -1: no list, -2: the list does not read
    };
    const Case cases[] = {
        {R"({"data":[{"_id":"a"},{"_id":"b","admins":["x"]}]})", 2},
        {R"({"data":[]})", 0},
        {R"({"data":[{"_id":"a"},{"name":"no id"}]})", -2},
        {R"({"data":[{"_id":"a","admins":[1]}]})", -2},
        {R"({"data":[{"_id":"a","last_message":{"media_links":[3]}}]})", -2},
        {R"({"data":{"_id":"a"}})", -1},
        {R"({"data":null})", -1},
        {R"({})", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        const json::object answer = json::parse(c.answer).as_object();
        if (c.size == -2) {
            EXPECT_THROW(conversationsOf(answer), JsonTypeError);
            continue;
        }
        const auto list = conversationsOf(answer);
        EXPECT_EQ(list ? int(list->size()) : -1, c.size);
    }
}

// The list in the server's order; a conversation without "_id" or a failed call leaves
// the page's list empty.
TEST_F(ChatServerTest, TheListIsTheServersOrEmpty)
{
    ConversationListStateHolder list(services());
    list.add(LoadConversations{});
    ASSERT_TRUE(idle([&] { return !list.state().conversations.empty(); }));
    ASSERT_EQ(list.state().conversations.size(), 2u);
    EXPECT_EQ(list.state().conversations[0].id, u"c-own"_s);
    EXPECT_EQ(wholeNumberOf(list.state().conversations[0].count), 4) << "every message after the last seen, any kind";
    EXPECT_EQ(list.state().conversations[0].lastMessage->id, u"m5"_s);
    EXPECT_EQ(list.state().conversations[1].id, u"c-read"_s);

    // A failed call reads as an empty list, an unreadable answer as none: the page shows
    // no card for either.
    struct Case {
        const char *name;
        std::function<void()> arrange;
        bool list;
    };
    const Case cases[] = {
        {"a failed call", [&] { ASSERT_TRUE(server.fail(json::parse(R"({"path":"conversation","status":500,"message":"خطا"})"))); }, true},
        {"a conversation without _id",
         [&] { ASSERT_TRUE(server.seed(json::parse(R"({"data":{"conversation":[{"_id":"c-ok"},{"name":"بی شناسه"}]}})"))); }, false},
    };
    ConversationRepository repository(*session, hub(), services().tokens);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const std::optional<std::vector<Conversation>> read = wait(repository.loadConversations());
        EXPECT_EQ(read.has_value(), c.list);
        EXPECT_TRUE(!read || read->empty());
    }
}

// Server order [m1, m2, m3] shows m3 first; the unknown kind is left out; a loaded voice
// note plays as AAC and carries "seen".
TEST_F(ChatServerTest, TheLoadShowsTheServersLastFirstAndOnlyKnownKinds)
{
    open(u"c-own"_s);
    EXPECT_EQ(shownIds(), (QStringList{u"m3"_s, u"m2"_s, u"m1"_s}));
    ASSERT_TRUE(state().threadUser);
    EXPECT_EQ(state().threadUser->id, u"u-aftab"_s);
    EXPECT_EQ(state().threadUser->role, ThreadRole::admin);
    EXPECT_TRUE(canManageMessages(state()));

    const ThreadMessage &voice = chatMessageWithId(shown(), u"m2"_s);
    EXPECT_EQ(voice.kind, ThreadMessageKind::audio);
    EXPECT_EQ(voice.mimeType, u"audio/aac"_s);
    EXPECT_EQ(voice.seen(), 7);
    EXPECT_EQ(voice.name, u"a.aac"_s) << "a backslash parts the name like a slash";
    EXPECT_EQ(voice.durationMs, -1);
    const ThreadMessage &picture = chatMessageWithId(shown(), u"m3"_s);
    EXPECT_EQ(picture.kind, ThreadMessageKind::image);
    EXPECT_EQ(picture.caption(), u"نما"_s);
    EXPECT_EQ(picture.seen(), 2);
    EXPECT_EQ(picture.uri, u"https://cdn.example/p.png"_s);
    const ThreadMessage &text = chatMessageWithId(shown(), u"m1"_s);
    EXPECT_EQ(text.text, u"اول"_s);
    EXPECT_EQ(text.createdAt, 1748760000000);
    EXPECT_EQ(text.author.id, u"u-aftab"_s) << "every message is the thread user's";
}

// "seen" goes after every load with the time in milliseconds, a failed load included;
// only an answer without a list leaves the state as it was.
TEST_F(ChatServerTest, SeenIsReportedInMillisecondsAfterEveryLoad)
{
    struct Case {
        const char *name;
        const char *plan;
        int shown;
    };
    const Case cases[] = {
        {"a load", nullptr, 3},
        {"a failed load", R"({"path":"conversation/message/c-own","status":500,"message":"خطا"})", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString query = queryOf(u"c-own"_s);
        if (c.plan) {
            ASSERT_TRUE(server.fail(json::parse(c.plan)));
        }
        server.clearRequests();
        ChatServices real = services();
        real.nowMillis = {};
        holder = std::make_unique<ConversationStateHolder>(real);
        holder->add(LoadConversation{query});
        ASSERT_TRUE(idle([&] { return !sent("POST").isEmpty(); }));
        const json::array requests = server.requests();
        const json::object &request = requests.back().as_object();
        EXPECT_EQ(request.at("path").as_string(), "conversation/seen/c-own");
        const json::value &timestamp = request.at("body").at("timestamp");
        ASSERT_TRUE(timestamp.is_int64());
        EXPECT_EQ(std::to_string(timestamp.as_int64()).size(), 13u);
        EXPECT_EQ(int(shown().size()), c.shown);
    }
}

// The home badge counts the unread messages of every conversation of the caller, and
// a conversation's "seen" takes its own off for him alone, as does his posting.
TEST_F(ChatServerTest, TheHomeCountFollowsEachUsersSeen)
{
    const auto unread = [&](const char *token) -> qint64 {
        const QByteArray bearer = QByteArray("Bearer ") + token;
        const json::value answer = server.send("GET", u"v1/common/count"_s, nullptr, {{"authorization", bearer}}).json();
        boost::system::error_code error;
        const json::value *count = answer.find_pointer("/data/count/conversation", error);
        return count && count->is_int64() ? count->as_int64() : -1;
    };
    EXPECT_EQ(unread("tok-1"), 5) << "four in c-own, one in c-read";
    open(u"c-own"_s);
    EXPECT_TRUE(idle([&] { return unread("tok-1") == 1; })) << unread("tok-1");
    EXPECT_EQ(unread("tok-2"), 5) << "the agent has seen nothing";

    // His own new message is none he has to read; for the agent it is one more.
    holder->add(SendChatText{u"سلام"_s});
    ASSERT_TRUE(idle([&] { return shown().size() == 4; }));
    EXPECT_EQ(unread("tok-1"), 1);
    EXPECT_EQ(unread("tok-2"), 6);
}

// A new text goes on top; an edited one keeps its place with the server's answer; one
// edited while it left the list comes back on top.
TEST_F(ChatServerTest, TextsAreSentAndEditedInPlace)
{
    open(u"c-own"_s);
    // The third of [m3, m2, m1] is edited where it stands; a voice note is not edited.
    holder->add(EditChatMessage{shown()[1]});
    EXPECT_EQ(state().editingMessage, std::nullopt);
    holder->add(EditChatMessage{shown()[2]});
    ASSERT_TRUE(state().editingMessage);
    EXPECT_EQ(state().textController->text(), u"اول"_s);
    holder->add(SendChatText{u"اول، ویرایش"_s});
    ASSERT_TRUE(idle([&] { return !state().editingMessage; }));
    EXPECT_EQ(sent("PUT"), QStringList{uR"(conversation/message/edit/m1 {"type":1,"message":"اول، ویرایش","media_links":[]})"_s});
    EXPECT_EQ(shownIds(), (QStringList{u"m3"_s, u"m2"_s, u"m1"_s}));
    EXPECT_EQ(shown()[2].text, u"اول، ویرایش"_s);

    holder->add(SendChatText{u"سلام"_s});
    ASSERT_TRUE(idle([&] { return shown().size() == 4; }));
    EXPECT_EQ(sent("POST").back(), uR"(conversation/message/c-own {"type":1,"message":"سلام","media_links":[]})"_s);
    EXPECT_EQ(shown().front().text, u"سلام"_s);
    EXPECT_EQ(shown().front().extra, std::nullopt);

    // Edited, then gone from the list before the send: the answer comes back on top.
    holder->add(EditChatMessage{shown()[3]});
    ThreadMessage replaced = shown()[3];
    replaced.id = u"other"_s;
    holder->add(ReplaceChatMessage{3, replaced});
    holder->add(SendChatText{u"دوباره"_s});
    ASSERT_TRUE(idle([&] { return !state().editingMessage; }));
    EXPECT_EQ(shownIds().size(), 5);
    EXPECT_EQ(shownIds().front(), u"m1"_s);
    EXPECT_EQ(shown().front().text, u"دوباره"_s);
}

// A picture, a video or a voice note sent while a text is edited is a new message: the
// edited text stays on the server, and edit mode ends.
TEST_F(ChatServerTest, MediaSentWhileEditingIsANewMessage)
{
    open(u"c-own"_s);
    QTemporaryDir dir;
    const QString recording = dir.filePath(u"voice.m4a"_s);
    {
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really sound");
    }
    struct Case {
        const char *name;
        std::function<void()> send;
        ThreadMessageKind kind;
        QString mime;
    };
    const Case cases[] = {
        {"picture", [&] { holder->add(SendChatMedia{u"https://cdn.example/new.png"_s, QString()}); }, ThreadMessageKind::image, {}},
        {"video", [&] { holder->add(SendChatMedia{u"https://cdn.example/walk.mp4"_s, u"بازدید"_s}); }, ThreadMessageKind::video, {}},
        {"voice", [&] { holder->add(SendChatVoice{recording}); }, ThreadMessageKind::audio, u"audio/mp4"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        holder->add(EditChatMessage{chatMessageWithId(shown(), u"m1"_s)});
        ASSERT_TRUE(state().editingMessage);
        const std::size_t before = shown().size();
        server.clearRequests();
        c.send();
        ASSERT_TRUE(idle([&] { return shown().size() == before + 1; }));
        EXPECT_FALSE(state().editingMessage);
        EXPECT_TRUE(sent("PUT").filter(u"conversation/"_s).isEmpty()) << "nothing went to the edit path";
        const QStringList posted = sent("POST");
        ASSERT_FALSE(posted.isEmpty());
        EXPECT_TRUE(posted.back().startsWith(u"conversation/message/c-own "_s)) << posted.back().toStdString();
        const ThreadMessage &top = shown().front();
        EXPECT_EQ(top.kind, c.kind);
        EXPECT_FALSE(top.uri.isEmpty()) << "the answer's first link is the address";
        EXPECT_FALSE(top.seen()) << "a message just sent carries no seen count";
        if (!c.mime.isEmpty()) {
            EXPECT_EQ(top.mimeType, c.mime);
        }
    }
    EXPECT_TRUE(stored("c-own").contains(u"m1:1:اول"_s)) << "the edited text is kept";
}

// A refused send leaves the list and the edit as they were and gives the typed text back
// to the composer, which had emptied itself; the server refuses a reader's post.
TEST_F(ChatServerTest, ARefusedTextComesBackToTheComposer)
{
    struct Case {
        const char *conversation;
        const char *plan;
        bool manages;
    };
    const Case cases[] = {
        {"c-own", R"({"path":"conversation/message/c-own","method":"POST","status":500,"message":"خطا"})", true},
        {"c-read", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.conversation);
        open(QString::fromUtf8(c.conversation));
        EXPECT_EQ(canManageMessages(state()), c.manages);
        const QStringList before = shownIds();
        if (c.plan) {
            ASSERT_TRUE(server.fail(json::parse(c.plan)));
        }
        server.clearRequests();
        state().textController->setText(QString());
        holder->add(SendChatText{u"نوشته"_s});
        ASSERT_TRUE(idle([&] { return state().textController->text() == u"نوشته"_s; }));
        EXPECT_EQ(shownIds(), before);
        EXPECT_EQ(sent("POST").size(), 1);
        EXPECT_EQ(stored(c.conversation).size(), before.size() + (QString::fromUtf8(c.conversation) == u"c-own"_s ? 1 : 0))
            << "nothing was stored";
    }
    const json::value body = json::parse(R"({"type":1,"message":"x","media_links":[]})");
    const auto refused =
        server.send("POST", u"v1/conversation/message/c-read"_s, &body, {{"Authorization", "Bearer tok-1"}});
    EXPECT_EQ(refused.status, 403);
}

// Only a delete the server took removes the message.
TEST_F(ChatServerTest, OnlyADeleteTheServerTookRemovesTheMessage)
{
    open(u"c-own"_s);
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"conversation/message/delete/m3","status":500,"message":"خطا"})")));
    holder->add(DeleteChatMessage{chatMessageWithId(shown(), u"m3"_s)});
    ASSERT_TRUE(idle([&] { return sent("DELETE").size() == 1; }));
    QTest::qWait(20);
    EXPECT_EQ(shownIds(), (QStringList{u"m3"_s, u"m2"_s, u"m1"_s}));
    holder->add(DeleteChatMessage{chatMessageWithId(shown(), u"m3"_s)});
    ASSERT_TRUE(idle([&] { return shown().size() == 2; }));
    EXPECT_EQ(sent("DELETE").back(), u"conversation/message/delete/m3 {}"_s);
    EXPECT_EQ(shownIds(), (QStringList{u"m2"_s, u"m1"_s}));
}

// Every id goes as one percent-encoded segment; "." and ".." are sent nowhere.
TEST_F(ChatServerTest, IdsAreOnePercentEncodedSegment)
{
    ConversationRepository repository(*session, hub(), services().tokens);
    struct Case {
        const char *name;
        std::function<QCoro::Task<bool>()> call;
        const char *path; // nullptr: nothing is sent
    };
    const auto asBool = [](auto task) -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return true;
    };
    const Case cases[] = {
        {"messages", [&] { return asBool(repository.loadMessages(u"a/b c"_s)); }, "conversation/message/a%2Fb%20c"},
        {"post", [&] { return asBool(repository.sendMessage(u"x?y"_s, std::nullopt, 1, u"t"_s)); }, "conversation/message/x%3Fy"},
        {"edit", [&] { return asBool(repository.sendMessage(u"c"_s, u"m#1"_s, 1, u"t"_s)); }, "conversation/message/edit/m%231"},
        {"delete", [&] { return repository.deleteMessage(u"../x"_s); }, "conversation/message/delete/..%2Fx"},
        {"seen", [&] { return repository.markSeen(u"%2F"_s, 1); }, "conversation/seen/%252F"},
        {"dot", [&] { return repository.deleteMessage(u"."_s); }, nullptr},
        {"dots", [&] { return asBool(repository.loadMessages(u".."_s)); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        wait(c.call());
        const json::array requests = server.requests();
        if (!c.path) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests.front().at("path").as_string(), c.path);
    }
}
