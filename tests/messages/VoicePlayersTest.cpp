/*
 * Checks that voice notes share one player registry and that one note sounds at a time, with fake
 * players in place of real ones. A tap reaches a note's VoiceBubbleState, which plays through the
 * registry; the registry gets its players from the factory installed in SetUp, and the tests
 * inspect the list of fakes that factory fills. Players go away with a delay, so the tests advance
 * the fixture's clock before they look for a released one. The last tests cover the time texts and
 * a download that fails against a local server.
 */
#include "FakeAudioRecorder.h"
#include "FilePartsFixture.h"
#include "LocalServer.h"
#include "TestHelpers.h"
#include "media/FakeMediaPlayer.h"

#include "messages/thread/AudioMessageBubble.h"
#include "messages/thread/MessageThread.h"
#include "messages/thread/ThreadLook.h"
#include "messages/thread/VoicePlayerRegistry.h"

#include <boost/json/parse.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class VoicePlayersTest : public FilePartsTest {
protected:
    void SetUp() override
    {
        FilePartsTest::SetUp();
        // The factory captures this fixture and the registry is a shared instance, so TearDown has
        // to clear the factory before the fixture goes. The list only watches the players; it does
        // not own them.
        VoicePlayerRegistry::setPlayerFactory([this]() -> MediaPlayer * {
            auto *player = new FakeMediaPlayer(std::make_shared<FakeMediaPlayer::Calls>());
            players.append(player);
            return player;
        });
    }
    void TearDown() override
    {
        // The order matters: dispose first, then let the clock run the delayed releases, and clear
        // the factory last. A player left in the shared registry would count in the next test.
        registry().disposeAll();
        clock.advance(20);
        VoicePlayerRegistry::setPlayerFactory({});
        FilePartsTest::TearDown();
    }
    static VoicePlayerRegistry &registry() { return VoicePlayerRegistry::instance(); }
    static ThreadMessage voice(const QString &id, const QString &uri)
    {
        ThreadMessage message;
        message.id = id;
        message.kind = ThreadMessageKind::audio;
        message.uri = uri;
        message.size = 1;
        // With -1 here the total reads 00:00 until a player reports its duration.
        message.durationMs = -1;
        return message;
    }
    std::shared_ptr<VoiceBubbleState> stateOf(const QString &id)
    {
        return std::make_shared<VoiceBubbleState>(voice(id, u"/tmp/"_s + id + u".m4a"_s), registry());
    }
    // The players that still exist and play.
    int sounding() const
    {
        // A destroyed player leaves a null entry in the list, so the null check comes first and an
        // index keeps naming the same player.
        int count = 0;
        for (const auto &player : players)
            if (player && player->isPlaying())
                ++count;
        return count;
    }

    QList<QPointer<FakeMediaPlayer>> players;
};

} // namespace

// A second note pauses and releases the first; its own player takes over.
TEST_F(VoicePlayersTest, ASecondNoteReleasesTheFirst)
{
    auto first = stateOf(u"v-1"_s);
    auto second = stateOf(u"v-2"_s);
    first->play();
    ASSERT_EQ(players.size(), 1);
    EXPECT_EQ(players[0]->calls->sources, QStringList{u"/tmp/v-1.m4a"_s});
    EXPECT_TRUE(players[0]->isPlaying());
    second->play();
    ASSERT_EQ(players.size(), 2);
    // The pause and the stop are seen before the clock moves; the deletion is checked after it.
    EXPECT_EQ(players[0]->calls->pauses, 1);
    EXPECT_EQ(players[0]->calls->stops, 1);
    clock.advance(20);
    EXPECT_FALSE(players[0]) << "released";
    EXPECT_EQ(registry().playerCount(), 1);
    EXPECT_EQ(registry().playerOf(u"v-2"_s), players[1].data());
    EXPECT_EQ(sounding(), 1);
}

// A tap pauses; the next resumes where it paused, by a seek.
TEST_F(VoicePlayersTest, ResumingSeeksToWhereItPaused)
{
    auto note = stateOf(u"v-1"_s);
    note->play();
    ASSERT_EQ(players.size(), 1);
    FakeMediaPlayer &player = *players[0];
    // Both reports are in seconds: 2.5 of 9 later reads as 00:02 / 00:09, the fraction cut off.
    player.reportDuration(9);
    player.reportPosition(2.5);
    note->play();
    EXPECT_FALSE(player.isPlaying());
    note->play();
    EXPECT_TRUE(player.isPlaying());
    // Exactly one seek in the list means that the first start made none.
    EXPECT_EQ(player.calls->seeks, std::vector<double>{2.5});
    EXPECT_EQ(players.size(), 1) << "the same player";
    EXPECT_EQ(note->timeText(), u"00:02 / 00:09"_s);
    // seekTo takes a fraction of the length: 0.5 of 9 seconds is 4.5.
    note->seekTo(0.5);
    EXPECT_EQ(player.calls->seeks.back(), 4.5);
}

