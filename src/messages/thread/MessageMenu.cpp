/*
 * Builds the entries of a message's menu, shows them as a card over the whole window and carries
 * out the chosen one. Control runs from open(), which replaces a menu already showing in that
 * window, through a tapped row to choose(), which closes the menu and then calls the callback
 * given to open(). Closing by Escape or by a press outside the card leaves that callback uncalled.
 * Colours come from AppPalette at paint time. Deleting a note takes a further step, a dialog whose
 * answer also arrives later through a callback.
 */
#include "messages/thread/MessageMenu.h"

#include "common/controls/Surface.h"
#include "common/controls/TapArea.h"
#include "common/dialogs/ExitConfirmation.h"
#include "common/messages/AppToast.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// With both flags false the list holds reply alone; with both true it holds reply, copy, edit and
// remove. Reply is the one entry marked as mirrored.
std::vector<MessageMenuItem> messageMenuItems(bool offersCopy, bool own)
{
    std::vector<MessageMenuItem> items;
    items.push_back({MessageMenuItem::reply, u"پاسخ به"_s, AppIcon::material(0xE15E), true});
    if (offersCopy)
        items.push_back({MessageMenuItem::copy, u"کپی"_s, AppIcon::material(0xE14D)});
    if (own) {
        items.push_back({MessageMenuItem::edit, u"ویرایش"_s, AppIcon::material(0xE3C9)});
        items.push_back({MessageMenuItem::remove, u"حذف"_s, AppIcon::material(0xE872)});
    }
    return items;
}

namespace {

constexpr double kMenuRadius = 12;
constexpr double kMenuElevation = 8;
// Margin kept free around the card inside its widget, so the shadow is not clipped. The layout
// margins, paintEvent and place() all count on the same value.
constexpr int kShadowRoom = 10;

class MenuCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSurface(painter, QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom),
                     CornerRadii::all(kMenuRadius), AppPalette::panel(), kMenuElevation);
    }
};

class MenuRow : public TapArea {
public:
    // The row's fixed height and its font feed sizeHint(), and the painting measures the label
    // with that same font, so a font change has to go through setFont.
    MenuRow(const MessageMenuItem &item, MessageMenu::Look look, QWidget *parent)
        : TapArea(parent), m_item(item), m_look(look)
    {
        setAccessibleName(item.label);
        setFont(appFont(16));
        setFixedHeight(MessageMenu::kItemHeight);
        setCursor(Qt::PointingHandCursor);
    }
    // The fixed parts add up to 110: a label 60 wide asks for a row 170 wide.
    QSize sizeHint() const override
    {
        const int label = QFontMetrics(font()).horizontalAdvance(m_item.label);
        // The label keeps 50 at its left and 10 at its right; the icon is 18.
        return QSize(16 + 18 + 10 + label + 50 + 16, MessageMenu::kItemHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRect(QRectF(rect()));
        paintInk(painter, shape);
        const QColor color = AppPalette::text();
        // In a row 170 wide with a label of 60, iconFirst puts the icon at x 136 and the label at
        // 66. labelFirst puts the label at 94 and the icon at 66.
        const int label = QFontMetrics(font()).horizontalAdvance(m_item.label);
        // Right to left: the start side is the right edge.
        QRectF icon(width() - 16 - 18, (height() - 18) / 2.0, 18, 18);
        QRectF text(icon.left() - 10 - label, 0, label, height());
        if (m_look == MessageMenu::Look::labelFirst) {
            text = QRectF(width() - 16 - label, 0, label, height());
            icon = QRectF(text.left() - 10 - 18, (height() - 18) / 2.0, 18, 18);
        }
        painter.save();
        // Moving the origin to the icon's centre before the flip keeps the icon in its place;
        // scaling alone would throw it to the other side of x = 0. The restore below keeps the
        // label from being mirrored too.
        if (m_item.mirrored) {
            painter.translate(icon.center());
            painter.scale(-1, 1);
            painter.translate(-icon.center());
        }
        m_item.icon.paint(painter, icon, 18, color);
        painter.restore();
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignRight, m_item.label);
    }

private:
    MessageMenuItem m_item;
    MessageMenu::Look m_look;
};

} // namespace

