#pragma once

#include "messages/chat/ConversationStateHolder.h"
#include "shell/RouteNavigator.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace dv {

class AppDialog;
class AppIconButton;
class AppImage;
class AppText;
class AudioRecorder;
class MessageSheetRoute;
class MessageThread;
class SearchableListDialog;
class ThreadWallpaper;
struct RouteRequest;

// The strip over a conversation: its picture, its name over the number of members, and
// the back button, in the palette's header colour.
class ConversationHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPicture = 45;

    explicit ConversationHeader(QWidget *parent = nullptr);
    void setConversation(const std::optional<Conversation> &conversation);
    AppText *name() const { return m_name; }
    AppText *members() const { return m_members; }
    AppIconButton *backButton() const { return m_back; }

Q_SIGNALS:
    void backTapped();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_pictureSlot = nullptr;
    AppImage *m_picture = nullptr;
    QString m_pictureUrl;
    AppText *m_name = nullptr;
    AppText *m_members = nullptr;
    AppIconButton *m_back = nullptr;
};

// A conversation's options for a message, for those who administer it: "حذف" (1) asks
// before it deletes, "ویرایش" (2) puts a text message into the composer. Nothing for
// anybody else. The shown dialog, or none.
AppDialog *showMessageOptions(ConversationStateHolder &holder, QWidget *context, const ThreadMessage &message);
// The question before a conversation's message is deleted.
MessageSheetRoute *askToDeleteChatMessage(ConversationStateHolder &holder, QWidget *context, const ThreadMessage &message);

// Route message_list: one conversation in the message thread over the conversations'
// wallpaper; its admins post, edit and delete, the others only read.
class ConversationPage : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    static constexpr QStringView kEmptyText = u"هیچ پیامی در کانال ارسال نشده است!";

    // recorder: the product's when null.
    ConversationPage(ChatServices services, const QString &query, AudioRecorder *recorder = nullptr,
                     QWidget *parent = nullptr);
    ~ConversationPage() override;

    ConversationStateHolder &bloc() const { return *m_bloc; }
    ConversationHeader *header() const { return m_header; }
    MessageThread *thread() const { return m_thread; }
    ThreadWallpaper *wallpaper() const { return m_wallpaper; }

    QCoro::Task<bool> willPop() override;
    void back();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const MessageListState &state);

    ChatServices m_services;
    ConversationStateHolder *m_bloc;
    ConversationHeader *m_header = nullptr;
    QWidget *m_area = nullptr;
    ThreadWallpaper *m_wallpaper = nullptr;
    MessageThread *m_thread = nullptr;
};

QWidget *buildConversationPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
