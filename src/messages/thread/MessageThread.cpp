/*
 * Shows a message thread as a list above a composer and connects both to the owner's callbacks.
 * State comes in through setInputs(), which compares it with the previous state and refreshes as
 * much as the difference calls for. The list asks buildBubble() for its rows, and the bubbles
 * share one BubbleServices object that carries the user, the rights and the actions. User actions
 * and finished link previews go out through callbacks; the messages held here change when the
 * owner calls setInputs() again.
 */
#include "messages/thread/MessageThread.h"

#include "common/dialogs/FileDialogs.h"
#include "common/media/MediaGalleryViewer.h"
#include "common/text/AppFont.h"
#include "common/text/NumberTexts.h"
#include "messages/thread/AudioMessageBubble.h"
#include "messages/thread/ChatListView.h"
#include "messages/thread/MediaMessageBubble.h"
#include "messages/thread/MessageComposer.h"
#include "messages/thread/TextMessageBubble.h"
#include "messages/thread/VoicePlayerRegistry.h"
#include "common/routing/DependencyScope.h"
#include "platform/KnownFolders.h"
#include "services/linkpreview/LinkPreviewService.h"

#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// ---- the day header

ThreadDayHeader::ThreadDayHeader(qint64 dayMillis, QWidget *parent)
    : QWidget(parent), m_text(formatJalaliDate(dayMillis))
{
    setObjectName(u"dayHeader"_s);
    setFont(appFont(16));
}

QSize ThreadDayHeader::sizeHint() const
{
    // The chip: 20 at its sides, 2 above and below, and 2 around it; a little air between rows.
    const QFontMetrics metrics(font());
    // The 44 is the chip's 40 of side padding plus 2 on each side. A text 100 wide and 20 high
    // asks for 144 by 38, in which the painted chip takes 140 by 24. A change to the chip's
    // padding must be made here and in paintEvent.
    return QSize(metrics.horizontalAdvance(m_text) + 44, metrics.height() + 8 + 10);
}

void ThreadDayHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QSizeF chip(metrics.horizontalAdvance(m_text) + 40, metrics.height() + 4);
    const QRectF box((width() - chip.width()) / 2, (height() - chip.height()) / 2, chip.width(), chip.height());
    QColor ground(0x0D, 0x47, 0xA1); // blue 900
    ground.setAlphaF(0.7f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(box, 15, 15);
    painter.setPen(Qt::white);
    // The painter starts with the widget's direction; setting it here draws the date the same way
    // in a right-to-left layout.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(box, Qt::AlignCenter, m_text);
}

// ---- the thread

