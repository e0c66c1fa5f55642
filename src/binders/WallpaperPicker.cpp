/*
 * Shows a horizontal strip of wallpaper cards that start below the strip and slide up shortly
 * after the first show. The picker holds the choice: a card only signals a tap, then the picker
 * stores the new id and colour, passes them to every card so that ticks and tints agree, and calls
 * the opener's callback. Wallpaper and colour are one pair for the whole strip, not one per card.
 * A card stands at its rest point plus its slide, so setRest has to come before slideTo.
 */
#include "binders/WallpaperPicker.h"

#include "binders/WardrobeLook.h"
#include "common/assets/AssetImage.h"
#include "common/clock/KitTimer.h"
#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/Routes.h"
#include "common/frames/PageScaffold.h"
#include "common/icons/AppIcon.h"
#include "common/theme/AppPalette.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Pictures are brought to this height whatever the card's own, so a low card shows only the top
// part.
constexpr double kPictureHeight = 400;

// The chooser's card behind the six dots.
class ChooserCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::color(PaletteSlot::card));
        painter.drawRoundedRect(QRectF(rect()), 20, 20);
    }
};

} // namespace

WallpaperCard::WallpaperCard(Wallpapers wallpaper, int index, int height, QWidget *parent)
    : QWidget(parent), m_wallpaper(std::move(wallpaper)), m_index(index), m_animation(new QVariantAnimation(this))
{
    setObjectName(u"wallpaperCard"_s);
    setFixedSize(kWidth, height);
    setCursor(Qt::PointingHandCursor);
    // Until the picture is there, the card paints just its background.
    loadAssetImage(u"wallpaper/"_s + m_wallpaper.name.value_or(QString()), true, this, [this](const QPixmap &pixmap) {
        m_picture = pixmap;
        update();
    });
    if (m_wallpaper.type > 1) {
        // Left to right, 10 from the card's left edge at its top.
        m_chooser = new ChooserCard(this);
        m_chooser->setObjectName(u"wallpaperColors"_s);
        m_chooser->setLayoutDirection(Qt::LeftToRight);
        // Six dots of 30 fill the width of 180, and 5 + 30 + 5 the height of 40.
        m_chooser->setGeometry(10, 0, 180, 40);
        auto *row = new QHBoxLayout(m_chooser);
        row->setContentsMargins(0, 5, 0, 5);
        row->setSpacing(0);
        for (int number = 1; number <= 6; ++number) {
            auto *dot = new ColorDotButton({.value = number,
                                            .colorOfValue = [](int n) { return wallpaperColorOf(n); },
                                            .diameter = 30,
                                            .ringWidth = 2,
                                            .selected = false,
                                            .ringColor = QColor(Qt::white),
                                            .tickSize = 18},
                                           m_chooser);
            connect(dot, &ColorDotButton::tapped, this, [this, number] { Q_EMIT colorTapped(number); });
            row->addWidget(dot, 0, Qt::AlignCenter);
            m_dots.push_back(dot);
        }
    }
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation drives m_slide alone; the position is worked out from the rest point each
    // time, so rounding does not add up.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_slide = value.toDouble();
        move(m_rest.x(), m_rest.y() + int(m_slide));
    });
}

bool WallpaperCard::tinted() const { return wallpaperCardTinted(m_index); }

void WallpaperCard::setChosen(qint64 wallpaperId, qint64 color)
{
    m_chosenId = wallpaperId;
    m_color = color;
    for (ColorDotButton *dot : m_dots)
        dot->setSelected(dot->options().value == color);
    update();
}

// Places the card at once. A running slide is stopped first, or its next step would overwrite the
// new offset.
void WallpaperCard::setRest(QPoint rest, double offset)
{
    m_animation->stop();
    m_rest = rest;
    m_slide = m_target = offset;
    move(m_rest.x(), m_rest.y() + int(m_slide));
}

void WallpaperCard::slideTo(double offset)
{
    m_animation->stop();
    m_target = offset;
    if (offset == m_slide)
        return;
    // The cards start together but later ones take longer, so they arrive in turn: index 0 after
    // 50 ms, index 7 after 400 ms.
    m_animation->setDuration((m_index + 1) * 50);
    m_animation->setStartValue(m_slide);
    m_animation->setEndValue(offset);
    m_animation->start();
}

void WallpaperCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    const QRectF box(rect());
    const double r = 25;
    // Top corners rounded, the bottom square.
    shape.moveTo(box.left(), box.bottom());
    shape.lineTo(box.left(), box.top() + r);
    // A negative sweep runs clockwise in Qt: here from 180 degrees at the left to 90 at the top,
    // and at the other corner from 90 to 0.
    shape.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    shape.lineTo(box.right() - r, box.top());
    shape.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    shape.lineTo(box.right(), box.bottom());
    shape.closeSubpath();
    painter.fillPath(shape, AppPalette::color(PaletteSlot::card));
    painter.setClipPath(shape);
    if (!m_picture.isNull()) {
        // 400 high, fitted to the width, repeated downwards.
        QPixmap picture = m_picture.scaled(kWidth, int(kPictureHeight), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The tint goes on the scaled copy, so m_picture stays untinted for the next colour.
        // SourceAtop leaves transparent parts transparent, and the inner scope ends the tint
        // painter before the picture is drawn.
        if (tinted()) {
            QPainter tint(&picture);
            tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            tint.fillRect(picture.rect(), wallpaperColorOf(m_color));
        }
        // A card 135 high needs one pass; one 500 high would need a second at y = 400.
        for (double y = 0; y < height(); y += kPictureHeight)
            painter.drawPixmap(QPointF(0, y), picture);
    }
    painter.setClipping(false);
    if (showsTick()) {
        const QRectF tick(box.center().x() - 25, box.center().y() - 25, 50, 50);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // A white disc 34 across lies under the icon, so the wallpaper does not show through gaps
        // in it.
        painter.drawEllipse(tick.adjusted(8, 8, -8, -8));
        AppIcon::mdi(u"checkCircle"_s).paint(painter, tick, 50, QColor(0x17, 0xA8, 0x1A));
    }
}

// Counts only a left release inside the card, so dragging off it cancels the tap.
void WallpaperCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT wallpaperTapped(m_wallpaper.id);
}

WallpaperPicker::WallpaperPicker(std::vector<Wallpapers> wallpapers, qint64 chosenId, qint64 chosenColor,
                                 std::function<void(qint64)> onWallpaper, std::function<void(qint64)> onColor,
                                 int screenHeight, QWidget *parent)
    : QWidget(parent)
    , m_onWallpaper(std::move(onWallpaper))
    , m_onColor(std::move(onColor))
    , m_chosenId(chosenId)
    , m_color(chosenColor)
    , m_height(int(0.15 * screenHeight))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(u"wallpaperPicker"_s);
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    // The desktop's taskbar lies over the window's bottom: the cards rest above it.
    column->setContentsMargins(0, 0, 0, bottomRoom());
    column->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(u"background: transparent;"_s);
    auto *strip = new QWidget;
    strip->setAttribute(Qt::WA_TranslucentBackground);
    // In a window 900 high a card is 135 high and the strip 335, so cards rest at y = 200; the
    // start offset of 400 puts them at 600, wholly out of sight. Three cards make the strip 3 x
    // 210 + 10 = 640 wide.
    const int stripHeight = m_height + 200;
    const int gap = 10;
    strip->setFixedSize(int(wallpapers.size()) * (WallpaperCard::kWidth + gap) + gap, stripHeight);
    for (std::size_t i = 0; i < wallpapers.size(); ++i) {
        auto *card = new WallpaperCard(wallpapers[i], int(i), m_height, strip);
        // At the bottom of the list, moved down by the picker's offset until the cards rise.
        card->setRest(QPoint(gap + int(i) * (WallpaperCard::kWidth + gap), stripHeight - m_height), m_offset);
        card->setChosen(m_chosenId, m_color);
        connect(card, &WallpaperCard::wallpaperTapped, this, [this](qint64 id) {
            // The cards show the new choice before the opener hears of it.
            choose(id, m_color);
            if (m_onWallpaper)
                m_onWallpaper(id);
        });
        connect(card, &WallpaperCard::colorTapped, this, [this](qint64 number) {
            // A dot changes the colour and keeps the chosen wallpaper, even when the dot sits on
            // another card.
            choose(m_chosenId, number);
            if (m_onColor)
                m_onColor(number);
        });
        m_cards.push_back(card);
    }
    m_scroll->setWidget(strip);
}

// Has to follow the strip height set in the constructor, m_height + 200, plus the band kept free
// below it.
QSize WallpaperPicker::sizeHint() const { return QSize(800, m_height + 200 + bottomRoom()); }

int WallpaperPicker::bottomRoom()
{
    return AppGlobals::multiWindowMode() ? PageScaffold::kTabBarRoom : 0;
}

void WallpaperPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show arms the rise; hiding the picker and showing it again does not repeat
    // it.
    if (m_riseArmed)
        return;
    m_riseArmed = true;
    KitTimer::singleShot(kRiseDelayMs, this, [this] {
        m_offset = 0;
        for (WallpaperCard *card : m_cards)
            card->slideTo(m_offset);
    });
}

void WallpaperPicker::choose(qint64 id, qint64 color)
{
    m_chosenId = id;
    m_color = color;
    for (WallpaperCard *card : m_cards)
        card->setChosen(m_chosenId, m_color);
}

SheetRoute *WallpaperPicker::open(QWidget *context, std::vector<Wallpapers> wallpapers, qint64 chosenId,
                                  qint64 chosenColor, std::function<void(qint64)> onWallpaper,
                                  std::function<void(qint64)> onColor)
{
    const QWidget *window = context ? context->window() : nullptr;
    // The height of the context's window stands for the screen's; without a context 900 is
    // assumed.
    const int screenHeight = window ? window->height() : 900;
    auto *picker = new WallpaperPicker(std::move(wallpapers), chosenId, chosenColor, std::move(onWallpaper),
                                       std::move(onColor), screenHeight);
    auto *route = new SheetRoute(context, picker, SheetRoute::Style{true, 100000, QColor(0, 0, 0, 0x40)});
    route->open();
    return route;
}

} // namespace dv
