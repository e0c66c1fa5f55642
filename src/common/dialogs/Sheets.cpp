/*
 * Builds two bottom sheets on SheetRoute: a message with tappable choices, and a titled frame
 * around a body the caller supplies. Both hand the base a SheetSurface as content and fill its
 * layout in their constructor, so the widgets exist before present() opens the route. The show
 * functions present a sheet and then await result(), which completes when it closes. In the
 * message sheet a tap ties the action to finished() and closes; in the frame, redraw() renews the
 * body and places the sheet again, as its height may have changed.
 */
#include "Sheets.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/BodySlot.h"
#include "common/desktop/AppGlobals.h"
#include "common/frames/AppBackButton.h"
#include "common/icons/IconView.h"
#include "common/media/LottieView.h"
#include "common/text/AppText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {

// The sheet's surface: rounded at the top only.
class SheetSurface : public QWidget {
public:
    // Keeps the palette slot, not a colour, and looks it up at each paint, so a repaint after a
    // theme change shows the new one. Child widgets inherit the right-to-left direction, so their
    // rows start at the right edge.
    SheetSurface(PaletteSlot background, double radius, QWidget *parent)
        : QWidget(parent), m_background(background), m_radius(radius)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setLayoutDirection(Qt::RightToLeft);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintSurface(painter, QRectF(rect()), CornerRadii::top(m_radius), AppPalette::color(m_background), 0);
    }

private:
    PaletteSlot m_background;
    double m_radius;
};

// One button of the message sheet: a card with the icon and the label.
class SheetButton : public TapArea {
public:
    SheetButton(const QString &label, const AppIcon &icon, QColor iconColor, QWidget *parent)
        : TapArea(parent), m_icon(icon), m_iconColor(iconColor)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAccessibleName(label);
        setMinimumHeight(52);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(10);
        // Room for the icon, which paintEvent() draws rather than the layout. In a button 200 wide
        // the right margin of 14 and these 22 pixels cover x 164 to 186, the same span as iconBox:
        // card.right() 196 - 10 - 22 = 164.
        row->addSpacing(22);
        AppTextOptions text;
        text.color = PaletteSlot::accent;
        text.align = Qt::AlignCenter;
        text.maxLines = 1;
        text.overflow = TextOverflow::ellipsis;
        auto *name = new AppText(label, text, this);
        // Taps on the text must reach the button beneath it.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF card = QRectF(rect()).adjusted(4, 4, -4, -4);
        const auto radii = CornerRadii::all(22.5);
        paintSurface(painter, card, radii, AppPalette::background(), 2);
        paintInk(painter, roundedPath(card, radii), AppPalette::accent());
        // The icon at the start (right) edge.
        const QRectF iconBox(card.right() - 10 - 22, card.center().y() - 11, 22, 22);
        m_icon.paint(painter, iconBox, 22, m_iconColor);
    }

private:
    AppIcon m_icon;
    QColor m_iconColor;
};

} // namespace

// Only the first button gets an action: the second one just closes the sheet, and dismissing it
// runs nothing either.
MessageSheet MessageSheet::confirmation(QString message, std::function<void()> onYes, std::optional<QString> animation)
{
    MessageSheet sheet;
    sheet.title = QStringLiteral("آیا مطمئن هستید؟");
    sheet.message = std::move(message);
    sheet.firstLabel = QStringLiteral("آره، مطمئنم");
    sheet.secondLabel = QStringLiteral("منصـــرف شدم");
    sheet.thirdLabel = QString();
    sheet.showSecond = true;
    sheet.showThird = false;
    sheet.dismissible = true;
    sheet.firstIcon = AppIcon::mdi(QStringLiteral("checkCircle"));
    sheet.secondIcon = AppIcon::mdi(QStringLiteral("closeCircle"));
    sheet.firstAction = std::move(onYes);
    sheet.animationFile = std::move(animation);
    return sheet;
}