MessageThread::MessageThread(Callbacks callbacks, NoteEventReceiver *notes, LocalStore *hub, AudioRecorder *recorder,
                             QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_notes(notes)
    , m_hub(hub)
    , m_listKey(std::make_shared<ChatListKey>())
{
    setObjectName(u"messageThread"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The list calls back for its rows, and buildBubble() reads m_services at that moment. The
    // services are therefore filled at the end of this constructor, before setInputs() can bring
    // messages.
    m_list = new ChatListView([this](const ThreadMessage &message, bool showName,
                                     QWidget *host) { return buildBubble(message, showName, host); },
                              [](qint64 day, QWidget *host) { return new ThreadDayHeader(day, host); }, this);
    m_listKey->attach(m_list);
    column->addWidget(m_list, 1);
    MessageComposer::Callbacks composer;
    composer.onAttach = [this] { pickAttachment(); };
    // The palette callback stays empty when the owner gave none, so the composer can tell that
    // there is no palette. The other actions are always set and check for the owner's callback
    // when they run.
    if (m_callbacks.onTogglePalette)
        composer.onPalette = [this] { m_callbacks.onTogglePalette(); };
    composer.onCancel = [this] {
        if (m_callbacks.onClearEdit)
            m_callbacks.onClearEdit();
    };
    composer.onSend = [this](const QString &text) {
        if (m_callbacks.onSendText)
            m_callbacks.onSendText(text);
    };
    composer.onVoice = [this](const QString &path) {
        if (m_callbacks.onSendVoice)
            m_callbacks.onSendVoice(path);
    };
    composer.toast = m_callbacks.toast;
    m_composer = new MessageComposer(nullptr, std::move(composer), recorder, this);
    column->addWidget(m_composer);
    rebuildServices();
}

MessageThread::~MessageThread()
{
    // Nothing plays on once its thread has closed.
    VoicePlayerRegistry::instance().disposeAll();
}

// Makes a new object instead of changing the current one. Bubbles built earlier were given the
// former object, so setInputs() has the rows rebuilt after calling this.
void MessageThread::rebuildServices()
{
    auto services = std::make_shared<BubbleServices>();
    services->currentUser = m_inputs.currentUser;
    services->colorCode = m_inputs.colorCode;
    services->canPost = m_inputs.canPost;
    services->notes = m_notes;
    services->listKey = m_listKey;
    services->onMessageOptions = m_callbacks.onMessageOptions;
    // The services are shared and may outlive the thread, so these callbacks hold a guarded
    // pointer and do nothing once it is gone.
    QPointer<MessageThread> self(this);
    services->onViewer = [self](MediaGalleryViewerState *viewer) {
        if (self)
            self->m_viewer = viewer;
    };
    services->hub = m_hub;
    services->onEditMessage = m_callbacks.onEditMessage;
    services->onDeleteMessage = m_callbacks.onDeleteMessage;
    // Without onReplaceMessage a fetched preview would have nowhere to go, so bubbles are given no
    // way to ask for one.
    if (m_callbacks.onReplaceMessage) {
        services->onPreviewWanted = [self](const ThreadMessage &message) {
            if (self)
                self->wantPreview(message);
        };
    }
    services->previews = previews();
    m_services = std::move(services);
}

LinkPreviewService *MessageThread::previews() const
{
    return DependencyScope::find<LinkPreviewService>(this);
}

// Fetches the preview of the first web address in the text and hands the owner a copy of the
// message with the preview in it. A message without an id is skipped, since the answer could not
// be matched to it later.
void MessageThread::wantPreview(const ThreadMessage &message)
{
    LinkPreviewService *service = previews();
    const std::optional<QUrl> address = firstWebAddressOf(message.text);
    if (!service || !address || message.id.isEmpty())
        return;
    const QString named = address->toString(QUrl::FullyEncoded);
    // Bubbles can be rebuilt many times, so each pair of id and address is asked for once, and a
    // failed request is not repeated. An edit that names another address makes a new pair and asks
    // again.
    if (!m_previewsAsked.insert({message.id, named}).second)
        return;
    service->preview(*address, this, [this, id = message.id, named](const std::optional<LinkPreview> &preview) {
        if (!preview || !m_callbacks.onReplaceMessage)
            return;
        // The list may have moved on: the message is found again by its id, and its text
        // (perhaps edited meanwhile) must still name the page.
        const auto &messages = m_inputs.messages;
        const auto found = std::find_if(messages.begin(), messages.end(),
                                        [&](const ThreadMessage &candidate) { return candidate.id == id; });
        // A message that was removed, or that got a preview in the meantime, is left as it is.
        if (found == messages.end() || found->previewData)
            return;
        const std::optional<QUrl> still = firstWebAddressOf(found->text);
        if (!still || still->toString(QUrl::FullyEncoded) != named)
            return;
        LinkPreview shown = *preview;
        // The card opens the address as the message wrote it, and names its host.
        shown.url = named;
        shown.host = still->host();
        // The change is made on a copy, because the callback may lead back into setInputs(), which
        // replaces the list that found points into. The index passed is the position at this
        // moment, not at the time of asking.
        ThreadMessage replaced = *found;
        replaced.previewData = shown.toText();
        m_callbacks.onReplaceMessage(int(found - messages.begin()), replaced);
    });
}

void MessageThread::setInputs(Inputs inputs)
{
    // These three values are built into the services, so a change in one of them means new
    // services and new rows.
    const bool look = inputs.currentUser != m_inputs.currentUser || inputs.colorCode != m_inputs.colorCode
                      || inputs.canPost != m_inputs.canPost;
    // A new state with the same messages (a reply target, a new width) keeps the rows.
    const bool sameMessages = !look && inputs.messages == m_inputs.messages
                              && inputs.currentUser.id == m_inputs.currentUser.id;
    // Both comparisons above need the old state and must stay ahead of this move.
    m_inputs = std::move(inputs);
    if (look) {
        // The services come first: rows rebuilt before them would still get the old user, colour
        // and rights.
        rebuildServices();
        m_list->rebuildRows();
    }
    ChatListView::Options options;
    options.showAvatars = m_inputs.showAvatars;
    options.showNames = m_inputs.showNames;
    options.emptyText = m_inputs.emptyText;
    options.maxBubbleWidth = m_inputs.maxBubbleWidth;
    m_list->setOptions(options);
    // The list's own count is checked as well, so a list that does not hold as many messages as
    // the inputs is filled even when the inputs are unchanged.
    if (!sameMessages || m_list->messages().size() != m_inputs.messages.size())
        m_list->setMessages(m_inputs.messages, m_inputs.currentUser.id);
    // Without the right to write there is no composer and no room kept for one.
    m_composer->setVisible(m_inputs.canPost);
    // A null controller leaves the composer with the one it already has.
    if (m_inputs.textController)
        m_composer->setController(m_inputs.textController);
    m_composer->setTargets(m_inputs.editingMessage, m_inputs.replyingTo);
}

// The state is kept by message id outside the bubble, so a rebuilt row gets the same one back. A
// first request or a changed uri makes a new state; a bubble still holding the old one keeps it
// alive through its shared pointer.
std::shared_ptr<VoiceBubbleState> MessageThread::voiceStateOf(const ThreadMessage &message)
{
    auto &state = m_voices[message.id];
    if (!state || state->uri() != message.uri)
        state = std::make_shared<VoiceBubbleState>(message, VoicePlayerRegistry::instance());
    return state;
}

MessageBubble *MessageThread::buildBubble(const ThreadMessage &message, bool showName, QWidget *parent)
{
    switch (message.kind) {
    case ThreadMessageKind::text: return new TextMessageBubble(message, m_services, showName, parent);
    case ThreadMessageKind::image:
    case ThreadMessageKind::video: return new MediaMessageBubble(message, m_services, parent);
    case ThreadMessageKind::audio: return new AudioMessageBubble(message, m_services, voiceStateOf(message), parent);
    }
    // Reached only by a kind outside the four cases, which is then shown as text. Leaving out a
    // default label lets the compiler warn when a new kind is added.
    return new TextMessageBubble(message, m_services, showName, parent);
}

void MessageThread::pickAttachment()
{
    // A second press while a dialog is still remembered opens no other.
    if (m_dialog)
        return;
    auto *dialog = new QFileDialog(this, QString(), KnownFolders::documents(), u"(*.jpg *.png *.mp4 *.gif *.jpeg)"_s);
    dialog->setObjectName(u"attachmentDialog"_s);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    fitFileDialog(dialog);
    QPointer<MessageThread> self(this);
    connect(dialog, &QFileDialog::filesSelected, this, [self](const QStringList &files) {
        if (self && !files.isEmpty() && self->m_callbacks.onAttachFile)
            self->m_callbacks.onAttachFile(files.first());
    });
    m_dialog = dialog;
    // Not modal to the application: nothing waits for the answer.
    dialog->open();
}

// Returns true when the back step was used up by closing the media viewer, and false when the
// caller should handle it. The pointer is cleared, so the next back step is not caught by the same
// viewer.
bool MessageThread::handleBack()
{
    if (m_viewer && m_viewer->isShown()) {
        m_viewer->close();
        m_viewer = nullptr;
        return true;
    }
    return false;
}

} // namespace dv
