/*
 * Shows one conversation as a header over a message thread and turns what the user does there into
 * events for the conversation's state holder. Data runs in a circle: the thread's callbacks add
 * events, the holder reports a change, and draw() hands the new state to the header and the
 * thread. Deleting first passes through a confirmation sheet, and attaching a file through a
 * caption sheet. The callbacks reach the holder through guarded pointers, so one that comes after
 * its destruction does nothing.
 */
#include "messages/chat/ConversationPage.h"

#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/PageScaffold.h"
#include "common/media/AppImage.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PageNavigator.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "messages/thread/AttachmentCaptionSheet.h"
#include "messages/thread/MessageThread.h"
#include "messages/thread/ThreadWallpaper.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// These values tie the dialog's entries to the branches of onSelect; both places must use the same
// ones.
constexpr int kDeleteValue = 1;
constexpr int kEditValue = 2;

} // namespace

// ---- the header

ConversationHeader::ConversationHeader(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"conversationHeader"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 8, 15, 8);
    row->setSpacing(15);
    // A slot of fixed size holds the picture's place in the row, so the image in it can be
    // replaced without touching the layout.
    m_pictureSlot = new QWidget(this);
    m_pictureSlot->setFixedSize(kPicture, kPicture);
    row->addWidget(m_pictureSlot, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_name = new AppText(QString(), {.color = ThemeColor(Qt::white), .size = 18, .maxLines = 1}, this);
    m_name->setObjectName(u"name"_s);
    m_members = new AppText(QString(), {.color = ThemeColor(Qt::white), .size = 14, .maxLines = 1}, this);
    m_members->setObjectName(u"members"_s);
    texts->addWidget(m_name);
    texts->addWidget(m_members);
    row->addLayout(texts, 1);
    m_back = new AppIconButton({.radius = 20,
                                .background = ThemeColor(QColor(Qt::transparent)),
                                .icon = AppIcon::mdi(u"chevronLeft"_s),
                                .iconSize = 25,
                                .iconColor = ThemeColor(Qt::white)},
                               this);
    m_back->setObjectName(u"back"_s);
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    connect(m_back, &TapArea::tapped, this, &ConversationHeader::backTapped);
    // Creates the first picture, with an empty address, so the slot is filled before a
    // conversation is known.
    setConversation(std::nullopt);
}

void ConversationHeader::setConversation(const std::optional<Conversation> &conversation)
{
    m_name->setText(conversation ? conversation->name.value_or(QString()) : QString());
    m_members->setText(conversation ? u"تعداد اعضاء"_s + u' '
                                          + groupThousands({}, wholeNumberOf(conversation->membersCount, 0))
                                    : QString());
    const QString url = conversation ? conversation->image.value_or(QString()) : QString();
    // draw() comes here on each state change and each resize, so an unchanged picture is kept
    // instead of built again. The test for m_picture matters on the first call: both addresses are
    // empty then, and without it no picture would be created.
    if (m_picture && url == m_pictureUrl)
        return;
    delete m_picture;
    m_pictureUrl = url;
    m_picture = new AppImage({.url = url,
                              .width = kPicture,
                              .height = kPicture,
                              .placeholderIcon = AppIcon::mdi(u"chatSleep"_s),
                              .placeholderIconSize = 26,
                              .placeholderIconColor = ThemeColor(Qt::white),
                              .shape = AppImage::Shape::circle},
                             m_pictureSlot);
    m_picture->setGeometry(0, 0, kPicture, kPicture);
    // A child created after its parent is already visible stays hidden until it is shown
    // explicitly.
    m_picture->show();
}

void ConversationHeader::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppPalette::header());
}

// ---- the options

AppDialog *showMessageOptions(ConversationStateHolder &holder, QWidget *context, const ThreadMessage &message)
{
    // The same test sets canPost in draw(), so the options and the composer are open to the same
    // users.
    if (!canManageMessages(holder.state()))
        return nullptr;
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = QString();
    dialog->entries = {ListDialogItem{u"حذف"_s, kDeleteValue, AppIcon::mdi(u"deleteEmpty"_s)},
                       ListDialogItem{u"ویرایش"_s, kEditValue, AppIcon::mdi(u"pencil"_s)}};
    QPointer<ConversationStateHolder> bloc(&holder);
    // The window is kept rather than the context widget, which may be gone by the time an entry is
    // chosen. If the window is gone too, askToDeleteChatMessage() gets null and shows nothing.
    QPointer<QWidget> where(context ? context->window() : nullptr);
    // The message is captured by value, so the choice applies to it as it was when the dialog
    // opened. The lambda must not capture dialog itself: the dialog would then own itself and
    // never be freed.
    dialog->onSelect = [bloc, where, message](int value) {
        if (!bloc)
            return;
        if (value == kDeleteValue)
            askToDeleteChatMessage(*bloc, where, message);
        else if (value == kEditValue)
            bloc->add(EditChatMessage{message});
    };
    return SearchableListDialog::show(dialog, context);
}

MessageSheetRoute *askToDeleteChatMessage(ConversationStateHolder &holder, QWidget *context, const ThreadMessage &message)
{
    if (!context)
        return nullptr;
    QPointer<ConversationStateHolder> bloc(&holder);
    MessageSheet sheet = MessageSheet::confirmation(
        u"بعد از حذف یادداشت ،قادر به برگرداندن آن نخواهید بود!"_s,
        [bloc, message] {
            // Nothing is deleted before this callback runs; dismissing the sheet without it leaves
            // the message alone.
            if (bloc)
                bloc->add(DeleteChatMessage{message});
        },
        AppGlobals::assetsDirectory() + u"/lottie/anim_delete.json"_s);
    return MessageSheetRoute::present(std::move(sheet), context);
}

