/*
 * Shows the account's conversations as a scrolled column of cards and opens the tapped one. The
 * page draws the holder's current state at once, asks for a load, and rebuilds its cards on each
 * change the holder reports. A card's place in the column is its index in the state's list, and a
 * tap hands that index to open(), which looks the conversation up again and passes it to the
 * message_list route. The column's side margins are computed again after each draw and resize.
 */
#include "messages/chat/ConversationListPage.h"

#include "common/controls/ScrollStyle.h"
#include "common/controls/Surface.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/media/AppImage.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "common/theme/MaterialSwatch.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Half of the badge's height of 25, so a badge of the least width is a circle and a wider one has
// round ends.
constexpr double kBadgeRadius = 12.5;
constexpr int kBadgePadding = 5;
constexpr int kBadgeText = 14;

} // namespace

// ---- the badge

ConversationBadge::ConversationBadge(qint64 count, QWidget *parent) : QWidget(parent), m_count(count)
{
    setObjectName(u"conversationBadge"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ConversationBadge::sizeHint() const
{
    if (!showsCount())
        return QSize(0, kHeight);
    // Measured in the font paintEvent() uses, so the text fits what is drawn. A text 10 wide gives
    // max(25, 10 + 10) = 25, a text 30 wide gives 40.
    const int textWidth = QFontMetrics(appFont(kBadgeText)).horizontalAdvance(text());
    return QSize(std::max(kHeight, textWidth + 2 * kBadgePadding), kHeight);
}

void ConversationBadge::paintEvent(QPaintEvent *)
{
    if (!showsCount())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(MaterialSwatch::red.shade(500));
    painter.drawRoundedRect(QRectF(rect()), kBadgeRadius, kBadgeRadius);
    painter.setPen(Qt::white);
    painter.setFont(appFont(kBadgeText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// ---- the card

ConversationCard::ConversationCard(const Conversation &conversation, QWidget *parent) : TapArea(parent)
{
    setObjectName(u"conversationCard"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(10);
    auto *picture = new AppImage({.url = conversation.image.value_or(QString()),
                                  .width = kPicture,
                                  .height = kPicture,
                                  .placeholderIcon = AppIcon::mdi(u"messageBulleted"_s),
                                  .placeholderIconSize = 36,
                                  .shape = AppImage::Shape::circle},
                                 this);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(picture, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->setContentsMargins(0, 5, 0, 5);
    m_name = new AppText(conversation.name.value_or(QString()), {.size = 18, .maxLines = 1}, this);
    m_name->setObjectName(u"name"_s);
    const std::optional<ChatMessage> &last = conversation.lastMessage;
    m_last = new AppText(last ? last->message.value_or(QString()) : QString(),
                         {.size = 14, .overflow = TextOverflow::ellipsis, .maxLines = 1}, this);
    m_last->setObjectName(u"lastMessage"_s);
    texts->addWidget(m_name);
    texts->addWidget(m_last);
    row->addLayout(texts, 1);

    auto *end = new QVBoxLayout;
    end->setSpacing(0);
    end->setContentsMargins(0, 5, 0, 5);
    end->addStretch();
    // Without a last message there is no date label and date() stays null, so callers must check
    // it. The stretches above and below then centre the badge alone.
    if (last) {
        m_date = new AppText(formatJalaliDate(wholeNumberOf(last->create, 0)), {.size = 14, .align = Qt::AlignCenter}, this);
        m_date->setObjectName(u"date"_s);
        end->addWidget(m_date, 0, Qt::AlignHCenter);
        end->addSpacing(10);
    }
    m_badge = new ConversationBadge(wholeNumberOf(conversation.count, 0), this);
    end->addWidget(m_badge, 0, Qt::AlignHCenter);
    end->addStretch();
    row->addLayout(end);
    // The whole card is one tap target: a press on a child must fall through to the TapArea below.
    // The search goes through all descendants that exist now, so a child added after this loop
    // would keep its own presses.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ConversationCard::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The surface is inset within the widget: a card 100 by 80 gets a surface 92 by 73.
    paintSurface(painter, QRectF(rect()).adjusted(4, 3, -4, -4), CornerRadii::all(10), AppPalette::card(), 2);
    // Only one painter may be active on a widget at a time, so this one ends before the base class
    // paints over the surface.
    painter.end();
    TapArea::paintEvent(event);
}

// ---- the page

ConversationListPage::ConversationListPage(ChatServices services, QWidget *parent)
    : QWidget(parent), m_bloc(new ConversationListStateHolder(std::move(services), this))
{
    setObjectName(u"conversationListPage"_s);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleKitScrollBars(m_scroll);
    m_column = new QWidget;
    m_column->setObjectName(u"conversationColumn"_s);
    m_cards = new QVBoxLayout(m_column);
    m_cards->setSpacing(0);
    // The stretch stays the last item, since draw() inserts the cards before it; it keeps a short
    // list at the top.
    m_cards->addStretch();
    m_scroll->setWidget(m_column);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), because QScrollArea turns the background filling of its widget
    // on there.
    m_column->setAutoFillBackground(false);

    PageHeaderBar::Options header;
    header.title = kTitle.toString();
    header.titleIcon = AppIcon::mdi(u"chatSleep"_s);
    m_frame = new PageFrame({.header = header, .body = m_scroll});
    auto *scaffold = new PageScaffold({.key = u"chat_list"_s, .body = m_frame}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // Connected before the load is asked for, so that its result cannot be missed.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    m_bloc->add(LoadConversations{});
}

int ConversationListPage::sideMargin(int windowWidth)
{
    // A window 1000 wide gives (1000 - 700) / 2 = 150 on each side; at 700 or less the column
    // takes the full width.
    return windowWidth > kColumnWidth ? (windowWidth - kColumnWidth) / 2 : 0;
}

int ConversationListPage::currentSideMargin() const
{
    // The left margin stands for both, as placeColumn() sets the two alike.
    return m_cards->contentsMargins().left();
}

QList<ConversationCard *> ConversationListPage::cards() const
{
    // The cards are created as children of the column, so the direct children are enough and
    // nothing inside a card is searched.
    return m_column->findChildren<ConversationCard *>(Qt::FindDirectChildrenOnly);
}

void ConversationListPage::draw(const ChatListState &state)
{
    // cards() returns a list of its own, so deleting while going through it is possible. A deleted
    // card also leaves the layout at once, so the new cards are counted from 0 with only the
    // stretch behind them.
    for (ConversationCard *card : cards())
        delete card;
    int index = 0;
    for (const Conversation &conversation : state.conversations) {
        auto *card = new ConversationCard(conversation, m_column);
        // The lambda copies index before the next line raises it, so the first card opens place 0
        // and the second place 1.
        connect(card, &TapArea::tapped, this, [this, index] { open(index); });
        m_cards->insertWidget(index++, card);
    }
    placeColumn();
}

void ConversationListPage::open(int index)
{
    // The state is read at the moment of the tap, not when the card was made. The range is checked
    // because open() is public and the list can be empty or shorter than the caller expects.
    const auto &conversations = m_bloc->state().conversations;
    if (index < 0 || index >= int(conversations.size()))
        return;
    // The whole conversation travels as JSON text, not only its id.
    RouteArguments arguments{{QString::fromUtf16(kRouteQueryKey), conversations[std::size_t(index)].toJsonText()}};
    pushRoute(this, u"message_list"_s, std::move(arguments));
}

void ConversationListPage::placeColumn()
{
    // The margins follow the window's width, not the page's own, which can be smaller. For a page
    // without a parent window() is the page itself.
    const int side = sideMargin(window()->width());
    m_cards->setContentsMargins(side, 8, side, 8);
}

void ConversationListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

QWidget *buildConversationListPage(const RouteRequest &, QWidget *parent)
{
    // Looked up from the parent, because the page does not exist yet. Without a session the route
    // gets an empty widget instead of a page.
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new ConversationListPage(ChatServices::of(*session), parent);
}

} // namespace dv
