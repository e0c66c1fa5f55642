/*
 * Fetches, plays and shows voice messages, split between a state object that can outlive its row
 * and a bubble that draws it. Taps go from the bubble to the state, which drives the download or
 * the shared player registry; the callbacks store their values in the state and emit changed(),
 * and the bubble's refresh() redraws from those fields. A recording must be ready before it can
 * play, and seeking needs both a reported duration and a player in the registry.
 */
#include "messages/thread/AudioMessageBubble.h"

#include "common/controls/Buttons.h"
#include "common/controls/Surface.h"
#include "common/controls/TapArea.h"
#include "common/icons/IconView.h"
#include "common/media/MediaAddress.h"
#include "common/media/MediaCache.h"
#include "common/media/RealNotifier.h"
#include "common/media/VoiceDownloadRing.h"
#include "common/media/VoiceWaveform.h"
#include "common/text/AppText.h"
#include "common/text/LinkifiedText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"
#include "messages/thread/VoicePlayerRegistry.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// ---- the state kept per message

VoiceBubbleState::VoiceBubbleState(const ThreadMessage &message, VoicePlayerRegistry &registry, QObject *parent)
    : QObject(parent), m_id(message.id), m_uri(message.uri), m_registry(registry), m_received(new RealNotifier(0, this))
{
    // A recording that is neither on a web host nor a key of the media host is a file
    // of this device.
    if (!isRemoteMedia(m_uri)) {
        // A local file is ready from the start, so the bubble's call to prepareRemoteAudio()
        // returns at once for it.
        m_ready = true;
        m_localPath = m_uri;
    }
}

VoiceBubbleState::~VoiceBubbleState() = default;

void VoiceBubbleState::prepareRemoteAudio()
{
    if (m_ready || m_downloading)
        return;
    // Set before the download starts, because the failure handler ignores any error that arrives
    // while the flag is clear.
    m_downloading = true;
    Q_EMIT changed();
    QPointer<VoiceBubbleState> self(this);
    // A failure may be told twice (an error, then an empty path): the first one counts.
    const auto failed = [self](const QString &) {
        if (!self || !self->m_downloading)
            return;
        self->m_downloading = false;
        Q_EMIT self->changed();
    };
    MediaCache::Options options;
    options.onError = failed;
    options.onProgress = [self](qint64 received, qint64 total, double) {
        if (!self)
            return;
        self->m_total = total;
        // The download ring is given this notifier directly, so the byte count reaches it without
        // the control being rebuilt.
        self->m_received->setValue(double(received));
        Q_EMIT self->changed();
    };
    MediaCache().download(
        cacheFileNameOf(m_uri), false,
        [self, failed](const QString &path) {
            if (!self)
                return;
            // An empty path means failure. If onError has already cleared the flag, this second
            // report does nothing.
            if (path.isEmpty()) {
                failed(path);
                return;
            }
            // All three fields change before the signal, so a listener never sees a ready
            // recording without its path.
            self->m_downloading = false;
            self->m_ready = true;
            self->m_localPath = path;
            Q_EMIT self->changed();
        },
        m_uri, std::move(options));
}

// Every tap on the play control comes here, also while the recording plays. Nothing is toggled in
// this object: m_playing changes only when the registry's callbacks report it.
void VoiceBubbleState::play()
{
    if (!m_ready || !m_localPath)
        return;
    // The callbacks are handed to the registry and may be called after this state is gone, so each
    // checks the guard first.
    QPointer<VoiceBubbleState> self(this);
    VoiceCallbacks callbacks;
    callbacks.onPlaying = [self](bool playing) {
        if (!self)
            return;
        self->m_playing = playing;
        Q_EMIT self->changed();
    };
    callbacks.onDuration = [self](qint64 duration) {
        // A repeated duration is dropped to spare the bubble a redraw, whereas each reported
        // position is passed on.
        if (!self || self->m_duration == duration)
            return;
        self->m_duration = duration;
        Q_EMIT self->changed();
    };
    callbacks.onPosition = [self](qint64 position) {
        if (!self)
            return;
        self->m_position = position;
        Q_EMIT self->changed();
    };
    // Captured apart from the guard, so that the players are disposed of at the end even if this
    // state no longer exists. The registry itself must still be alive then.
    VoicePlayerRegistry *registry = &m_registry;
    callbacks.onCompleted = [self, registry](bool completed) {
        if (!completed)
            return;
        if (self) {
            // Zero, not empty: timeText() treats a stopped position of exactly 0 as its own case,
            // and seekValue() returns 0 for a duration below 1.
            self->m_position = 0;
            self->m_duration = 0;
            self->m_playing = false;
            Q_EMIT self->changed();
        }
        registry->disposeAll();
    };
    m_registry.play(m_id, *m_localPath, std::move(callbacks));
}