// ---- the page

ConversationPage::ConversationPage(ChatServices services, const QString &query, AudioRecorder *recorder, QWidget *parent)
    : QWidget(parent), m_services(services), m_bloc(new ConversationStateHolder(std::move(services), this))
{
    // m_services was copied from services before m_bloc was given the moved value. Members are
    // initialised in the order of their declaration, so m_services must stay declared before
    // m_bloc.
    setObjectName(u"conversationPage"_s);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new ConversationHeader(body);
    connect(m_header, &ConversationHeader::backTapped, this, &ConversationPage::back);
    column->addWidget(m_header);
    m_area = new QWidget(body);
    m_area->setObjectName(u"conversationArea"_s);
    // The area has no layout: eventFilter() gives the wallpaper and the thread its full size, one
    // over the other.
    m_area->installEventFilter(this);
    column->addWidget(m_area, 1);
    m_wallpaper = new ThreadWallpaper(m_area, ThreadWallpaper::Blend::plus);
    m_wallpaper->setColorCode(1);

    // The thread and the sheets may still call back when the holder is already destroyed, so the
    // callbacks hold this guarded pointer instead of m_bloc.
    QPointer<ConversationStateHolder> bloc(m_bloc);
    MessageThread::Callbacks callbacks;
    callbacks.onSendText = [bloc](const QString &text) {
        if (bloc)
            bloc->add(SendChatText{text});
    };
    // The page itself is needed only to open the sheet. The inner callback, which can come much
    // later, captures just the guarded holder and adds the event once the sheet hands over a key
    // and a caption.
    callbacks.onAttachFile = [this, bloc](const QString &path) {
        AttachmentCaptionSheet::show(
            path,
            [bloc](const QString &key, const QString &caption) {
                if (bloc)
                    bloc->add(SendChatMedia{key, caption});
            },
            m_services.uploads, this);
    };
    callbacks.onReplaceMessage = [bloc](int index, const ThreadMessage &message) {
        if (bloc)
            bloc->add(ReplaceChatMessage{index, message});
    };
    callbacks.onMessageOptions = [bloc](QWidget *context, const ThreadMessage &message) {
        if (bloc)
            showMessageOptions(*bloc, context, message);
    };
    // A right click on a message offers copy, and for the admins the page's own edit
    // and delete (a conversation has no replies).
    callbacks.onEditMessage = [bloc](const ThreadMessage &message) {
        if (bloc)
            bloc->add(EditChatMessage{message});
    };
    callbacks.onDeleteMessage = [bloc](QWidget *context, const ThreadMessage &message) {
        if (bloc)
            askToDeleteChatMessage(*bloc, context, message);
    };
    callbacks.onClearEdit = [bloc] {
        if (bloc)
            bloc->add(ClearChatEdit{});
    };
    callbacks.onSendVoice = [bloc](const QString &path) {
        if (bloc)
            bloc->add(SendChatVoice{path});
    };
    m_thread = new MessageThread(std::move(callbacks), nullptr, &m_services.hub, recorder, m_area);

    auto *scaffold = new PageScaffold({.key = u"message_list"_s, .body = body}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    // Draws the initial state, so the thread has its inputs before the load brings a conversation.
    draw(m_bloc->state());
    m_bloc->add(LoadConversation{query});
}

ConversationPage::~ConversationPage()
{
    // The holder is a child of the page, destroyed only after this body, so it still exists here.
    // A destructor cannot await, so the closing is started and its task let go.
    [[maybe_unused]] QCoro::Task<> closing = m_bloc->close();
}

void ConversationPage::draw(const MessageListState &state)
{
    m_header->setConversation(state.conversation);
    MessageThread::Inputs inputs;
    // Dereferenced without a test, so a state must carry a list of messages even when there are
    // none.
    inputs.messages = *state.messages;
    inputs.currentUser = state.threadUser.value_or(ThreadAuthor{});
    inputs.showAvatars = false;
    inputs.showNames = false;
    inputs.canPost = canManageMessages(state);
    inputs.emptyText = kEmptyText.toString();
    inputs.textController = state.textController.get();
    inputs.editingMessage = state.editingMessage;
    inputs.replyingTo.reset();
    inputs.colorCode = 0;
    // Depends on the page's width at this moment, which is why a resize has to call draw() again.
    inputs.maxBubbleWidth = width();
    m_thread->setInputs(std::move(inputs));
}

bool ConversationPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize) {
        // The area is resized before the page's children in it, so both take its new rectangle
        // here.
        m_wallpaper->setGeometry(m_area->rect());
        m_thread->setGeometry(m_area->rect());
        // The widths of the bubbles follow the page.
        draw(m_bloc->state());
    }
    // The event is only observed: it is passed on, so the area still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<bool> ConversationPage::willPop()
{
    // A true from handleBack() means the thread used the step back itself, so the answer is turned
    // round: true there gives false here, and the page stays.
    co_return !m_thread->handleBack();
}

void ConversationPage::back()
{
    // The header's button gives the thread the first chance as well; only when it has nothing to
    // take back does the page leave.
    if (m_thread->handleBack())
        return;
    if (auto *navigator = PageNavigator::of(this))
        navigator->goBack();
}

QWidget *buildConversationPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session there are no services to build the page from, so the route gets an empty
    // widget.
    if (!session)
        return new QWidget(parent);
    return new ConversationPage(ChatServices::of(*session), routeText(request.value), nullptr, parent);
}

} // namespace dv
