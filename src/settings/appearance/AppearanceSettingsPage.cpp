/*
 * Builds the appearance page once and afterwards only updates its widgets. A tap or slider move
 * becomes an event for the bloc, the bloc stores it and publishes, and draw() sets the controls
 * from the new state and the stored settings. While draw() moves the sliders, m_drawing keeps them
 * from sending events back. The multi-window switch takes another path: it asks first, then writes
 * its own preference and restarts the interface. A theme change also leads to draw(), since the
 * palettes show only in the light theme.
 */
#include "settings/appearance/AppearanceSettingsPage.h"

#include "common/controls/CheckRows.h"
#include "common/controls/ScrollStyle.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ExitConfirmation.h"
#include "common/frames/PageFrame.h"
#include "common/geometry/Placement.h"
#include "common/routing/AppRestartScope.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "widgets/filecard/ListPageRules.h"
#include "platform/AppPreferences.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsColumn.h"
#include "settings/appearance/FileCardPreview.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The slider's ends, also used by draw() to clamp a stored size.
constexpr int kFontMin = 12;
constexpr int kFontMax = 18;

QSlider *lookSlider(int minimum, int maximum, QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    // The smallest value at the left, also in the right-to-left page.
    slider->setLayoutDirection(Qt::LeftToRight);
    slider->setInvertedAppearance(false);
    slider->setRange(minimum, maximum);
    // A click on the groove or a Page key then moves one position, like an arrow key.
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setMinimumHeight(34);
    slider->setCursor(Qt::PointingHandCursor);
    // The colours are written into the style sheet as text, so the sheet has to be built again
    // when the theme changes.
    followTheme(slider, [slider] {
        slider->setStyleSheet(QStringLiteral(
            "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
            "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }"
            "QSlider::handle:horizontal { width: 18px; height: 18px; margin: -7px 0; border-radius: 9px; background: %2; }")
                                  .arg(AppPalette::tintMuted().name(), AppPalette::accent().name()));
    });
    return slider;
}

// The palettes' row: a plain wheel turn goes on to the page, so that scrolling the page
// does not stop over the row; a sideways turn (or one with Shift) moves the palettes.
class PaletteStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // The search starts at the parent, so the strip never finds itself. With no scroll area
        // above it, the turn falls through to the strip's own handling.
        if (event->angleDelta().x() == 0 && !(event->modifiers() & Qt::ShiftModifier)) {
            for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
                if (auto *page = qobject_cast<QAbstractScrollArea *>(up)) {
                    // The event goes to the viewport because that is where a scroll area receives
                    // its wheel events. Returning here keeps the strip from handling the same turn
                    // as well.
                    QCoreApplication::sendEvent(page->viewport(), event);
                    return;
                }
            }
        }
        QScrollArea::wheelEvent(event);
    }
};

// Wraps a layout in a widget so that it can be added where a widget is needed. setLayout also
// makes the widgets already in the layout children of the host, which gives parentless choices
// their owner.
QWidget *hostOf(QLayout *layout, QWidget *parent)
{
    auto *host = new QWidget(parent);
    host->setLayout(layout);
    return host;
}

} // namespace

RadioChoice::RadioChoice(const QString &label, QWidget *parent) : TapArea(parent), m_label(label)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
}

void RadioChoice::setChosen(bool chosen)
{
    // draw() calls this for every state, so an unchanged value must not cause a repaint.
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    update();
}

QSize RadioChoice::sizeHint() const
{
    // The text starts 32 from the edge, which leaves 8 of the 40 as slack, also for the fraction
    // that int() cuts off. The font must be the one paintEvent uses, or the label may not fit.
    return QSize(int(QFontMetricsF(appFont(15)).horizontalAdvance(m_label)) + 40, 36);
}

namespace {

// The round mark of a choice, filled when chosen, as the row and the palette cards show it.
void paintRadioMark(QPainter &painter, const QRectF &circle, bool chosen)
{
    painter.setPen(QPen(chosen ? AppPalette::accent() : AppPalette::hint(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    if (chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::accent());
        painter.drawEllipse(circle.adjusted(4, 4, -4, -4));
    }
}

} // namespace

void RadioChoice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Placement placement(this);
    // At the hinted height of 36 the 28-wide strip shrinks to 20 by 20, and the 18-wide circle is
    // centred in it. At other heights the circle keeps its size and stays centred.
    const QRectF mark = placement.atStart(QRectF(rect()), 28).adjusted(4, 8, -4, -8);
    const QRectF circle(mark.center().x() - 9, mark.center().y() - 9, 18, 18);
    paintRadioMark(painter, circle, m_chosen);
    painter.setFont(appFont(15));
    painter.setPen(AppPalette::text());
    painter.drawText(placement.withoutStart(QRectF(rect()), 32), placement.textAlignment(Qt::AlignLeading | Qt::AlignVCenter),
                     m_label);
}

PaletteCard::PaletteCard(const AccentPreset &palette, QWidget *parent) : TapArea(parent), m_palette(palette)
{
    setCursor(Qt::PointingHandCursor);
    // The fixed size is what the strip's height and the painting below are based on.
    setFixedSize(sizeHint());
    setAccessibleName(key());
}

QString PaletteCard::key() const
{
    // Shade 50 stands for the whole palette: the bloc stores it with the same hexOf, so draw() can
    // find the chosen card by comparing text. Palettes with an equal shade 50 would be marked
    // together.
    return AppearanceSettingsBloc::hexOf(m_palette.swatch.shade(50));
}

void PaletteCard::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    update();
}

void PaletteCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MaterialSwatch &swatch = m_palette.swatch;
    // A miniature card: shade 50 with a picture strip and two lines of shade 100.
    const QRectF card(8, 4, width() - 16, 80);
    QPainterPath frame;
    frame.addRoundedRect(card, 8, 8);
    painter.fillPath(frame, swatch.shade(50));
    painter.setPen(QPen(swatch.shade(200), 1));
    painter.drawPath(frame);
    painter.fillRect(QRectF(card.left() + 6, card.top() + 6, card.width() - 12, 30), swatch.shade(100));
    painter.fillRect(QRectF(card.left() + 6, card.top() + 42, card.width() - 12, 6), swatch.shade(300));
    // The bars shorten from 68 to 48 and then 32 wide at a card width of 80, and the last one ends
    // 8 above the card's bottom.
    painter.fillRect(QRectF(card.left() + 6, card.top() + 54, card.width() * 0.6, 6), swatch.shade(500));
    painter.fillRect(QRectF(card.left() + 6, card.top() + 66, card.width() * 0.4, 6), swatch.shade(700));
    // The card's bottom is at 84, so the mark spans 92 to 110 and still fits the height of 118.
    const QRectF circle(width() / 2.0 - 9, card.bottom() + 8, 18, 18);
    paintRadioMark(painter, circle, m_chosen);
}

AppearanceSettingsPage::AppearanceSettingsPage(SessionManager &session, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(u"appearanceSettingsPage"_s);
    // The widgets must exist before the first draw(), and the bloc must exist before a control can
    // send an event. The first draw() shows the defaults of a state without a look; the load
    // request then brings the stored one.
    build();
    m_bloc = new AppearanceSettingsBloc(session, this);
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    m_bloc->add(AppearanceLoadRequested{});
}

QString AppearanceSettingsPage::fontSizeLabel(int size)
{
    // The slider also stops at 13, 15 and 17. Those sizes are stored like the others but have no
    // name, so their label is empty.
    switch (size) {
    case 12: return u"کوچک"_s;
    case 14: return u"متوسط"_s;
    case 16: return u"بزرگ"_s;
    case 18: return u"خیلی بزرگ"_s;
    default: return {};
    }
}