// The menu covers the window's whole area, so presses beside the card land on it and not on the
// widgets below. Strong focus lets it receive Escape.
MessageMenu::MessageMenu(QWidget *window, std::vector<MessageMenuItem> items, Look look,
                         std::function<void(MessageMenuItem::Value)> chosen)
    : QWidget(window), m_items(std::move(items)), m_chosen(std::move(chosen))
{
    setObjectName(u"messageMenu"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    m_card = new MenuCard(this);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(kShadowRoom, kShadowRoom + 8, kShadowRoom, kShadowRoom + 8);
    column->setSpacing(0);
    for (const MessageMenuItem &item : m_items) {
        auto *row = new MenuRow(item, look, m_card);
        // The value is captured by copy, so the tap does not depend on the item the loop refers
        // to.
        connect(row, &TapArea::tapped, this, [this, value = item.value] { choose(value); });
        column->addWidget(row);
    }
    m_card->adjustSize();
}

MessageMenu *MessageMenu::open(QWidget *context, QPoint globalPosition, std::vector<MessageMenuItem> items, Look look,
                               std::function<void(MessageMenuItem::Value)> chosen)
{
    QWidget *window = context ? context->window() : nullptr;
    // Null here means that no menu was shown and that the callback will not be called.
    if (!window || items.empty())
        return nullptr;
    if (MessageMenu *old = openIn(window))
        old->close();
    auto *menu = new MessageMenu(window, std::move(items), look, std::move(chosen));
    menu->place(window->mapFromGlobal(globalPosition));
    menu->show();
    menu->raise();
    menu->setFocus();
    return menu;
}

MessageMenu *MessageMenu::openIn(QWidget *context)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    // Menus are direct children of their window, so deeper levels need no search. A closed menu
    // lives on until its deferred deletion runs; the visibility test skips it.
    for (MessageMenu *menu : window->findChildren<MessageMenu *>(Qt::FindDirectChildrenOnly))
        if (menu->isVisible())
            return menu;
    return nullptr;
}

void MessageMenu::place(QPoint at)
{
    // The card opens at the pointer and stays inside the window.
    const QSize size = m_card->size();
    // The card's visible right edge meets the pointer: at x 500 a widget 220 wide goes to 290, and
    // 290 + 220 - 10 is 500 again. At x 100 the result would be -110 and becomes 0. The inner max
    // keeps the upper bound from falling below 0 in a window smaller than the card, which
    // std::clamp does not allow.
    const int x = std::clamp(at.x() - size.width() + kShadowRoom, 0, std::max(0, width() - size.width()));
    const int y = std::clamp(at.y() - kShadowRoom, 0, std::max(0, height() - size.height()));
    m_card->move(x, y);
}

void MessageMenu::choose(MessageMenuItem::Value value)
{
    // The callback is taken out of the menu first, because close() marks the menu for deletion. It
    // runs after the closing, so a dialog it opens does not share the window with the menu.
    auto chosen = std::move(m_chosen);
    close();
    if (chosen)
        chosen(value);
}

void MessageMenu::mousePressEvent(QMouseEvent *event)
{
    // The card's geometry includes the shadow margin, so a press on the shadow does not close the
    // menu.
    if (!m_card->geometry().contains(event->position().toPoint()))
        close();
}

void MessageMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MessageMenu::event(QEvent *event)
{
    if (isThemeChange(event))
        m_card->update();
    return QWidget::event(event);
}

ExitConfirmation *askToDeleteNote(QWidget *context, std::function<void()> onYes)
{
    ExitConfirmation::Texts texts;
    texts.title = u"آیا مطمئن هستید؟"_s;
    texts.message = u"بعد از حذف یادداشت ،قادر به برگرداندن آن نخواهید بود!"_s;
    texts.no = u"منصـــرف شدم"_s;
    texts.yes = u"آره، مطمئنم"_s;
    texts.radius = 12;
    ExitConfirmation *dialog = ExitConfirmation::present(context, texts);
    // The answer comes through the route's signal; nothing waits for it here.
    QObject::connect(dialog, &ModalRoute::finished, dialog, [onYes = std::move(onYes)](const QVariant &answer) {
        if (answer.typeId() == QMetaType::Bool && answer.toBool() && onYes)
            onYes();
    });
    return dialog;
}

void runMessageMenuItem(MessageMenuItem::Value value, const ThreadMessage &message, const QString &copyText,
                        NoteEventReceiver *notes, QWidget *context)
{
    switch (value) {
    case MessageMenuItem::reply:
        VoiceNoteReplyAction<ThreadMessage>(notes).run(message);
        break;
    case MessageMenuItem::copy:
        copyToClipboard(copyText, context);
        break;
    case MessageMenuItem::edit:
        if (notes)
            notes->add(EditNoteMessage{message});
        break;
    case MessageMenuItem::remove: {
        if (!notes || !context)
            break;
        // The holder may go while the question is open: the answer then does nothing.
        QPointer<QWidget> guard(context);
        // The id is copied because the question is answered after this function has returned, when
        // the message reference may no longer hold.
        askToDeleteNote(context, [guard, notes, id = message.id] {
            if (guard)
                notes->add(DeleteNoteMessage{id});
        });
        break;
    }
    }
}

} // namespace dv
