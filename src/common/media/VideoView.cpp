/*
 * Shows a web video by streaming it while a copy is written to disk, then moves playback onto that
 * copy. The state object learns the length from the server, opens a cached file of that exact
 * length or else the stream, and signals changed(), from which the widget redraws its waiting
 * circle. The coroutines can outlive the objects that started them, so they hold a QPointer and
 * test it after a wait before touching members again.
 */
#include "VideoView.h"

#include "MediaAddress.h"
#include "MediaCache.h"
#include "MpvPlayer.h"

#include "common/controls/Indicators.h"
#include "common/text/AppText.h"
#include "common/theme/MaterialSwatch.h"
#include "platform/KnownFolders.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QPainter>

#include <QCoro/QCoroSignal>

namespace dv {

namespace {
constexpr int kWaitingSide = 60;
}

VideoPlayerState::VideoPlayerState(QString address, PlayerFactory makePlayer, QObject *parent)
    : QObject(parent), m_address(std::move(address)), m_makePlayer(std::move(makePlayer))
{
    // An empty factory falls back to mpv with video on and the system's default audio output.
    if (!m_makePlayer)
        m_makePlayer = [] { return std::make_unique<MpvPlayer>(MpvPlayer::Settings{true, {}}); };
}

VideoPlayerState::~VideoPlayerState()
{
    if (m_player && m_player->isOpened())
        m_player->stop();
}

QString VideoPlayerState::cacheFolder() { return KnownFolders::temporary() + u"/cachevideo"; }

MediaPlayer &VideoPlayerState::player()
{
    // Created on first use; the view's constructor asks for the surface first, so the player
    // exists before prepareVideo() opens anything.
    if (!m_player)
        m_player = m_makePlayer();
    return *m_player;
}

QCoro::Task<void> VideoPlayerState::prepareVideo()
{
    QPointer<VideoPlayerState> self(this);
    // This copy lives in the coroutine's frame, so the address stays readable during the request
    // even if this object goes.
    const QString address = m_address;
    QDir().mkpath(cacheFolder());
    m_cachedPath = cacheFolder() + u'/' + cacheFileNameOf(address);
    const qint64 cachedLength = QFileInfo(m_cachedPath).size();
    qint64 total = -1;
    try {
        total = co_await MediaCache().contentLength(address);
    } catch (const MediaDownloadError &error) {
        qInfo().noquote() << "video: no length for the address:" << error.message();
        co_return; // no network: the view keeps waiting
    }
    if (!self)
        co_return;
    m_total = total;
    // A missing file has size 0 and never matches. A partial one, say 4,000,000 bytes of
    // 10,000,000, is streamed and copied again.
    if (cachedLength > 0 && cachedLength == total) {
        openSource(m_cachedPath);
        co_return;
    }
    // The player streams from the web: a media key is read under the media host.
    const QUrl remote = remoteMediaUrl(address);
    openSource(remote.isValid() ? remote.toString(QUrl::FullyEncoded) : address);
    startCopy();
}

void VideoPlayerState::startCopy()
{
    QPointer<VideoPlayerState> self(this);
    MediaCache().downloadTo(
        [self] {
            if (self)
                self->switchToCachedFile();
        },
        [self](qint64 received, qint64 total, double) {
            // An unknown total is skipped, which also avoids dividing by zero; 3,000,000 of
            // 12,000,000 bytes gives 25.
            if (!self || total <= 0)
                return;
            self->m_percent = static_cast<double>(received) / static_cast<double>(total) * 100;
            Q_EMIT self->changed();
        },
        m_cachedPath, m_address);
}

void VideoPlayerState::openSource(const QString &source)
{
    player().open(source);
    m_ready = true;
    m_shown = true;
    Q_EMIT changed();
}

bool VideoPlayerState::copyIsComplete() const
{
    // Without a length the cache reports completion without copying; whatever
    // lies at the path then cannot be told from a stale or partial file.
    return m_total > 0 && QFileInfo(m_cachedPath).size() == m_total;
}

QCoro::Task<void> VideoPlayerState::switchToCachedFile()
{
    if (!copyIsComplete()) {
        qInfo() << "video: no complete copy, the stream goes on";
        co_return;
    }
    QPointer<VideoPlayerState> self(this);
    MediaPlayer *player = &this->player();
    // Read before open() replaces the source, since this is where the copy must resume.
    const double position = player->position();
    player->open(m_cachedPath);
    // An empty result means the signal did not come within kSwitchPatience; the switch then ends
    // and m_playsCopy stays unset.
    const auto opened = co_await qCoro(player, &MediaPlayer::opened, kSwitchPatience);
    if (!self || !opened)
        co_return;
    // The seek waits until the copy reports a position above 0. Each update gets its own
    // kSwitchPatience, so the loop as a whole may last longer.
    while (player->position() <= 0) {
        const auto update = co_await qCoro(player, &MediaPlayer::positionChanged, kSwitchPatience);
        if (!self || !update)
            co_return;
    }
    player->seek(position);
    const auto seeked = co_await qCoro(player, &MediaPlayer::seeked, kSwitchPatience);
    if (!self || !seeked)
        co_return;
    m_playsCopy = true;
    qInfo().noquote() << QStringLiteral("✅ Switched to cached file at ") + QString::number(position);
    Q_EMIT changed();
}

VideoView::VideoView(const QString &address, QWidget *parent, VideoPlayerState::PlayerFactory makePlayer)
    : QWidget(parent), m_state(std::make_unique<VideoPlayerState>(address, std::move(makePlayer)))
{
    setAttribute(Qt::WA_Hover);
    // The surface exists from the start: a video output needs it before the
    // first frame arrives.
    m_surface = m_state->player().createVideoSurface(this);
    m_waiting = new QWidget(this);
    m_waiting->setFixedSize(kWaitingSide, kWaitingSide);
    m_spinner = new AppSpinner(SpinnerSize::large, MaterialSwatch::blue.shade(600), 2, m_waiting);
    m_spinner->move((kWaitingSide - m_spinner->sizeHint().width()) / 2, (kWaitingSide - m_spinner->sizeHint().height()) / 2);
    AppTextOptions text;
    text.color = QColor(Qt::white);
    text.size = 14;
    text.align = Qt::AlignCenter;
    m_percentText = new AppText(QString(), text, m_waiting);
    m_percentText->setGeometry(0, 0, kWaitingSide, kWaitingSide);
    // Connected before prepareVideo(), so no change is missed; the direct render() call sets the
    // first state, "0%" and visible.
    connect(m_state.get(), &VideoPlayerState::changed, this, &VideoView::render);
    render();
    // The task is not awaited: it runs up to its first wait here and continues from the event
    // loop.
    m_state->prepareVideo();
}

// The state, and the player with it, is destroyed before QWidget deletes the child surface.
VideoView::~VideoView() = default;

void VideoView::render()
{
    m_percentText->setText(QString::number(qRound(m_state->percent())) + u'%');
    m_waiting->setVisible(!m_state->shown());
    if (!m_state->shown())
        m_waiting->raise();
}

void VideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_surface)
        m_surface->setGeometry(rect());
    // Keeps the circle centred: a 640 by 360 view puts its corner at (290, 150).
    m_waiting->move((width() - kWaitingSide) / 2, (height() - kWaitingSide) / 2);
}

void VideoView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    Q_EMIT hoverChanged(true);
}

void VideoView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    Q_EMIT hoverChanged(false);
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

} // namespace dv
