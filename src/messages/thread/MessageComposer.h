#pragma once

#include "messages/thread/ThreadMessage.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace dv {

class AppIconButton;
class AppText;
class AudioRecorder;
class KitTimer;
class ReplyEditBanner;
class TextController;

// The input bar at the bottom of a thread: a right-to-left box of one to five lines
// with, over its right end, the send button (while it holds text) or the attachment
// button and the microphone (while it is empty), the palette button over its left
// end, and above it the reply and edit banner. Return sends; Shift+Return and the
// keypad's Enter break the line. Holding the microphone records a voice message.
class MessageComposer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;
    static constexpr int kReleaseDelayMs = 100;
    // A recording counts from the 21st tick on.
    static constexpr qint64 kShortestMs = 2000;
    static constexpr int kMaxLines = 5;

    struct Callbacks {
        std::function<void()> onAttach;
        std::function<void()> onPalette;
        std::function<void()> onCancel;
        std::function<void(const QString &text)> onSend;
        std::function<void(const QString &path)> onVoice;
        // The message toasts; showToast when empty.
        std::function<void(const QString &text)> toast;
    };

    // A null controller makes the composer use its own; a null recorder, the product's.
    MessageComposer(TextController *controller, Callbacks callbacks, AudioRecorder *recorder = nullptr,
                    QWidget *parent = nullptr);
    ~MessageComposer() override;

    void setTargets(const std::optional<ThreadMessage> &editing, const std::optional<ThreadMessage> &replyingTo);
    void setController(TextController *controller);

    // The input's text as threads store it (line breaks as CRLF).
    QString text() const;
    QPlainTextEdit *input() const { return m_input; }
    ReplyEditBanner *banner() const { return m_banner; }
    AppIconButton *sendButton() const { return m_send; }
    AppIconButton *attachButton() const { return m_attach; }
    AppIconButton *microphone() const { return m_microphone; }
    AppIconButton *paletteButton() const { return m_palette; }
    AppText *timerText() const { return m_timer; }
    QWidget *recordingDot() const { return m_dot; }
    bool isRecording() const { return m_recording; }
    qint64 elapsedMs() const { return m_elapsed; }
    // Square top corners while a banner stands on the bar.
    bool hasSquareTop() const;

    // What the controls do.
    void send();
    QCoro::Task<> recordVoiceMessage();
    QCoro::Task<> stopVoiceRecording();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void textEdited();
    void refresh();
    void fitHeight();
    void placeButtons();
    void toast(const QString &text) const;

    QPointer<TextController> m_controller;
    TextController *m_own = nullptr;
    Callbacks m_callbacks;
    AudioRecorder *m_recorder;
    ReplyEditBanner *m_banner = nullptr;
    QWidget *m_bar = nullptr;
    QPlainTextEdit *m_input = nullptr;
    AppIconButton *m_send = nullptr;
    AppIconButton *m_attach = nullptr;
    AppIconButton *m_microphone = nullptr;
    AppIconButton *m_palette = nullptr;
    AppText *m_timer = nullptr;
    QWidget *m_dot = nullptr;
    KitTimer *m_ticks = nullptr;
    bool m_recording = false;
    bool m_starting = false;
    bool m_releasedWhileStarting = false;
    qint64 m_elapsed = 0;
    bool m_syncing = false;
};

} // namespace dv
