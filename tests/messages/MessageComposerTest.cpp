#include "FakeAudioRecorder.h"
#include "FilePartsFixture.h"

#include "common/controls/Buttons.h"
#include "common/text/AppText.h"
#include "messages/thread/MessageComposer.h"
#include "messages/thread/ThreadLook.h"

#include <QtWidgets/QPlainTextEdit>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class MessageComposerTest : public FilePartsTest {
protected:
    MessageComposer &make()
    {
        MessageComposer::Callbacks callbacks;
        callbacks.onSend = [this](const QString &text) { sentTexts.append(text); };
        callbacks.onVoice = [this](const QString &path) { voices.append(path); };
        callbacks.toast = [this](const QString &text) { toasts.append(text); };
        composer = std::make_unique<MessageComposer>(nullptr, std::move(callbacks), &recorder, &window);
        composer->setGeometry(0, 0, 600, 120);
        composer->show();
        clock.advance(20);
        return *composer;
    }
    // One key on the input, as the keyboard sends it.
    void key(Qt::Key code, Qt::KeyboardModifiers modifiers = {}, const QString &text = {})
    {
        QTest::keyClick(composer->input(), code, modifiers);
        Q_UNUSED(text)
    }
    // Types the text; each "\n" is a Shift+Return.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            if (c == u'\n')
                key(Qt::Key_Return, Qt::ShiftModifier);
            else
                typeInto(composer->input(), QString(c));
        }
    }
    void pressMicrophone() { QTest::mousePress(composer->microphone(), Qt::LeftButton); }
    void releaseMicrophone() { QTest::mouseRelease(composer->microphone(), Qt::LeftButton); }

    FakeAudioRecorder recorder;
    std::unique_ptr<MessageComposer> composer;
    QStringList sentTexts;
    QStringList voices;
    QStringList toasts;
};

} // namespace

// Line breaks are stored as CRLF, an empty line holding one blank: the rule runs on each
// change that leaves a line break before the cursor, so a text put in at once gets it
// once, and one typed key by key gets it at every break.
TEST_F(MessageComposerTest, LineBreaksAreStoredAsCrLf)
{
    struct Case {
        const char *pasted; // put in at once, then "b" typed
        const char *stored;
    };
    const Case cases[] = {
        {"a\n", "a\r\nb"},
        {"a\n\n", "a\r\n \r\nb"},
        {"a\n\n\n", "a\r\n \r\n\r\nb"},
    };
    make();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted);
        composer->input()->clear();
        composer->input()->insertPlainText(text(c.pasted));
        type(u"b"_s);
        EXPECT_EQ(composer->text(), text(c.stored));
    }
    composer->input()->clear();
    type(u"a\n\n\nb"_s);
    EXPECT_EQ(composer->text(), u"a\r\n \r\n \r\nb"_s) << "typed: every empty line keeps its blank";
}

// Return sends; Shift+Return and the keypad's Enter break the line.
TEST_F(MessageComposerTest, ReturnSendsAndTheOtherEntersBreakTheLine)
{
    make();
    type(u"سلام"_s);
    key(Qt::Key_Return, Qt::ShiftModifier);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    type(u"x"_s);
    EXPECT_TRUE(sentTexts.isEmpty());
    EXPECT_EQ(composer->input()->toPlainText().count(u'\n'), 2);
    key(Qt::Key_Return);
    EXPECT_EQ(sentTexts.size(), 1);
    EXPECT_TRUE(sentTexts.front().startsWith(u"سلام\r\n"_s)) << sentTexts.front().toStdString();
    EXPECT_TRUE(composer->input()->toPlainText().isEmpty()) << "the box empties as it sends";
    // A held Return repeats no send, and an empty box sends nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(composer->input(), &repeat);
    EXPECT_EQ(sentTexts.size(), 1);
}