void AppearanceSettingsPage::build()
{
    m_body = new SettingsColumn;
    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"palette"_s);
    frame.body = m_body;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));
    fillBackground(this, PaletteSlot::background);

    // Font size.
    auto *font = new SettingsCard(kFontHeader.toString(), AppIcon::mdi(u"formatSize"_s));
    // lookSlider sets the range before the connection below is made. Going from 0 to the minimum
    // of 12 therefore sends no event while the bloc is still null.
    m_fontSlider = lookSlider(kFontMin, kFontMax, font);
    m_fontSlider->setObjectName(u"fontSizeSlider"_s);
    m_fontLabel = new AppText({}, {.color = PaletteSlot::textSecondary, .size = 14, .align = Qt::AlignCenter}, font);
    // The minimum height keeps the card from shrinking when the label is empty.
    m_fontLabel->setMinimumHeight(22);
    font->content()->addWidget(m_fontSlider);
    font->content()->addWidget(m_fontLabel);
    // The label follows the handle at once, without waiting for the state; only the event is held
    // back during draw().
    connect(m_fontSlider, &QSlider::valueChanged, this, [this](int value) {
        m_fontLabel->setText(fontSizeLabel(value));
        if (!m_drawing)
            m_bloc->add(FontSizeChanged{value});
    });
    m_body->addWidget(font);

    // Orientation, with the preview of a column card.
    auto *orientation = new SettingsCard;
    auto *choices = new QHBoxLayout;
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(24);
    m_column = new RadioChoice(kColumnChoice.toString());
    m_row = new RadioChoice(kRowChoice.toString());
    // Equal stretches on both sides keep the two choices centred.
    choices->addStretch(1);
    choices->addWidget(m_column);
    choices->addWidget(m_row);
    choices->addStretch(1);
    orientation->content()->addWidget(hostOf(choices, orientation));
    m_preview = new FileCardPreview(orientation);
    orientation->content()->addSpacing(8);
    orientation->content()->addWidget(m_preview, 0, Qt::AlignHCenter);
    // The taps do not mark a choice themselves. The mark moves when the bloc publishes, so without
    // a card look a tap leaves both unmarked.
    connect(m_column, &TapArea::tapped, this, [this] { m_bloc->add(OrientationChanged{false}); });
    connect(m_row, &TapArea::tapped, this, [this] { m_bloc->add(OrientationChanged{true}); });
    m_body->addWidget(orientation);

    // The palettes, in the light theme only.
    m_paletteCard = new SettingsCard(kPaletteHeader.toString(), AppIcon::mdi(u"paletteSwatch"_s));
    m_fileColor = new RadioOptionRow({kFileColorSwitch.toString(), true}, m_paletteCard);
    m_paletteCard->content()->addWidget(m_fileColor);
    connect(m_fileColor, &RadioOptionRow::changed, this,
            [this](bool value) { m_bloc->add(DesignOptionChanged{value, fileColorOption}); });
    auto *strip = new PaletteStrip(m_paletteCard);
    strip->setObjectName(u"paletteStrip"_s);
    // Scrolled from the left, where the first palette stands.
    strip->setLayoutDirection(Qt::LeftToRight);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A temporary card supplies the height: 118 + 14 = 132. The vertical bar is off, so a card
    // taller than the strip could not be scrolled into view.
    strip->setFixedHeight(PaletteCard(AccentPreset{}).sizeHint().height() + 14);
    styleKitScrollBars(strip);
    auto *row = new QWidget;
    // The first palette at the left, also in the right-to-left page.
    row->setLayoutDirection(Qt::LeftToRight);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(4);
    // The cards are made once, straight from accentPalettes(); draw() later changes only their
    // mark and whether they are enabled.
    for (const AccentPreset &palette : accentPalettes()) {
        auto *card = new PaletteCard(palette, row);
        rowLayout->addWidget(card);
        m_palettes.append(card);
        // The setting is read at the time of the tap, not captured when the card is built, so a
        // change of the file colour switch counts at once.
        connect(card, &TapArea::tapped, this, [this, card] {
            // While the cards follow the files' colour labels, the palettes take no taps.
            if (!SettingsRepository(m_session).settings()->fileColor)
                m_bloc->add(TemplatePaletteChosen{card->palette()});
        });
    }
    rowLayout->addStretch(1);
    strip->setWidget(row);
    fillBackground(row, PaletteSlot::card);
    fillBackground(strip->viewport(), PaletteSlot::card);
    m_paletteCard->content()->addWidget(strip);
    m_body->addWidget(m_paletteCard);

    // Corner radius.
    auto *radius = new SettingsCard(kRadiusHeader.toString(), AppIcon::mdi(u"roundedCorner"_s));
    m_radiusSlider = lookSlider(0, kRadiusSteps, radius);
    m_radiusSlider->setObjectName(u"cornerRadiusSlider"_s);
    m_radiusLabel = new AppText({}, {.color = PaletteSlot::textSecondary, .size = 14, .align = Qt::AlignCenter}, radius);
    m_radiusLabel->setMinimumHeight(22);
    radius->content()->addWidget(m_radiusSlider);
    radius->content()->addWidget(m_radiusLabel);
    connect(m_radiusSlider, &QSlider::valueChanged, this, [this](int position) {
        // The slider counts steps, not radii: position 3 is 7.5 and is stored as 8. The label is
        // left to draw(), which shows the stored whole number.
        const int stored = AppearanceSettingsBloc::storedRadius(position * kRadiusStep);
        if (!m_drawing)
            m_bloc->add(CornerRadiusChanged{stored});
    });
    m_body->addWidget(radius);

    // The switches.
    auto *switches = new SettingsCard;
    m_door = new RadioOptionRow({kDoorSwitch.toString(), false}, switches);
    m_multiWindow = new RadioOptionRow({kMultiWindowSwitch.toString(), AppGlobals::multiWindowMode()}, switches);
    m_oldFiles = new RadioOptionRow({kOldFilesSwitch.toString(), false}, switches);
    for (RadioOptionRow *option : {m_door, m_multiWindow, m_oldFiles})
        switches->content()->addWidget(option);
    connect(m_door, &RadioOptionRow::changed, this,
            [this](bool value) { m_bloc->add(DesignOptionChanged{value, openStartingDoorOption}); });
    connect(m_oldFiles, &RadioOptionRow::changed, this,
            [this](bool value) { m_bloc->add(DesignOptionChanged{value, oldFilesOption}); });
    // This switch does not go straight to the bloc, because its change needs a confirmation and a
    // restart.
    connect(m_multiWindow, &RadioOptionRow::changed, this, [this](bool value) { askMultiWindow(value); });
    m_body->addWidget(switches);
}

