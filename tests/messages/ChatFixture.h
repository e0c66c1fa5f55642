/*
 * Runs conversation tests against a local server seeded with two accounts and two conversations,
 * with the owner signed in. SetUp starts and seeds the server before the session takes its
 * address. open() then looks a conversation up by id, hands its JSON text to a new state holder
 * and waits for it to load. Tests can compare two sides: state() and shownIds() give the client's
 * view, stored() asks the server what it holds. Waits go through idle(), which keeps Qt events
 * running until a condition holds or patience runs out.
 */
#pragma once

#include "FilePartsFixture.h"
#include "LocalServer.h"
#include "TestHelpers.h"

#include "messages/chat/ConversationListStateHolder.h"
#include "messages/chat/ConversationStateHolder.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "server/ApiSession.h"
#include "server/UploadService.h"
#include "sync/RealtimeService.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace dv::test {

// The owner of the agency (tok-1, this device) and its agent (tok-2). The owner
// administers c-own, with three messages of the server in the order m1, m2, m3 (a text,
// a voice note, a picture) and one of a kind no thread shows; the agent administers
// c-read, where the owner only reads.
inline constexpr const char *kChatSeed = R"({
 "accounts":[{"_id":"u-aftab","mobile":"0912","access_token":"tok-1","refresh_token":"ref-1"},
             {"_id":"a-reza","mobile":"0913","parent_ref":"u-aftab","access_token":"tok-2","refresh_token":"ref-2"}],
 "data":{
  "conversation":[
   {"_id":"c-own","members_count":1250,"server":true,"admins":["u-aftab"],"description":"دفتر","type":1,"image":null,"name":"اطلاعیه های دفتر"},
   {"_id":"c-read","members_count":3,"server":false,"admins":["a-reza"],"description":null,"type":2,"image":null,"name":"تیم فروش"}],
  "conversation_message":[
   {"_id":"m1","conversation_ref":"c-own","user_ref":"u-aftab","type":1,"seen_count":4,"media_links":[],"message":"اول","create":1748760000000},
   {"_id":"m2","conversation_ref":"c-own","user_ref":"u-aftab","type":2,"seen_count":7,"media_links":["https://cdn.example/v\\a.aac"],"message":"","create":1748760060000},
   {"_id":"m3","conversation_ref":"c-own","user_ref":"u-aftab","type":3,"seen_count":2,"media_links":["https://cdn.example/p.png"],"message":"نما","create":1748760120000},
   {"_id":"m5","conversation_ref":"c-own","user_ref":"u-aftab","type":5,"seen_count":0,"media_links":[],"message":"?","create":1748760180000},
   {"_id":"r1","conversation_ref":"c-read","user_ref":"a-reza","type":1,"seen_count":1,"media_links":[],"message":"فقط خواندنی","create":1748760000000}]}
})";

// The realtime channel as joined: the API client sends at once.
class JoinedChatChannel : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

class ChatTest : public FilePartsTest {
protected:
    void SetUp() override
    {
        FilePartsTest::SetUp();
        // The sealer is installed statically, so it stays in place beyond this object until
        // TearDown uninstalls it.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        ASSERT_TRUE(server.seed(boost::json::parse(kChatSeed)));
        // These tokens must match the first account in kChatSeed. The same pair is repeated in the
        // upload service below and in services(), so a change to one has to be made in all of
        // them.
        owner.accessToken = text("tok-1");
        owner.refreshToken = text("ref-1");
        signIn(owner);
        // The session keeps the server's address and a plain pointer to channel, so the server has
        // to be running by now and channel has to outlive the session.
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        uploads = std::make_unique<UploadService>(session->client(), [] { return TokenPair(text("tok-1"), text("ref-1")); });
    }
    void TearDown() override
    {
        // Users go before what they use: the holder was given the session and uploads, and uploads
        // was built on the session's client. Leaving this to the destructors would be too late, as
        // the server stop and the base TearDown run first.
        holder.reset();
        uploads.reset();
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        FilePartsTest::TearDown();
    }
    ChatServices services()
    {
        // The clock captures this and reads nowMillis at each call, so a test can move time by
        // assigning the field, even after the holder is built.
        return ChatServices{hub(), *session, uploads.get(), [] { return TokenPair(text("tok-1"), text("ref-1")); },
                            [this] { return nowMillis; }};
    }
    // The conversation of the server's list with that id, as the list page hands it on.
    QString queryOf(const QString &id)
    {
        ConversationRepository repository(*session, hub(), services().tokens);
        std::optional<std::vector<Conversation>> list = wait(repository.loadConversations());
        if (list)
            for (const Conversation &conversation : *list)
                if (conversation.id == id)
                    return conversation.toJsonText();
        // Reached when loading fails, times out or finds no such id. The failure is not fatal, so
        // open() carries on with an empty query.
        ADD_FAILURE() << "no conversation " << id.toStdString();
        return {};
    }
    ConversationStateHolder &open(const QString &id)
    {
        const QString query = queryOf(id);
        // Drops the requests queryOf() made, so the POST awaited below can only come from opening
        // the conversation.
        server.clearRequests();
        holder = std::make_unique<ConversationStateHolder>(services());
        holder->add(LoadConversation{query});
        EXPECT_TRUE(idle([&] { return state().conversation.has_value(); }));
        EXPECT_TRUE(idle([&] { return !sent("POST").isEmpty(); })) << "the seen report";
        return *holder;
    }
    template <class T>
    T wait(QCoro::Task<T> task)
    {
        std::optional<T> out;
        // The task is passed as a parameter, not captured, because the lambda object is gone after
        // this statement while parameters live on in the coroutine's frame.
        [](QCoro::Task<T> running, std::optional<T> &into) -> QCoro::Task<> { into = co_await running; }(std::move(task), out);
        EXPECT_TRUE(idle([&] { return out.has_value(); }));
        // A timeout is recorded as a failure and yields an empty T, so T must be default
        // constructible.
        return out ? std::move(*out) : T{};
    }
    const MessageListState &state() const { return holder->state(); }
    // Needs open() first and a message list already present; open() itself waits for the
    // conversation, not for this list.
    const std::vector<ThreadMessage> &shown() const { return *holder->state().messages; }
    QStringList shownIds() const
    {
        QStringList ids;
        for (const ThreadMessage &message : shown())
            ids.append(message.id);
        return ids;
    }
    bool idle(const std::function<bool()> &done) { return QTest::qWaitFor(done, kPatience); }
    QStringList sent(const std::string &method) { return server.sent(method, true); }
    // What the server holds of the conversation's messages, as "id:type:message".
    QStringList stored(const char *conversation)
    {
        // Asks as the owner, whoever wrote the messages. The seeded voice note m2 has no text and
        // reads "m2:2:".
        const auto answer = server.send("GET", QStringLiteral("v1/conversation/message/") + QString::fromUtf8(conversation),
                                        nullptr, {{"Authorization", "Bearer tok-1"}});
        const boost::json::value read = answer.json();
        QStringList out;
        for (const boost::json::value &m : read.at("data").as_array())
            out.append(QString::fromStdString(std::string(m.at("_id").as_string()) + ":" +
                                              std::to_string(m.at("type").to_number<qint64>()) + ":" +
                                              std::string(m.at("message").as_string())));
        return out;
    }

    LocalServer server;
    JoinedChatChannel channel;
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<UploadService> uploads;
    std::unique_ptr<ConversationStateHolder> holder;
    // About 188 days after the seeded messages, which lie 60,000 ms apart.
    qint64 nowMillis = 1765000000123;
};

} // namespace dv::test
