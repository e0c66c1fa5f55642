/*
 * Shows a picture or video in a layer over the whole window and passes every press, key and
 * pointer move on that layer to the viewer object. open() stores the origin rectangle, makes or
 * reuses the layer and starts the fade; its redraw() schedules the switch to the opened state,
 * which starts the grow animation. Each step of that animation stores the current margins and
 * places the media box by them. Input changes the enlarged flag and calls redraw(), which redraws
 * the layer and restarts the hide timer. The layer holds a plain reference to the viewer, so it
 * must not outlive it.
 */
#include "MediaGalleryViewer.h"

#include "common/clock/KitSleep.h"
#include "common/controls/TapArea.h"
#include "common/icons/AppIcon.h"
#include "common/media/MediaSaver.h"
#include "common/media/VideoView.h"
#include "common/media/ZoomableImage.h"
#include "common/theme/Motion.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTouchEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace dv {

TwoFingerDetector::TwoFingerDetector(QWidget *child) : QObject(child)
{
    // Without this attribute Qt sends the child no touch events, and the filter below would see
    // nothing.
    child->setAttribute(Qt::WA_AcceptTouchEvents);
    child->installEventFilter(this);
}

bool TwoFingerDetector::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        // One event can carry several points, so two fingers landing together are both counted
        // here. A third finger emits started() again.
        for (const auto &point : static_cast<QTouchEvent *>(event)->points()) {
            if (point.state() == QEventPoint::Pressed) {
                m_down.append(point.id());
                if (m_down.size() >= 2)
                    Q_EMIT started();
            } else if (point.state() == QEventPoint::Released) {
                // Any finger up forgets them all.
                m_down.clear();
                // With two fingers down, lifting one empties the list although the other still
                // rests; the next press then counts as the first.
                Q_EMIT ended();
            }
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

QWidget *defaultVideo(const QString &address, QWidget *parent)
{
    return new VideoView(address, parent);
}

// Shared by all viewers and made on first use, so showMedia() finds the default video view unless
// setVideoFactory() has replaced it.
MediaGalleryViewerState::VideoFactory &videoFactory()
{
    static MediaGalleryViewerState::VideoFactory factory = defaultVideo;
    return factory;
}

// A white glyph that does something when tapped.
class GlyphButton : public TapArea {
public:
    GlyphButton(const QString &icon, double iconSize, QColor fill, QWidget *parent)
        : TapArea(parent), m_icon(AppIcon::mdi(icon)), m_size(iconSize), m_fill(fill)
    {
        // Keeps a click on a button from taking the keyboard focus, so that Escape and the arrow
        // keys still reach the layer.
        setFocusPolicy(Qt::NoFocus);
    }
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The tool bar's buttons pass a transparent fill and get no disc; the side buttons pass a
        // half-dark one.
        if (m_fill.alpha() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_fill);
            painter.drawEllipse(QRectF(rect()));
        }
        m_icon.paint(painter, QRectF(rect()), m_size, Qt::white);
    }

private:
    AppIcon m_icon;
    double m_size;
    QColor m_fill;
};

} // namespace

// The layer over the window: backdrop, media box, tool bar and side buttons.
class MediaViewerLayer : public QWidget {
public:
    MediaViewerLayer(MediaGalleryViewerState &viewer, QWidget *window) : QWidget(window), m_viewer(viewer)
    {
        // The tool bar's row runs from right to left: download stands at the right edge, share
        // beside it and back at the left edge. The side buttons are placed by coordinates and do
        // not follow this direction.
        setLayoutDirection(Qt::RightToLeft);
        setObjectName(QStringLiteral("mediaViewerLayer"));
        // Moves without a pressed button are reported only with tracking on, and they are what
        // keeps the controls visible.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // The effect covers the layer with all its children, so one value fades backdrop, media
        // and buttons together. It starts at 0 and follows the fade animation.
        m_opacity = new QGraphicsOpacityEffect(this);
        m_opacity->setOpacity(0);
        setGraphicsEffect(m_opacity);

        m_box = new QWidget(this);
        m_box->setObjectName(QStringLiteral("mediaBox"));
        m_box->setMouseTracking(true);

        m_toolBar = new QWidget(this);
        m_toolBar->setObjectName(QStringLiteral("toolBar"));
        m_toolBar->setMouseTracking(true);
        auto *row = new QHBoxLayout(m_toolBar);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_downloadButton = tool(QStringLiteral("download"), [this] { m_viewer.download(); });
        m_downloadButton->setObjectName(QStringLiteral("download"));
        m_shareButton = tool(QStringLiteral("shareVariant"), [this] { m_viewer.shareCurrent(); });
        m_shareButton->setObjectName(QStringLiteral("share"));
        m_backButton = tool(QStringLiteral("arrowLeft"), [this] { m_viewer.close(); });
        m_backButton->setObjectName(QStringLiteral("back"));
        row->addWidget(m_downloadButton);
        row->addSpacing(8);
        row->addWidget(m_shareButton);
        row->addStretch(1);
        row->addWidget(m_backButton);

        m_previous = side(QStringLiteral("chevronLeft"), +1);
        m_previous->setObjectName(QStringLiteral("previous"));
        m_next = side(QStringLiteral("chevronRight"), -1);
        m_next->setObjectName(QStringLiteral("next"));
    }