// The base is initialised before m_sheet, so it reads sheet.dismissible before the record is moved
// away; from there on the body must use m_sheet. The surface needs no parent, as setContent()
// makes the route its owner.
MessageSheetRoute::MessageSheetRoute(MessageSheet sheet, QWidget *context)
    : SheetRoute(context, new SheetSurface(PaletteSlot::sheetBackground, 30, nullptr), Style{sheet.dismissible, 500}),
      m_sheet(std::move(sheet))
{
    auto *surface = content();
    auto *column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_sheet.animationFile) {
        column->addSpacing(5);
        m_animation = new LottieView(*m_sheet.animationFile, surface);
        m_animation->setFixedHeight(280);
        column->addWidget(m_animation);
        column->addSpacing(15);
    } else {
        column->addSpacing(30);
    }
    AppTextOptions title;
    title.color = PaletteSlot::accent;
    title.size = 22;
    title.align = Qt::AlignHCenter;
    column->addWidget(new AppText(m_sheet.title, title, surface));
    column->addSpacing(15);
    AppTextOptions message;
    message.size = 18;
    message.padding = QMargins(8, 0, 8, 0);
    auto *text = centeredAppText(PaletteSlot::textSecondary, m_sheet.message, message, surface);
    text->setContentsMargins(8, 0, 8, 0);
    column->addWidget(text);
    column->addSpacing(20);

    auto *buttons = new QWidget(surface);
    buttons->setFixedHeight(60);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto addButton = [&](const QString &label, const AppIcon &icon, QColor color, std::function<void()> action) {
        auto *button = new SheetButton(label, icon, color, buttons);
        QPointer<MessageSheetRoute> self(this);
        // The action is tied to finished() on the tap, before close(), so it cannot miss the
        // signal. Doing it here rather than when the button is built means that dismissing the
        // sheet, or tapping another button, does not run it.
        QObject::connect(button, &TapArea::tapped, button, [self, action] {
            if (!self)
                return;
            // The action runs once the sheet has gone, so what it opens shows on the page.
            if (action)
                QObject::connect(self, &ModalRoute::finished, [action](const QVariant &) { action(); });
            self->close();
        });
        row->addWidget(button, 1);
        // The list holds the buttons in the order shown, so an index is not a fixed role: with the
        // second hidden and the third shown, index 1 is the third.
        m_buttons.append(button);
    };
    addButton(m_sheet.firstLabel, m_sheet.firstIcon, QColor(0x4C, 0xAF, 0x50), m_sheet.firstAction);
    if (m_sheet.showSecond)
        addButton(m_sheet.secondLabel, m_sheet.secondIcon, QColor(0xF4, 0x43, 0x36), m_sheet.secondAction);
    if (m_sheet.showThird)
        addButton(m_sheet.thirdLabel, m_sheet.thirdIcon, QColor(0x21, 0x96, 0xF3), m_sheet.thirdAction);
    column->addWidget(buttons);
    column->addSpacing(AppGlobals::multiWindowMode() ? 40 : 10);
}

MessageSheetRoute *MessageSheetRoute::present(MessageSheet sheet, QWidget *context)
{
    auto *route = new MessageSheetRoute(std::move(sheet), context);
    route->open();
    return route;
}

// A QCoro task starts running at once, so the sheet is already open when the caller gets the task.
// The route's result is dropped: awaiting tells that the sheet has closed, not which button did
// it.
QCoro::Task<> showMessageSheet(MessageSheet sheet, QWidget *context)
{
    auto *route = MessageSheetRoute::present(std::move(sheet), context);
    co_await route->result();
}

AppBottomSheet::AppBottomSheet(const AppBottomSheetOptions &options, QWidget *context)
    : SheetRoute(context, new SheetSurface(PaletteSlot::card, 15, nullptr), Style{true, 500}), m_options(options)
{
    auto *surface = content();
    m_column = new QVBoxLayout(surface);
    m_column->setContentsMargins(10, 10, 10, AppGlobals::multiWindowMode() ? 55 : 10);
    m_column->setSpacing(0);
    auto *bar = new QWidget(surface);
    bar->setFixedHeight(55);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_options.leading) {
        // The builder may return null; the gap is then left out too.
        if (auto *leading = m_options.leading(bar)) {
            row->addWidget(leading);
            row->addSpacing(10);
        }
    }
    if (!m_options.title.isEmpty()) {
        AppTextOptions title;
        title.color = PaletteSlot::accent;
        title.size = 20;
        title.maxLines = 1;
        title.overflow = TextOverflow::ellipsis;
        row->addWidget(new AppText(m_options.title, title, bar), 0);
    }
    row->addStretch(1);
    auto *back = new AppBackButton(PaletteSlot::accent, true, bar);
    // A given onClose replaces the closing, so the sheet stays open until that callback closes it.
    connect(back, &TapArea::tapped, this, [this] {
        if (m_options.onClose)
            m_options.onClose();
        else
            close();
    });
    back->setAccessibleName(back->labelText());
    m_back = back;
    row->addWidget(m_back);
    m_column->addWidget(bar);
    buildBody();
}

void AppBottomSheet::buildBody()
{
    if (!m_options.body)
        return;
    QWidget *built = m_options.body(content(), [this] { redraw(); });
    // A builder that returns null on a redraw leaves the previous body in place.
    if (!built)
        return;
    built->setParent(content());
    replaceBody(m_column, m_body, built);
}

// A RefreshableBody is updated in place and keeps its widget; any other body, or none yet, goes
// through the builder again. The placement at the end fits the sheet to the height the new content
// needs.
void AppBottomSheet::redraw()
{
    if (auto *refreshable = qobject_cast<RefreshableBody *>(m_body))
        refreshable->refresh();
    else
        buildBody();
    placeContent();
}

AppBottomSheet *AppBottomSheet::present(const AppBottomSheetOptions &options, QWidget *context)
{
    auto *sheet = new AppBottomSheet(options, context);
    sheet->open();
    return sheet;
}

QCoro::Task<> showAppBottomSheet(AppBottomSheetOptions options, QWidget *context)
{
    auto *sheet = AppBottomSheet::present(options, context);
    co_await sheet->result();
}

} // namespace dv