// A recording played to its end releases every player: the next tap starts over.
TEST_F(VoicePlayersTest, TheEndReleasesEveryPlayer)
{
    auto note = stateOf(u"v-1"_s);
    note->play();
    players[0]->reportDuration(4);
    players[0]->reportEnd();
    clock.advance(20);
    EXPECT_EQ(registry().playerCount(), 0);
    EXPECT_FALSE(players[0]);
    EXPECT_FALSE(note->isPlaying());
    note->play();
    // The released player's null entry still counts, so the new one is at index 1.
    ASSERT_EQ(players.size(), 2);
    EXPECT_EQ(players[1]->calls->sources, QStringList{u"/tmp/v-1.m4a"_s});
}

// Two taps in quick turn on two notes leave one sounding.
TEST_F(VoicePlayersTest, TwoQuickTapsLeaveOneSounding)
{
    auto first = stateOf(u"v-1"_s);
    auto second = stateOf(u"v-2"_s);
    first->play();
    second->play();
    // The clock has not moved between the taps, so this one comes before the delayed releases had
    // time to run.
    first->play();
    clock.advance(20);
    EXPECT_EQ(sounding(), 1);
    EXPECT_EQ(registry().playerCount(), 1);
    EXPECT_TRUE(registry().playerOf(u"v-1"_s));
}

// A thread that closes releases the player its notes started.
TEST_F(VoicePlayersTest, AClosedThreadReleasesItsPlayer)
{
    FakeAudioRecorder recorder;
    auto *thread = new MessageThread({}, nullptr, &hub(), &recorder, &window);
    thread->voiceStateOf(voice(u"v-1"_s, u"/tmp/v-1.m4a"_s))->play();
    ASSERT_EQ(registry().playerCount(), 1);
    delete thread;
    clock.advance(20);
    EXPECT_EQ(registry().playerCount(), 0);
    EXPECT_EQ(sounding(), 0);
}

// Minutes wrap at the hour and hours are not shown: 75 minutes read 15:00. Parts of a second are
// cut, so 61500 ms is 61 s, or 01:01. A missing time reads as zero.
TEST_F(VoicePlayersTest, TheTimesOfAVoiceNote)
{
    EXPECT_EQ(voiceTimeText(75 * 60 * 1000), u"15:00"_s);
    EXPECT_EQ(voiceTimeText(std::nullopt), u"00:00"_s);
    EXPECT_EQ(voiceTimeText(61500), u"01:01"_s);
    EXPECT_EQ(stateOf(u"never"_s)->timeText(), u"00:00 / 00:00"_s);
}

// A recording that cannot be fetched shows the download icon again, to be tried anew.
TEST_F(VoicePlayersTest, AFailedFetchShowsTheDownloadIconAgain)
{
    LocalServer server;
    QString error;
    ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
    ASSERT_TRUE(server.seed(boost::json::parse(R"({"data":{"media":{"files":{"gone.m4a":{"status":404}}}}})")));
    BubbleServices services;
    // The state and the bubble get the same id and address. The bubble starts the fetch, and the
    // shared state is where its progress and its failure can be read.
    auto state = std::make_shared<VoiceBubbleState>(voice(u"v-9"_s, server.baseUrl() + u"media/gone.m4a"_s), registry());
    AudioMessageBubble bubble(voice(u"v-9"_s, server.baseUrl() + u"media/gone.m4a"_s),
                              std::make_shared<const BubbleServices>(services), state, &window);
    EXPECT_TRUE(state->isDownloading()) << "the bubble fetches at once";
    EXPECT_EQ(bubble.control(), AudioMessageBubble::Control::progress);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->isDownloading(); }, kPatience));
    EXPECT_FALSE(state->isReady());
    EXPECT_EQ(bubble.control(), AudioMessageBubble::Control::download);
    state->play();
    EXPECT_EQ(registry().playerCount(), 0) << "nothing to play";
}