    void setOpacity(double value) { m_opacity->setOpacity(value); }
    QWidget *mediaBox() const { return m_box; }
    QWidget *media() const { return m_media; }
    QWidget *toolBar() const { return m_toolBar; }
    TapArea *downloadButton() const { return m_downloadButton; }
    TapArea *shareButton() const { return m_shareButton; }
    TapArea *backButton() const { return m_backButton; }
    QList<TapArea *> sideButtons() const { return {m_previous, m_next}; }

    // Keeps the present widget when the address is unchanged, so opening the same media again does
    // not load it anew. The pointer clears itself if the widget has been destroyed, and then a new
    // one is made.
    void showMedia(const QString &address)
    {
        if (m_media && m_address == address)
            return;
        delete m_media;
        m_address = address;
        // The extension alone decides: "a.PNG" becomes a zoomable image, while an address with any
        // other extension, or none, goes to the video factory.
        if (isImagePath(address)) {
            auto *picture = new ZoomableImage({address}, m_box);
            auto *fingers = new TwoFingerDetector(picture);
            connect(fingers, &TwoFingerDetector::started, this, [this] { m_viewer.redraw(); });
            connect(fingers, &TwoFingerDetector::ended, this, [this] {
                KitTimer::singleShot(MediaGalleryViewerState::kPointerRedrawMs, this, [this] { m_viewer.redraw(); });
            });
            m_media = picture;
        } else {
            m_media = videoFactory()(address, m_box);
        }
        watch(m_media);
        m_media->setGeometry(m_box->rect());
        m_media->show();
    }

    // The media fills the box, and the box is the layer less the margins: margins of 0, 0, 0, 50
    // in a layer of 800 by 600 give a box of 800 by 550.
    void placeMedia(const QMargins &margins)
    {
        m_box->setGeometry(rect().marginsRemoved(margins));
        if (m_media)
            m_media->setGeometry(m_box->rect());
    }

