/*
 * Sets up one agency's file notes on both sides: a local server seeded from JSON and this device's
 * own store filled with the same files and notes. SetUp starts the server, signs the owner in,
 * stores the files and notes, then builds the session and the upload service on the server's
 * address. A test calls open() to load a file into the holder, reads the result through state()
 * and shown(), and uses otherDevice() to act as the agent. joinRealtime() is a separate step,
 * needed only when changes must arrive by push.
 */
#pragma once

#include "FilePartsFixture.h"
#include "LocalServer.h"
#include "TestHelpers.h"

#include "common/state/PageEventRegistry.h"
#include "messages/filenotes/FileNotesStateHolder.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/FileNoteRepository.h"
#include "server/ApiSession.h"
#include "server/UploadService.h"
#include "store/entities/Settings.h"
#include "sync/RealtimeService.h"

#include <QtCore/QUrl>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace dv::test {

// The agency's owner (tok-1, this device) and its agent (tok-2, another device); the
// files F1 and F2 of the owner, and on F1 a thread of three notes: the agent's text, the
// owner's answer to it and the agent's picture.
inline constexpr const char *kFileNotesSeed = R"({
 "accounts":[{"_id":"u-aftab","mobile":"0912","access_token":"tok-1","refresh_token":"ref-1"},
             {"_id":"a-reza","mobile":"0913","parent_ref":"u-aftab","access_token":"tok-2","refresh_token":"ref-2"}],
 "data":{"property":[{"_id":"F1","type":50,"user_ref":"u-aftab"},{"_id":"F2","type":50,"user_ref":"u-aftab"}],
  "property_activity":[
   {"_id":"n-1","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","message":"بازدید فردا","created_at":1748760000,"type":1,"media_links":[],"replied_to":null},
   {"_id":"n-2","file_ref":"F1","owner_ref":"u-aftab","user_ref":"u-aftab","message":"باشه","created_at":1748760300,"type":1,"media_links":[],"replied_to":"n-1"},
   {"_id":"n-3","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","message":"نما","created_at":1748760600,"type":3,"media_links":["https://cdn.example/n3.jpg"],"replied_to":null}]}
})";

// Reports a joined channel from the start, whether or not joinRealtime() has run. The session is
// given this object, not the realtime service below.
class JoinedNotesChannel : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// The notes of one file against the local server: this device is the owner's, the
// agent's device is the server's own requests with tok-2.
class FileNotesTest : public FilePartsTest {
protected:
    void SetUp() override
    {
        FilePartsTest::SetUp();
        // Installed before the owner is signed in with tokens, and removed in TearDown after
        // everything that uses them has gone. The key is fixed and has exactly the length the
        // sealer asks for.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        // A failed ASSERT here skips the test body, but TearDown still runs, so it must cope with
        // pointers that were never set.
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        ASSERT_TRUE(server.seed(boost::json::parse(kFileNotesSeed)));
        // The same tokens as the seed gives u-aftab, so the server recognises this device's
        // requests as the owner's.
        owner.accessToken = text("tok-1");
        owner.refreshToken = text("ref-1");
        signIn(owner);
        file = addFile(1, 50, [](File &f) { f.serverId = text("F1"); });
        otherFile = addFile(1, 50, [](File &f) { f.serverId = text("F2"); });
        const boost::json::value seed = boost::json::parse(kFileNotesSeed);
        // The notes go in after the files, because their file_ref names F1. Storing them here lets
        // a holder find them without a sync.
        for (const boost::json::value &record : seed.at("data").at("property_activity").as_array())
            repo<FileNoteRepository>()->upsertFromJson(record.as_object());
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        uploads = std::make_unique<UploadService>(session->client(), [] { return TokenPair(text("tok-1"), text("ref-1")); });
        settings = std::make_shared<Settings>();
    }
    void TearDown() override
    {
        // The holder goes first: its services refer to the session, the uploads and the bus. The
        // uploads go before the session whose client they use, and the server stops last of these.
        holder.reset();
        // There is a socket only if the test joined the realtime channel.
        if (RealtimeSocketService *socket = realtime.socketService())
            socket->closeSocket();
        uploads.reset();
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        FilePartsTest::TearDown();
    }
    // The callbacks capture this fixture, so whatever receives them must not outlive it.
    FileNotesServices services()
    {
        FileNotesServices out{hub(), *session, bus, uploads.get(), {}, {}, {}, {}};
        out.settings = [this] { return settings; };
        // Keeps the saved object as the current settings, so the next read returns it, and counts
        // the save for the tests.
        out.saveSettings = [this](const std::shared_ptr<Settings> &saved) {
            settings = saved;
            ++saves;
        };
        out.toast = [this](const QString &text) { toasts.append(text); };
        out.tokens = [] { return TokenPair(text("tok-1"), text("ref-1")); };
        return out;
    }
    // Takes the local id, not the server's: 7 gives {"file_id":7}.
    static QString argumentsOf(qint64 fileId)
    {
        return QString::fromStdString(boost::json::serialize(boost::json::object{{"file_id", fileId}}));
    }
    // A holder on the file, loaded.
    FileNotesStateHolder &open(qint64 fileId)
    {
        // Replaces any holder opened earlier, so references taken from that one are no longer
        // valid.
        holder = std::make_unique<FileNotesStateHolder>(services());
        holder->add(LoadFileNotes{argumentsOf(fileId)});
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(idle([&] { return holder->state().status == FileNoteStatus::normal; }));
        return *holder;
    }
    const FileNotesState &state() const { return holder->state(); }
    // Needs open() first; without a holder there is nothing to dereference.
    const std::vector<ThreadMessage> &shown() const { return *holder->state().messages; }
    QStringList shownIds() const
    {
        QStringList ids;
        for (const ThreadMessage &message : shown())
            ids.append(message.id);
        return ids;
    }
    // Runs the event loop until the condition holds or kPatience runs out, and returns whether it
    // held.
    bool idle(const std::function<bool()> &done) { return QTest::qWaitFor(done, kPatience); }

    // This device joins the realtime channel, so that the other device's changes reach it.
    void joinRealtime()
    {
        device.deviceId = text("dev-1");
        realtime.start(QUrl(server.baseUrl()), hub(), device,
                       RealtimeSocketService::Callbacks{[] {}, [] {}, [] {},
                                                        []() -> QCoro::Task<bool> { co_return false; }});
        // A failure here ends only this function, not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return realtime.isJoined(); }, kPatience)) << server.output().toStdString();
    }
    // The agent's device calls the server; the answer's status.
    int otherDevice(const QByteArray &method, const QString &path, const char *body = nullptr)
    {
        // Without a body a null pointer is sent on, so the request has none, rather than a JSON
        // null.
        const boost::json::value data = body ? boost::json::parse(body) : boost::json::value();
        return server.send(method, QStringLiteral("v1/") + path, body ? &data : nullptr, {{"Authorization", "Bearer tok-2"}}).status;
    }
    QStringList sent(const std::string &method) { return server.sent(method); }

    LocalServer server;
    JoinedNotesChannel channel;
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<UploadService> uploads;
    // Declared before the realtime service, which is constructed with a reference to it.
    PageEventRegistry bus;
    RealtimeService realtime{bus};
    DeviceRecord device;
    std::shared_ptr<Settings> settings;
    int saves = 0;
    File file;
    File otherFile;
    std::unique_ptr<FileNotesStateHolder> holder;
    QStringList toasts;
};

} // namespace dv::test
