/*
 * Plays one video attachment with a tap area over the picture and a row of controls along the
 * bottom. Signals from the player and its state lead to render, which brings the glyph, the
 * visibility of the controls and the screen-awake hold in line with them, so no handler sets those
 * on its own. Playback is paused when the application is hidden or suspended, or when the window
 * is minimized, and it is not resumed from here.
 */
#include "messages/attachments/AttachmentVideo.h"

#include "common/controls/TapArea.h"
#include "common/icons/AppIcon.h"
#include "common/media/MpvPlayer.h"
#include "platform/ScreenAwake.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSlider>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// One factory shared by all instances. It is read whenever a player is made, so setting it leaves
// existing players alone, and setting an empty one brings MpvPlayer back.
VideoPlayerState::PlayerFactory &attachmentPlayerFactory()
{
    static VideoPlayerState::PlayerFactory factory;
    return factory;
}

std::unique_ptr<MediaPlayer> makeAttachmentPlayer()
{
    if (attachmentPlayerFactory())
        return attachmentPlayerFactory()();
    MpvPlayer::Settings settings;
    settings.video = true;
    settings.options = attachmentSubtitleOptions();
    return std::make_unique<MpvPlayer>(std::move(settings));
}

// The play/pause glyph of the controls row.
class PlayGlyph : public TapArea {
public:
    explicit PlayGlyph(QWidget *parent) : TapArea(parent) { setFocusPolicy(Qt::NoFocus); }
    void setPlaying(bool playing)
    {
        // render runs on many signals, so an unchanged state costs no repaint.
        if (playing == m_playing)
            return;
        m_playing = playing;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AppIcon::mdi(m_playing ? u"pause"_s : u"play"_s).paint(painter, QRectF(rect()), 30, Qt::white);
    }

private:
    bool m_playing = false;
};

} // namespace

QList<std::pair<QByteArray, QByteArray>> attachmentSubtitleOptions()
{
    // Colours are written with the alpha first: "#FFFFFFFF" is opaque white and "#AB000000" is
    // see-through black.
    return {
        {"sub-color", "#FFFFFFFF"},
        {"sub-font-size", "32"},
        // 67% of 255 is 0xAB; the box behind the text needs the background border style.
        {"sub-back-color", "#AB000000"},
        {"sub-border-style", "background-box"},
        {"sub-align-x", "center"},
        {"sub-justify", "center"},
        {"sub-margin-x", "16"},
        {"sub-margin-y", "24"},
    };
}

void AttachmentVideo::setPlayerFactory(VideoPlayerState::PlayerFactory factory)
{
    attachmentPlayerFactory() = std::move(factory);
}

AttachmentVideo::AttachmentVideo(const QString &address, QWidget *parent)
    : QWidget(parent), m_view(new VideoView(address, this, &makeAttachmentPlayer)),
      m_awake(new ScreenAwake(u"Dravonel plays a video"_s, this))
{
    setLayoutDirection(Qt::LeftToRight); // a seek bar runs from the start of the video on the left
    m_tap = new TapArea(this);
    m_tap->setTapFeedback(false);
    m_tap->setObjectName(u"videoTapArea"_s);
    // A tap on the picture is only passed on; playing is toggled by the button alone.
    connect(m_tap, &TapArea::tapped, this, &AttachmentVideo::tapped);

    m_controls = new QWidget(this);
    m_controls->setObjectName(u"videoControls"_s);
    auto *row = new QHBoxLayout(m_controls);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(8);
    auto *play = new PlayGlyph(m_controls);
    play->setObjectName(u"playPause"_s);
    play->setFixedSize(40, 40);
    m_play = play;
    connect(m_play, &TapArea::tapped, this, &AttachmentVideo::togglePlaying);
    m_seek = new QSlider(Qt::Horizontal, m_controls);
    m_seek->setObjectName(u"seekBar"_s);
    m_seek->setFocusPolicy(Qt::NoFocus);
    // Until the duration is known the range is empty, and setValue clamps each position to 0.
    m_seek->setRange(0, 0);
    row->addWidget(m_play);
    row->addWidget(m_seek, 1);

    MediaPlayer &player = state().player();
    // Seconds in tenths: fine enough for a seek bar.
    connect(&player, &MediaPlayer::durationChanged, this, [this](double seconds) {
        // A duration of 12.34 seconds gives a range up to 123; the rest of the fraction is cut
        // off.
        m_seek->setRange(0, int(seconds * 10));
    });
    connect(&player, &MediaPlayer::positionChanged, this, [this](double seconds) {
        // While the user drags the handle, playback must not pull it back.
        if (!m_seek->isSliderDown())
            m_seek->setValue(int(seconds * 10));
    });
    // Seeks once, when the handle is let go, and not at each step of the drag. A value of 123
    // seeks to 12.3 seconds.
    connect(m_seek, &QSlider::sliderReleased, this, [this] { state().player().seek(m_seek->value() / 10.0); });
    connect(&player, &MediaPlayer::playingChanged, this, &AttachmentVideo::render);
    connect(&player, &MediaPlayer::ended, this, &AttachmentVideo::render);
    connect(&state(), &VideoPlayerState::changed, this, &AttachmentVideo::render);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
        if (appState == Qt::ApplicationHidden || appState == Qt::ApplicationSuspended)
            pauseInBackground();
    });
    // Sets the first state, before a signal has come.
    render();
}

AttachmentVideo::~AttachmentVideo() = default;

bool AttachmentVideo::keepsScreenAwake() const { return m_awake->isHeld(); }

void AttachmentVideo::togglePlaying()
{
    MediaPlayer &player = state().player();
    // Taps before the player has opened the video are ignored.
    if (!player.isOpened())
        return;
    if (player.isPlaying())
        player.pause();
    else
        player.play();
    render();
}

void AttachmentVideo::pauseInBackground()
{
    MediaPlayer &player = state().player();
    if (player.isPlaying()) {
        player.pause();
        render();
    }
}

// Safe to repeat in any order, as it reads the current state afresh and keeps none. The screen is
// held awake only while the video plays, so a pause or the end lets it go. The cast relies on the
// constructor having made m_play a PlayGlyph.
void AttachmentVideo::render()
{
    const MediaPlayer &player = state().player();
    const bool playing = player.isOpened() && player.isPlaying();
    static_cast<PlayGlyph *>(m_play)->setPlaying(playing);
    m_controls->setVisible(state().ready());
    m_awake->hold(playing);
}

void AttachmentVideo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window can change when the viewer is moved to another one.
    if (m_watchedWindow != window()) {
        // Without this, minimizing the window that the video has left would still pause it.
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

bool AttachmentVideo::eventFilter(QObject *watched, QEvent *event)
{
    // WindowStateChange is also sent for maximizing and restoring, hence the test for minimized.
    // The event is only observed and goes on to the window.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange && m_watchedWindow->isMinimized())
        pauseInBackground();
    return QWidget::eventFilter(watched, event);
}

void AttachmentVideo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    // The tap area ends where the controls begin, so a tap on the row is not taken for one on the
    // picture. A widget lower than the row gets a tap area of height 0, not a negative one.
    m_tap->setGeometry(0, 0, width(), std::max(0, height() - kControlsHeight));
    m_controls->setGeometry(0, height() - kControlsHeight, width(), kControlsHeight);
    // The view fills the whole widget, so the tap area and the controls have to lie above it.
    m_tap->raise();
    m_controls->raise();
}

} // namespace dv
