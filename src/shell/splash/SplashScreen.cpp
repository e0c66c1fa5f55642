/*
 * Draws the splash from one VersionCheckState at a time. Background and logo are painted directly,
 * while the line pattern, the two animations and the panel are child widgets stacked above them.
 * SplashScreen::render makes or drops the animations, passes the state on to the panel and then
 * calls place, which sets the geometry of these children. A tap on retry travels the other way,
 * from the panel's signal to the screen's own.
 */
#include "SplashScreen.h"

#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/desktop/AppGlobals.h"
#include "common/icons/AppIcon.h"
#include "common/media/LottieView.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

#include <cmath>

namespace dv {

namespace {

constexpr int kAnimationSize = 260;

// The line pattern as a layer of its own, so that it lies between the two animations.
class LinePattern : public QWidget {
public:
    LinePattern(const QPixmap &tile, QWidget *parent) : QWidget(parent), m_tile(tile)
    {
        // The layer spans the whole screen and would otherwise take the mouse events meant for
        // what lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_tile.isNull())
            return;
        QPainter painter(this);
        painter.drawTiledPixmap(rect(), m_tile);
    }

private:
    QPixmap m_tile;
};

class InfoIcon : public QWidget {
public:
    explicit InfoIcon(QWidget *parent) : QWidget(parent) { setFixedSize(45, 45); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        AppIcon::mdi(QStringLiteral("information")).paint(painter, rect(), 45, QColor(0xF4, 0x43, 0x36));
    }
};

} // namespace

SplashProgressBar::SplashProgressBar(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
}

void SplashProgressBar::setProgress(qint64 total, qint64 current)
{
    m_total = total;
    m_current = current;
    update();
}

double SplashProgressBar::ratio() const
{
    // Without a total there is nothing to divide by, so the bar reads 0 % whatever the current
    // value is.
    if (m_total <= 0)
        return 0;
    // Values outside the total are kept as given and limited only here: 120 of 100 fills the bar
    // exactly and reads 100 %.
    return std::clamp(double(m_current) / double(m_total), 0.0, 1.0);
}

// For 3 of 8 the ratio is 0.375, and 37.5 + 0.5 is floored to 38, giving "38 %".
QString SplashProgressBar::text() const
{
    // Halves round upward: 2.5 % reads 3 %.
    return QString::number(qint64(std::floor(ratio() * 100 + 0.5))) + u" %";
}

void SplashProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = rect();
    painter.fillRect(whole, QColor(0xE3, 0xF2, 0xFD));
    // Bytes and entries fill from the left in either direction of the page.
    painter.fillRect(QRectF(0, 0, whole.width() * ratio(), whole.height()), QColor(0x19, 0x76, 0xD2));
    painter.setPen(textIsWhite() ? AppPalette::white() : QColor(0, 0, 0));
    painter.setFont(appFont(12));
    // The two invisible characters isolate the text as left-to-right, so the number stays before
    // the percent sign on a right-to-left page.
    painter.drawText(whole, Qt::AlignCenter | Qt::AlignAbsolute, u"\u2066" + text() + u"\u2069");
}

SplashPanel::SplashPanel(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    // This stretch and the one at the end centre the content vertically. Hidden widgets take no
    // room in the layout, so the icon and the spinner, of which render shows one at a time, share
    // the same place.
    column->addStretch();
    m_errorIcon = new InfoIcon(this);
    column->addWidget(m_errorIcon, 0, Qt::AlignHCenter);
    m_spinner = new AppSpinner(SpinnerSize::small, QColor(0x0D, 0x47, 0xA1), 3, this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    m_text = new AppText(busyText(), {.size = 12, .align = Qt::AlignHCenter}, this);
    column->addWidget(m_text);
    column->addSpacing(7);
    m_bar = new SplashProgressBar(this);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    m_retry = new AppButton({.width = 160, .height = 36, .margin = QMargins(0, 8, 0, 0), .label = retryText(), .labelSize = 13}, this);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch();
    connect(m_retry, &TapArea::tapped, this, &SplashPanel::retryTapped);
}

void SplashPanel::render(const VersionCheckState &state)
{
    const bool error = state.status == SplashStatus::error;
    m_errorIcon->setVisible(error);
    m_spinner->setVisible(!error);
    // In an error the state's own text wins, and the standard error text stands in when it is
    // empty.
    m_text->setText(!error ? busyText() : state.errorText.isEmpty() ? errorText() : state.errorText);
    m_text->setSize(error ? kAppTextSize : 12);
    // The bar appears only once something is done: at 0 of 50 it stays hidden, at 1 of 50 it reads
    // 2 %.
    m_bar->setVisible(state.progressCurrent != 0);
    m_bar->setProgress(state.progressTotal, state.progressCurrent);
    // An error that cannot be retried shows its text without a button.
    m_retry->setVisible(error && state.canRetry);
}

void SplashPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::panel());
    painter.drawRoundedRect(QRectF(rect()), 15, 15);
}

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent)
    , m_logo(QStringLiteral(":/assets/image/general/img_logo.png"))
    , m_line(QStringLiteral(":/assets/image/general/img_line.png"))
{
    setObjectName(QStringLiteral("splashScreen"));
    setAutoFillBackground(false);
    m_linePattern = new LinePattern(m_line, this);
    m_panel = new SplashPanel(this);
    // Stays hidden until a rendered state asks for it with showPanel.
    m_panel->hide();
    connect(m_panel, &SplashPanel::retryTapped, this, &SplashScreen::retryTapped);
}

