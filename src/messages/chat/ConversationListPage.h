#pragma once

#include "common/controls/TapArea.h"
#include "messages/chat/ConversationListStateHolder.h"

#include <QtWidgets/QWidget>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppImage;
class AppText;
class PageFrame;
struct RouteRequest;

// The red count of a conversation's card: a pill 25 high and at least 25 wide; without
// a count above 0 an empty place of the same height.
class ConversationBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 25;

    explicit ConversationBadge(qint64 count, QWidget *parent = nullptr);
    bool showsCount() const { return m_count > 0; }
    QString text() const { return showsCount() ? QString::number(m_count) : QString(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_count;
};

// One conversation of the list: its picture, name and last message, and at the end the
// last message's date over the badge. A tap opens the conversation.
class ConversationCard : public TapArea {
    Q_OBJECT
public:
    static constexpr int kPicture = 70;

    explicit ConversationCard(const Conversation &conversation, QWidget *parent = nullptr);

    AppText *name() const { return m_name; }
    AppText *lastMessage() const { return m_last; }
    AppText *date() const { return m_date; }
    ConversationBadge *badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppText *m_name = nullptr;
    AppText *m_last = nullptr;
    AppText *m_date = nullptr;
    ConversationBadge *m_badge = nullptr;
};

// Route chat_list: the account's conversations, in a column at most 700 wide.
class ConversationListPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;
    static constexpr QStringView kTitle = u"پیام ها";

    explicit ConversationListPage(ChatServices services, QWidget *parent = nullptr);

    ConversationListStateHolder &bloc() const { return *m_bloc; }
    PageFrame *frame() const { return m_frame; }
    QList<ConversationCard *> cards() const;
    // The side margins of the column for a window of that width.
    static int sideMargin(int windowWidth);
    int currentSideMargin() const;
    // Opens the conversation of the card at that place.
    void open(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw(const ChatListState &state);
    void placeColumn();

    ConversationListStateHolder *m_bloc;
    PageFrame *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_cards = nullptr;
};

QWidget *buildConversationListPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