void VoiceBubbleState::seekTo(double fraction)
{
    // This tests whether a duration was reported, not whether it is above zero; a duration of 0
    // passes and gives a target of 0.
    if (!m_duration || !m_registry.playerOf(m_id))
        return;
    // The fraction is clamped first, so taps beyond the track's ends land on the start or the end.
    // With a duration of 80000, 0.25 seeks to 20000 and 1.1 to 80000.
    m_registry.seek(m_id, qint64(std::llround(std::clamp(fraction, 0.0, 1.0) * double(*m_duration))));
}

QString VoiceBubbleState::timeText() const
{
    // Stopped at the start, only the length is shown. A position that was never reported is not 0,
    // so before the first playback the two-part form below is used.
    if (!m_playing && m_position && *m_position == 0)
        return voiceTimeText(m_duration);
    return voiceTimeText(m_position) + u" / "_s + voiceTimeText(m_registry.durationOf(m_id));
}

double VoiceBubbleState::seekValue() const
{
    // The check for less than 1 prevents a division by zero. A position of 15000 in a duration of
    // 60000 gives 0.25, and one past the end is held at 1.
    if (!m_position || !m_duration || *m_duration < 1)
        return 0;
    return std::clamp(double(*m_position) / double(*m_duration), 0.0, 1.0);
}

// ---- the pieces of the player row