    void draw()
    {
        // The cast gives null for a video, so only pictures get rounded corners, and only once the
        // viewer has opened.
        if (auto *picture = qobject_cast<ZoomableImage *>(m_media.data()))
            picture->setCornerRadius(m_viewer.isOpened() ? 5 : 0);
        const bool chrome = !m_viewer.isEnlarged();
        m_toolBar->setGeometry(0, 0, width(), 56);
        m_toolBar->setVisible(chrome);
        // Centres the 45 pixel buttons: a height of 600 gives y = 277. The offsets are absolute,
        // 20 from either edge.
        const int y = (height() - 45) / 2;
        m_previous->setGeometry(20, y, 45, 45);
        m_next->setGeometry(width() - 20 - 45, y, 45, 45);
        m_previous->setVisible(chrome);
        m_next->setVisible(chrome);
        m_toolBar->raise();
        m_previous->raise();
        m_next->raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::black); }
    void resizeEvent(QResizeEvent *event) override
    {
        // Passing false keeps a running grow animation going: the box is placed by the margins of
        // the moment in the new size.
        QWidget::resizeEvent(event);
        m_viewer.placeMedia(false);
        draw();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_viewer.pointerMoved();
        QWidget::mouseMoveEvent(event);
    }
    // An ignored press would go on to the parent window; accepting it also brings the release
    // here, to be measured against this point.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressAt = event->position();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Less than 8 pixels between press and release is a tap: an offset of (3, 4) is 5 and
        // toggles, (6, 8) is 10 and does not.
        if (QLineF(m_pressAt, event->position()).length() < 8)
            m_viewer.toggleEnlarged();
        event->accept();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
            if (m_viewer.isEnlarged())
                m_viewer.toggleEnlarged();
            else
                m_viewer.close();
            break;
        case Qt::Key_Left: m_viewer.step(+1); break;
        case Qt::Key_Right: m_viewer.step(-1); break;
        default: break;
        }
        // Accepted for unhandled keys too, so that none is passed on to the window behind.
        event->accept();
    }
    // Sees the events of the media and the buttons before they do, and lets them through. Moves
    // over any of them count as pointer movement; presses and releases matter only on the media,
    // since the buttons report their own taps. Both positions are in the media's coordinates, so
    // their distance is valid.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove) {
            m_viewer.pointerMoved();
        } else if (event->type() == QEvent::MouseButtonPress && watched == m_media) {
            m_pressAt = static_cast<QMouseEvent *>(event)->position();
        } else if (event->type() == QEvent::MouseButtonRelease && watched == m_media) {
            // A tap on the media toggles as a tap anywhere else does; a drag pans it.
            if (QLineF(m_pressAt, static_cast<QMouseEvent *>(event)->position()).length() < 8)
                m_viewer.toggleEnlarged();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    TapArea *tool(const QString &icon, std::function<void()> action)
    {
        auto *button = new GlyphButton(icon, 26, Qt::transparent, m_toolBar);
        button->setFixedSize(26 + 2 * 15, 56);
        connect(button, &TapArea::tapped, this, std::move(action));
        watch(button);
        return button;
    }
    TapArea *side(const QString &icon, int delta)
    {
        auto *button = new GlyphButton(icon, 35, QColor(0, 0, 0, 0x99), this);
        connect(button, &TapArea::tapped, this, [this, delta] { m_viewer.step(delta); });
        watch(button);
        return button;
    }
    // A child with tracking off would report no plain moves, and the controls would hide while the
    // pointer moves over it.
    void watch(QWidget *widget)
    {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }

    MediaGalleryViewerState &m_viewer;
    QGraphicsOpacityEffect *m_opacity;
    QWidget *m_box;
    QPointer<QWidget> m_media;
    QString m_address;
    QWidget *m_toolBar;
    TapArea *m_downloadButton;
    TapArea *m_shareButton;
    TapArea *m_backButton;
    TapArea *m_previous;
    TapArea *m_next;
    QPointF m_pressAt;
};

// The cast holds because open() is the only place that sets m_layer, and it stores a
// MediaViewerLayer. Gives null when there is no layer.
MediaViewerLayer *MediaGalleryViewerState::viewerLayer() const
{
    return static_cast<MediaViewerLayer *>(m_layer.data());
}

MediaGalleryViewerState::MediaGalleryViewerState(QObject *parent) : QObject(parent)
{
    m_ownFade.setStartValue(0.0);
    m_ownFade.setEndValue(1.0);
    m_ownFade.setDuration(kFadeMs);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideMs);
    // Enlarging hides the controls. The redraw starts the timer again, but its next timeout finds
    // the flag set and does nothing; a layer that is hidden or closing is left alone too.
    connect(&m_hideTimer, &KitTimer::timeout, this, [this] {
        if (!m_enlarged && isShown()) {
            m_enlarged = true;
            redraw();
        }
    });
    m_grow.setDuration(kGrowMs);
    m_grow.setEasingCurve(growCurve());
    // The rectangle is only a carrier for four margins, with its edges standing for left, top,
    // right and bottom. QRectF fits because its right and bottom are exact sums, without the one
    // pixel offset of QRect.
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const QRectF r = value.toRectF();
        m_shownMargins = QMargins(int(std::lround(r.left())), int(std::lround(r.top())), int(std::lround(r.right())),
                                  int(std::lround(r.bottom())));
        if (m_layer)
            viewerLayer()->placeMedia(m_shownMargins);
    });
}