void SplashScreen::render(const VersionCheckState &state)
{
    m_showLogo = state.showLogo;
    // The animations are made while they are shown and dropped after, so that they do
    // not tick behind the next screen.
    if (state.showAnimation && !m_rollDown) {
        // m_rollDown stands for both animations in these tests, which holds only as long as the
        // two are made and deleted together.
        const QString folder = AppGlobals::assetsDirectory();
        m_rollDown = new LottieView(folder + u"/lottie/anim_logo_roll_down.json", this);
        m_roll = new LottieView(folder + u"/lottie/anim_logo_roll.json", this);
        // The order from bottom to top is m_rollDown, the line pattern, m_roll and, raised further
        // down, the panel.
        m_rollDown->stackUnder(m_linePattern);
        m_roll->raise();
        m_rollDown->show();
        m_roll->show();
    } else if (!state.showAnimation && m_rollDown) {
        delete m_rollDown;
        delete m_roll;
        // place tests this pointer before it uses either animation, and a later state with
        // showAnimation makes new ones only when it is null.
        m_rollDown = nullptr;
        m_roll = nullptr;
    }
    m_panel->render(state);
    m_panel->setVisible(state.showPanel);
    // m_roll was raised when it was made, so the panel has to be raised after it or the animation
    // would cover the text.
    m_panel->raise();
    // Comes after the panel has rendered, because the height measured there depends on the new
    // text.
    place();
    // The logo is painted rather than held by a widget, so a changed showLogo is seen only after a
    // repaint.
    update();
}

void SplashScreen::place()
{
    m_linePattern->setGeometry(rect());
    // A square in the middle of the screen: at a width of 800 its left edge lies at (800 - 260) /
    // 2 = 270.
    const QRect centre((width() - kAnimationSize) / 2, (height() - kAnimationSize) / 2, kAnimationSize, kAnimationSize);
    if (m_rollDown) {
        m_rollDown->setGeometry(centre);
        m_roll->setGeometry(centre);
    }
    const int margin = SplashPanel::sideMargin(width());
    const int panelWidth = width() - 2 * margin;
    // A message longer than a line wraps: the panel grows with it.
    const int needed = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(panelWidth) : m_panel->sizeHint().height();
    const int panelHeight = std::max(SplashPanel::kHeight, needed);
    // The panel is anchored at the bottom: extra height moves its top edge up while the gap below
    // stays kBottomGap.
    m_panel->setGeometry(margin, height() - SplashPanel::kBottomGap - panelHeight, panelWidth, panelHeight);
}

void SplashScreen::resizeEvent(QResizeEvent *)
{
    place();
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Automatic background filling is switched off in the constructor, so this fill has to cover
    // the whole area.
    painter.fillRect(rect(), AppPalette::background());
    if (m_showLogo && !m_logo.isNull()) {
        // The logo keeps its own size. One wider than the screen gets a negative offset and is cut
        // on both sides: 300 on a width of 200 starts at -50.
        const QPoint at((width() - m_logo.width()) / 2, (height() - m_logo.height()) / 2);
        painter.drawPixmap(at, m_logo);
    }
}

} // namespace dv