namespace {

constexpr int kVoiceControl = 45;

// A filled circle of the control's size.
class ControlCircle : public TapArea {
public:
    // The colour is a function called at each paint, so a repaint picks up the current theme
    // without a new circle.
    ControlCircle(std::function<QColor()> fill, QWidget *parent) : TapArea(parent), m_fill(std::move(fill))
    {
        setFixedSize(kVoiceControl, kVoiceControl);
        setTapFeedback(false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    std::function<QColor()> m_fill;
};

// The seek bar: it follows the position and reacts to taps only.
class VoiceSeekBar : public QWidget {
public:
    // The bar keeps a plain reference to the state; the bubble that creates it holds the shared
    // pointer.
    VoiceSeekBar(VoiceBubbleState &state, int colorCode, QWidget *parent)
        : QWidget(parent), m_state(state), m_colorCode(colorCode)
    {
        setObjectName(u"voiceSeekBar"_s);
        setFixedHeight(kVoiceControl);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor base = paletteColorForCode(m_colorCode);
        QColor inactive = tintColor(base, 0.1);
        inactive.setAlphaF(0.3f);
        // The margin leaves room for the knob, whose radius is 8, at both ends.
        // mouseReleaseEvent() uses the same 10 pixels, so change them together.
        const double margin = 10;
        const QRectF track(margin, height() / 2.0 - 2, width() - 2 * margin, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(inactive);
        painter.drawRoundedRect(track, 2, 2);
        // At a width of 220 the track is 200 wide; a value of 0.25 fills 50 of it and puts the
        // knob at x = 60.
        const double done = track.width() * m_state.seekValue();
        painter.setBrush(tintColor(base, 0.3));
        painter.drawRoundedRect(QRectF(track.left(), track.top(), done, track.height()), 2, 2);
        painter.drawEllipse(QPointF(track.left() + done, track.center().y()), 8, 8);
    }
    // Accepting the press makes Qt send the release here and keeps the click from the bubble
    // underneath. Moves are swallowed too, so dragging does not seek.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // A bar of 20 pixels or less has no track, and the division below would be by zero or a
        // negative width.
        if (event->button() != Qt::LeftButton || width() <= 20)
            return;
        // The inverse of the painting: at a width of 220, x = 60 gives 0.25. Taps in the margins
        // fall outside 0 to 1, and seekTo() clamps them.
        m_state.seekTo((event->position().x() - 10) / (width() - 20));
    }

private:
    VoiceBubbleState &m_state;
    int m_colorCode;
};

} // namespace

// ---- the bubble

AudioMessageBubble::AudioMessageBubble(ThreadMessage message, BubbleServicesRef services,
                                       std::shared_ptr<VoiceBubbleState> state, QWidget *parent)
    : MessageBubble(std::move(message), std::move(services), parent), m_state(std::move(state))
{
    // Called before the connection below, because refresh() uses the time, seek bar and control
    // widgets without null checks.
    build(QMargins(12, 12, 4, 0), false, Qt::RightToLeft);
    connect(m_state.get(), &VoiceBubbleState::changed, this, &AudioMessageBubble::refresh);
    // Comes after the connection: for a recording still to be fetched it emits changed() at once,
    // which turns the download icon into the ring.
    m_state->prepareRemoteAudio();
}

std::vector<MessageMenuItem> AudioMessageBubble::menuItems() const
{
    // A voice note loaded with the page carries its caption map; one just sent does not.
    return messageMenuItems(m_message.extra.has_value(), isOwn());
}

// Ready wins over downloading. As the constructor starts the fetch itself, the download icon
// normally returns only after a failure.
AudioMessageBubble::Control AudioMessageBubble::control() const
{
    if (m_state->isReady())
        return Control::play;
    return m_state->isDownloading() ? Control::progress : Control::download;
}

QString AudioMessageBubble::timeText() const
{
    return m_time->text();
}

void AudioMessageBubble::addContent(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setDirection(QBoxLayout::LeftToRight);
    row->setSpacing(5);
    m_control = new QWidget(this);
    m_control->setObjectName(u"playControl"_s);
    m_control->setFixedSize(kVoiceControl, kVoiceControl);
    row->addWidget(m_control);
    m_seek = new VoiceSeekBar(*m_state, m_services->colorCode, this);
    row->addWidget(m_seek, 1);
    column->addLayout(row);
    AppTextOptions time;
    time.color = PaletteSlot::accent;
    time.size = 14;
    time.align = Qt::AlignLeft;
    time.padding = QMargins(75, 0, 0, 0);
    time.key = u"voiceTime"_s;
    m_time = new AppText(m_state->timeText(), time, this);
    m_time->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_time);
    // Without a caption no widget is added, so no empty line is left above the footer.
    if (!m_message.caption().isEmpty()) {
        LinkifiedTextOptions caption;
        caption.inset = QMargins(20, 0, 20, 0);
        column->addWidget(buildLinkifiedText(m_colors.text, 20, m_message.caption(), 18, caption, this));
    }
    // rebuildControl() builds whatever m_shown names, and refresh() later compares against it, so
    // it is set first.
    m_shown = control();
    rebuildControl();
}

// Only the content inside m_control is replaced; the holder keeps its fixed size, so the row does
// not shift when the kind changes.
void AudioMessageBubble::rebuildControl()
{
    delete m_controlContent;
    const int code = m_services->colorCode;
    switch (m_shown) {
    case Control::play: {
        auto *circle = new ControlCircle(
            [code] { return isDarkMode() ? QColor(Qt::white) : darkenColor(paletteColorForCode(code), 0.5); }, m_control);
        const QColor glyph = isDarkMode() ? lightenColor(paletteColorForCode(code), 0.9)
                                          : darkenColor(paletteColorForCode(code), 0.5);
        auto *icon = new VoiceWaveform({m_state->isPlaying(), glyph, kVoiceControl}, circle);
        // The glyph lies over the circle, which is the part that handles taps, so mouse events
        // must pass through it.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setGeometry((kVoiceControl - icon->sizeHint().width()) / 2, (kVoiceControl - icon->sizeHint().height()) / 2,
                          icon->sizeHint().width(), icon->sizeHint().height());
        connect(circle, &TapArea::tapped, m_state.get(), &VoiceBubbleState::play);
        m_controlContent = circle;
        break;
    }
    // No tap is connected here: a running download cannot be started again or stopped from the
    // control.
    case Control::progress: {
        auto *circle = new ControlCircle([] {
            QColor fill = AppPalette::accent();
            fill.setAlphaF(0.2f);
            return fill;
        }, m_control);
        auto *ring = new VoiceDownloadRing(double(m_state->totalBytes()), &m_state->receivedBytes(), circle);
        ring->setGeometry(circle->rect());
        m_controlContent = circle;
        break;
    }
    case Control::download: {
        auto *circle = new ControlCircle([] {
            QColor fill = AppPalette::accent();
            fill.setAlphaF(0.2f);
            return fill;
        }, m_control);
        auto *icon = new IconView(AppIcon::mdi(u"download"_s), 22, PaletteSlot::accent, circle);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setGeometry(circle->rect());
        // The retry after a failed fetch; the ring returns through changed() and refresh().
        connect(circle, &TapArea::tapped, m_state.get(), &VoiceBubbleState::prepareRemoteAudio);
        m_controlContent = circle;
        break;
    }
    }
    m_controlContent->setObjectName(m_shown == Control::play       ? u"play"_s
                                    : m_shown == Control::progress ? u"progress"_s
                                                                   : u"download"_s);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_controlContent->show();
}

// Runs on every progress and position report, so widgets are rebuilt only when the kind of control
// changes. While it stays the play control, the existing waveform just takes the new playing flag
// and keeps its colour.
void AudioMessageBubble::refresh()
{
    const Control now = control();
    if (now != m_shown) {
        m_shown = now;
        rebuildControl();
    } else if (now == Control::play) {
        if (auto *icon = m_controlContent->findChild<VoiceWaveform *>())
            icon->setConfiguration({m_state->isPlaying(), icon->options().color, kVoiceControl});
    }
    m_time->setText(m_state->timeText());
    m_seek->update();
}

} // namespace dv