// The layer is a child of the window, not of the viewer, so it has to be deleted here; the pointer
// is already null if the window went first. The fade may belong to the opener and live on, hence
// the disconnect.
MediaGalleryViewerState::~MediaGalleryViewerState()
{
    m_grow.stop();
    m_hideTimer.stop();
    disconnect(m_fadeDone);
    delete m_layer;
}

QEasingCurve MediaGalleryViewerState::growCurve()
{
    return cubicCurve(0.645, 0.045, 0.355, 1.0);
}

// An origin at (100, 200) of size 300 by 150 on a screen of 800 by 600 gives left 100, top 200,
// right 400 and bottom 250. An origin partly off the screen gives negative margins, which let the
// box reach past the layer.
QMargins MediaGalleryViewerState::closedMargins(QPointF originOffset, QSizeF originSize, QSizeF screenSize)
{
    const double left = originOffset.x();
    const double top = originOffset.y();
    const double right = screenSize.width() - (originOffset.x() + originSize.width());
    const double bottom = screenSize.height() - (originOffset.y() + originSize.height());
    return QMargins(int(std::lround(left)), int(std::lround(top)), int(std::lround(right)), int(std::lround(bottom)));
}

bool MediaGalleryViewerState::isShown() const
{
    return m_layer && m_layer->isVisible() && !m_closing;
}

// Never suspends, so the layer is already up, still transparent, when the call returns.
QCoro::Task<> MediaGalleryViewerState::open(QWidget *context, QStringList media, QPointF originOffset,
                                            QVariantAnimation *fade, QSizeF screenSize, QSizeF originSize)
{
    m_context = context;
    m_media = std::move(media);
    m_originOffset = originOffset;
    m_originSize = originSize;
    m_screenSize = screenSize;
    m_opened = false;
    m_enlarged = false;
    m_closing = false;
    // Drops the handler of a close that is still fading out; otherwise it would hide the layer
    // when the new fade ends.
    disconnect(m_fadeDone);
    m_fade = fade ? fade : &m_ownFade;
    if (!m_context)
        co_return;
    QWidget *window = m_context->window();
    // The layer is kept between openings. If its window was destroyed the pointer is null and a
    // new one is made; moving it to another window hides it, which the show() below undoes.
    if (!m_layer)
        m_layer = new MediaViewerLayer(*this, window);
    else if (m_layer->parentWidget() != window)
        m_layer->setParent(window);
    // The fade may differ from the last opening's, so the old one must no longer drive the
    // opacity. With the layer as receiver, the link also ends when the layer is destroyed.
    disconnect(m_fadeLink);
    m_fadeLink = connect(m_fade, &QVariantAnimation::valueChanged, m_layer.data(), [this](const QVariant &value) {
        if (m_layer)
            viewerLayer()->setOpacity(value.toDouble());
    });
    m_layer->setGeometry(window->rect());
    // Stopped first, since a grow left running would overwrite the closed margins set next.
    m_grow.stop();
    m_shownMargins = closedMargins(m_originOffset, m_originSize, m_screenSize);
    viewerLayer()->placeMedia(m_shownMargins);
    viewerLayer()->setOpacity(0);
    m_layer->show();
    m_layer->raise();
    if (!m_media.isEmpty())
        viewerLayer()->showMedia(m_media.first());
    redraw();

    // start() does nothing on a running animation, so a fade still running backwards from a close
    // has to be stopped before it can turn round.
    m_fade->stop();
    m_fade->setDirection(QAbstractAnimation::Forward);
    // Once faded in, the viewer takes the keyboard.
    m_fadeDone = connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        disconnect(m_fadeDone);
        if (m_layer && !m_closing)
            m_layer->setFocus(Qt::OtherFocusReason);
    });
    m_fade->start();
    co_return;
}