// Sets every control from the state's card look and from the settings as stored now. It may run at
// any time after build(), also with a null look or null settings, for which it falls back to
// defaults.
void AppearanceSettingsPage::draw(const AppearanceSettingsState &state)
{
    // setValue emits valueChanged when the position differs. Without this flag, merely showing a
    // state would store values again, and a size clamped to the slider's range would overwrite the
    // stored one.
    m_drawing = true;
    const std::shared_ptr<Settings> settings = SettingsRepository(m_session).settings();
    const FileItemTemplate *look = state.cardLook.get();
    const int fontSize = look ? int(look->titleTextSize) : 14;
    m_fontSlider->setValue(std::clamp(fontSize, kFontMin, kFontMax));
    // Set after the slider and from the unclamped size. A stored 20 puts the handle at 18 but
    // leaves the label empty, replacing the name the slider's handler has just written.
    m_fontLabel->setText(fontSizeLabel(fontSize));
    const int radius = look ? int(look->cornerRadius) : 10;
    // Undoes the rounding of storedRadius: a stored 8 gives 8 / 2.5 = 3.2, hence position 3, the
    // one it came from. The default of 10 gives position 4.
    m_radiusSlider->setValue(int(std::lround(radius / kRadiusStep)));
    // Without a card look the label stays empty, as nothing is stored.
    m_radiusLabel->setText(look ? QString::number(radius) : QString());

    // Without a look neither choice is marked and the preview is hidden.
    m_column->setChosen(look && !look->isRow);
    m_row->setChosen(look && look->isRow);
    m_preview->setVisible(look && !look->isRow);
    if (look)
        m_preview->setLook(ItemLook::of(settings.get(), look, isDarkMode()));

    m_paletteCard->setVisible(!isDarkMode());
    // Missing settings count as true, which disables the palette cards, so a tap cannot reach the
    // handler that reads the settings.
    const bool fileColor = settings ? settings->fileColor : true;
    m_fileColor->setConfiguration({kFileColorSwitch.toString(), fileColor});
    for (PaletteCard *card : std::as_const(m_palettes)) {
        card->setChosen(look && card->key() == look->shade50);
        card->setEnabled(!fileColor);
    }
    m_door->setConfiguration({kDoorSwitch.toString(), settings && settings->openStartingDoor});
    // The mode comes from AppGlobals, not from the settings, so a redraw shows the mode in force
    // rather than a switch position not yet confirmed.
    m_multiWindow->setConfiguration({kMultiWindowSwitch.toString(), AppGlobals::multiWindowMode()});
    m_oldFiles->setConfiguration({kOldFilesSwitch.toString(), settings && settings->oldFiles});
    m_drawing = false;
}

bool AppearanceSettingsPage::event(QEvent *event)
{
    // The palettes and the preview's colours follow the theme.
    if (isThemeChange(event) && m_bloc)
        draw(m_bloc->state());
    return QWidget::event(event);
}

QCoro::Task<> AppearanceSettingsPage::askMultiWindow(bool on)
{
    // The page may be destroyed while the dialog is awaited. The pointer then turns null, so it
    // must be tested before any member is used again.
    QPointer<AppearanceSettingsPage> self(this);
    auto *dialog = ExitConfirmation::present(this, {kConfirmTitle.toString(), kConfirmText.toString()});
    const QVariant answer = co_await dialog->result();
    // Anything but "بله", or an answer after the page closed, changes nothing.
    if (!self || answer.typeId() != QMetaType::Bool || !answer.toBool()) {
        if (self)
            draw(m_bloc->state());
        co_return;
    }
    // For this code the bloc stores nothing and only publishes again, and only when a card look is
    // linked.
    m_bloc->add(DesignOptionChanged{on, multiWindowOption});
    AppGlobals::setMultiWindowMode(on);
    // The preference is written before the restart, and nothing touches the page after it, because
    // the rebuild may destroy the page.
    AppPreferences().writeBool(u"multiWindowMode"_s, on);
    AppRestartScope::restart();
}

QWidget *buildAppearanceSettingsPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session in the parent's scope the route still gets a widget, an empty one, since
    // the page holds the session by reference and cannot be built without it.
    if (!session)
        return new QWidget(parent);
    return new AppearanceSettingsPage(*session, parent);
}

} // namespace dv
