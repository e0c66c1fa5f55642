#pragma once

#include "messages/thread/ChatListKey.h"
#include "messages/thread/ThreadMessage.h"

#include "common/media/MediaGalleryViewer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>


namespace dv {

class AudioRecorder;
class ChatListView;
class LinkPreviewService;
class LocalStore;
class MediaGalleryViewerState;
class MessageBubble;
class MessageComposer;
class TextController;
class VoiceBubbleState;
struct BubbleServices;

// The day header between the messages of two days: the Jalali date in a chip.
class ThreadDayHeader : public QWidget {
    Q_OBJECT
public:
    ThreadDayHeader(qint64 dayMillis, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// A thread of messages: the bubbles of each kind in a chat list over the page's
// wallpaper, the composer under it while the user may write, the file dialog for an
// attachment and the viewer a bubble opened. It owns no message: the page's holder
// does, and every action goes back through the callbacks.
class MessageThread : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTextWidth = 500;
    static constexpr int kMediaWidth = 450;

    struct Inputs {
        std::vector<ThreadMessage> messages; // newest first
        ThreadAuthor currentUser;
        bool showAvatars = true;
        bool showNames = true;
        bool canPost = true;
        QString emptyText;
        TextController *textController = nullptr;
        std::optional<ThreadMessage> editingMessage;
        std::optional<ThreadMessage> replyingTo;
        int colorCode = 1;
        double maxBubbleWidth = 1e9;
    };
    struct Callbacks {
        std::function<void(const QString &text)> onSendText;
        std::function<void(const QString &path)> onAttachFile;
        std::function<void(int index, const ThreadMessage &message)> onReplaceMessage;
        std::function<void(QWidget *context, const ThreadMessage &message)> onMessageOptions;
        // A chat's edit and delete for the bubbles' menu (a note thread's go to its holder).
        std::function<void(const ThreadMessage &message)> onEditMessage;
        std::function<void(QWidget *context, const ThreadMessage &message)> onDeleteMessage;
        std::function<void()> onClearEdit;
        std::function<void(const QString &path)> onSendVoice;
        std::function<void()> onTogglePalette;
        std::function<void(const QString &text)> toast; // showToast when empty
    };

    // notes: the note thread's holder the bubbles' actions go to (none in a chat);
    // hub: where the file cards of "#code#" are read; recorder: the product's when null.
    MessageThread(Callbacks callbacks, NoteEventReceiver *notes, LocalStore *hub, AudioRecorder *recorder = nullptr,
                  QWidget *parent = nullptr);
    // The voice players go with the thread.
    ~MessageThread() override;

    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

    ChatListView *list() const { return m_list; }
    MessageComposer *composer() const { return m_composer; }
    ChatListKeyRef listKey() const { return m_listKey; }
    MediaGalleryViewerState *openViewer() const { return m_viewer; }
    QFileDialog *fileDialog() const { return m_dialog; }
    // The playing and download state of a voice message, kept while the thread lives.
    std::shared_ptr<VoiceBubbleState> voiceStateOf(const ThreadMessage &message);

    // Opens the file dialog for a picture or a video; the first file picked goes to
    // onAttachFile, a cancel does nothing.
    void pickAttachment();
    // The back key: an open viewer closes first (true); otherwise the page goes.
    bool handleBack();

private:
    MessageBubble *buildBubble(const ThreadMessage &message, bool showName, QWidget *parent);
    void rebuildServices();
    // The previews come from the service provided above the thread (the app's for the run).
    LinkPreviewService *previews() const;
    // Fetches the page the text names; its preview replaces the message through
    // onReplaceMessage, if the message still names it then.
    void wantPreview(const ThreadMessage &message);

    Callbacks m_callbacks;
    NoteEventReceiver *m_notes;
    LocalStore *m_hub;
    Inputs m_inputs;
    ChatListKeyRef m_listKey;
    std::shared_ptr<BubbleServices> m_services;
    ChatListView *m_list = nullptr;
    MessageComposer *m_composer = nullptr;
    QPointer<MediaGalleryViewerState> m_viewer;
    QPointer<QFileDialog> m_dialog;
    std::map<QString, std::shared_ptr<VoiceBubbleState>> m_voices;
    // Messages (id and address) whose preview was asked for: asked once per thread.
    std::set<std::pair<QString, QString>> m_previewsAsked;
};

} // namespace dv