// Without animation the box jumps to its target, unless it is growing, when the animation's
// current margins stay in force. With animation it grows from wherever it is shown now.
void MediaGalleryViewerState::placeMedia(bool animate)
{
    if (!m_layer)
        return;
    const QMargins target = m_opened ? openedMargins() : closedMargins(m_originOffset, m_originSize, m_screenSize);
    if (!animate) {
        if (m_grow.state() != QAbstractAnimation::Running)
            m_shownMargins = target;
        viewerLayer()->placeMedia(m_shownMargins);
        return;
    }
    const QMargins from = m_shownMargins;
    m_grow.stop();
    m_grow.setStartValue(QRectF(QPointF(from.left(), from.top()), QPointF(from.right(), from.bottom())));
    m_grow.setEndValue(QRectF(QPointF(target.left(), target.top()), QPointF(target.right(), target.bottom())));
    m_grow.start();
}

// Until the viewer has opened, each call also schedules the opening. Several calls may do so
// within the delay, but the first timer to fire sets m_opened and the rest return. The nested
// redraw() therefore schedules nothing more.
void MediaGalleryViewerState::redraw()
{
    if (!m_layer)
        return;
    viewerLayer()->draw();
    restartHideTimer();
    if (!m_opened) {
        QPointer<MediaGalleryViewerState> self(this);
        KitTimer::singleShot(kOpenDelayMs, this, [self] {
            if (!self || self->m_opened || !self->m_layer)
                return;
            self->m_opened = true;
            self->placeMedia(true);
            self->redraw();
        });
    }
    Q_EMIT redrawn();
}

void MediaGalleryViewerState::restartHideTimer()
{
    m_hideTimer.start();
}

void MediaGalleryViewerState::pointerMoved()
{
    if (m_enlarged) {
        m_enlarged = false;
        m_hideTimer.stop();
        redraw();
        return;
    }
    // Nothing shown changes: the controls only stay a while longer.
    if (m_layer)
        restartHideTimer();
    else
        m_hideTimer.stop();
}

// The redraw restarts the hide timer, so controls brought back stay for the full delay.
void MediaGalleryViewerState::toggleEnlarged()
{
    m_enlarged = !m_enlarged;
    redraw();
}

void MediaGalleryViewerState::step(int)
{
    // Every opener passes a single address: there is nothing to page to.
}

// m_closing makes a second call during the fade-out return early, so closed() is not emitted twice
// for one closing. It also makes isShown() false while the layer is still fading.
void MediaGalleryViewerState::close()
{
    m_hideTimer.stop();
    if (!m_layer || m_closing)
        return;
    m_closing = true;
    disconnect(m_fadeDone);
    QPointer<MediaGalleryViewerState> self(this);
    const auto finish = [self] {
        if (!self)
            return;
        disconnect(self->m_fadeDone);
        if (self->m_layer)
            self->m_layer->hide();
        self->m_closing = false;
    };
    // The fade can be gone if its owner destroyed it, and one without length gives nothing to wait
    // for, so the layer is hidden at once.
    if (!m_fade || m_fade->duration() <= 0) {
        finish();
    } else {
        m_fadeDone = connect(m_fade, &QAbstractAnimation::finished, this, finish);
        m_fade->stop();
        m_fade->setDirection(QAbstractAnimation::Backward);
        m_fade->start();
    }
    // The opener hears at once; the layer goes when it has faded out.
    Q_EMIT closed();
}

QCoro::Task<> MediaGalleryViewerState::download()
{
    // Viewer and opener can both be destroyed during the wait, so they are held by guarded
    // pointers and tested after it. The address is read only then, too.
    QPointer<MediaGalleryViewerState> self(this);
    const QPointer<QWidget> opener = m_context;
    co_await kitSleep(std::chrono::milliseconds(kDownloadDelayMs));
    // Saved only while the bubble that opened the viewer is still there.
    if (!self || !opener || self->m_media.isEmpty())
        co_return;
    QCoro::Task<void> saving = copyToDownloads(self->m_media.first(), opener);
    co_await saving;
}

QCoro::Task<> MediaGalleryViewerState::shareCurrent()
{
    if (m_media.isEmpty())
        co_return;
    QCoro::Task<void> sharing = shareMediaAddress(m_media.first());
    co_await sharing;
}

// An empty factory restores the default video view. A video already shown keeps its widget; the
// change counts from the next one made.
void MediaGalleryViewerState::setVideoFactory(VideoFactory factory)
{
    videoFactory() = factory ? std::move(factory) : VideoFactory(defaultVideo);
}

} // namespace dv