TEST_F(MessageComposerTest, TheRecordingTimerText)
{
    struct Case {
        qint64 ms;
        const char *shown;
    };
    const Case cases[] = {{0, "00:00:00"}, {100, "00:00:100"}, {5100, "00:05:100"}, {12000, "00:12:00"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(recordingTimerText(c.ms), text(c.shown));
    }
}

// Held for 1.5 s the recording is too short and only toasts; held for 3 s its file goes on.
TEST_F(MessageComposerTest, ARecordingCountsOnlyWhenHeldLongEnough)
{
    struct Case {
        int heldMs;
        bool sent;
    };
    const Case cases[] = {{1500, false}, {3000, true}};
    make();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heldMs);
        toasts.clear();
        voices.clear();
        pressMicrophone();
        ASSERT_TRUE(composer->isRecording());
        EXPECT_TRUE(composer->recordingDot()->isVisible());
        clock.advance(c.heldMs);
        EXPECT_EQ(composer->timerText()->text(), recordingTimerText(composer->elapsedMs()));
        releaseMicrophone();
        clock.advance(MessageComposer::kReleaseDelayMs + 20);
        EXPECT_FALSE(composer->isRecording());
        EXPECT_FALSE(composer->recordingDot()->isVisible());
        if (c.sent) {
            EXPECT_EQ(voices, QStringList{recorder.path});
            EXPECT_TRUE(recorder.path.endsWith(u".m4a"_s));
            EXPECT_TRUE(toasts.isEmpty());
        } else {
            EXPECT_TRUE(voices.isEmpty());
            EXPECT_EQ(toasts, QStringList{u"برای ضبط صدا آیکن میکروفن را نگه دارید."_s});
        }
    }
}

// A recorder that warms up before its first sound: the bar shows at the press, but the
// red dot and the time wait for the sound, so the time counts what the file holds; a
// release during the warm-up is a recording too short to send.
TEST_F(MessageComposerTest, TheTimeCountsFromTheFirstSound)
{
    struct Case {
        int heldMs; // from the press, the warm-up of 2 s included
        bool sent;
        qint64 counted; // the time shown just before the release
    };
    const Case cases[] = {{1500, false, 0}, {5000, true, 3000}};
    recorder.warmUpMs = 2000;
    make();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heldMs);
        toasts.clear();
        voices.clear();
        pressMicrophone();
        clock.advance(1000);
        ASSERT_TRUE(composer->isRecording());
        EXPECT_TRUE(composer->timerText()->isVisible());
        EXPECT_FALSE(composer->recordingDot()->isVisible()) << "no sound is in yet";
        EXPECT_EQ(composer->elapsedMs(), 0);
        clock.advance(c.heldMs - 1000);
        EXPECT_EQ(composer->recordingDot()->isVisible(), c.heldMs > recorder.warmUpMs);
        EXPECT_NEAR(double(composer->elapsedMs()), double(c.counted), 100.0);
        releaseMicrophone();
        clock.advance(recorder.warmUpMs + MessageComposer::kReleaseDelayMs + 20);
        EXPECT_FALSE(composer->isRecording());
        EXPECT_FALSE(composer->recordingDot()->isVisible());
        EXPECT_EQ(voices.size(), c.sent ? 1 : 0);
        EXPECT_EQ(toasts.isEmpty(), c.sent);
    }
}

// Without a microphone, or with one that does not start, nothing records and the
// indicator does not stay on.
TEST_F(MessageComposerTest, NoMicrophoneOrAFailingStartLeavesNoIndicator)
{
    struct Case {
        const char *name;
        bool device;
        bool starts;
    };
    const Case cases[] = {{"no device", false, true}, {"a failing start", true, false}};
    make();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        recorder.devices = c.device ? QStringList{u"mic"_s} : QStringList();
        recorder.startSucceeds = c.starts;
        pressMicrophone();
        clock.advance(300);
        EXPECT_FALSE(composer->isRecording());
        EXPECT_FALSE(composer->recordingDot()->isVisible());
        EXPECT_EQ(toasts, QStringList{u"میکروفن شناسایی نشد!"_s});
        releaseMicrophone();
        clock.advance(200);
        EXPECT_TRUE(voices.isEmpty());
    }
}
