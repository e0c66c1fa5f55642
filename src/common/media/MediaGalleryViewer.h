#pragma once

#include <QtCore/QEasingCurve>
#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include "common/clock/KitTimer.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace dv {

// Emits started() whenever a second or further finger goes down on the child, and
// ended() whenever any finger goes up (which forgets every finger down). It watches
// the child's touches without taking them.
class TwoFingerDetector : public QObject {
    Q_OBJECT
public:
    explicit TwoFingerDetector(QWidget *child);
    int fingersDown() const { return int(m_down.size()); }

Q_SIGNALS:
    void started();
    void ended();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<int> m_down;
};

class MediaViewerLayer;

// The full-window viewer of a message's picture or video. A bubble makes one and
// opens it on every tap: the media grows from the bubble's rectangle to the window
// while a black backdrop fades in. Its tool bar (save to Downloads, share, back)
// hides after 3 seconds without mouse movement; Escape brings it back, or closes.
// Closing emits closed() at once; the layer goes when it has faded out.
class MediaGalleryViewerState : public QObject {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 400;
    static constexpr int kGrowMs = 400;
    static constexpr int kOpenDelayMs = 10;
    static constexpr int kHideMs = 3000;
    static constexpr int kDownloadDelayMs = 300;
    static constexpr int kPointerRedrawMs = 200;
    static constexpr int kDesktopBottom = 50;

    using VideoFactory = std::function<QWidget *(const QString &address, QWidget *parent)>;

    explicit MediaGalleryViewerState(QObject *parent = nullptr);
    ~MediaGalleryViewerState() override;

    // Shows the first address of the media over the context's window. Without a fade
    // controller of the opener the viewer uses its own.
    QCoro::Task<> open(QWidget *context, QStringList media, QPointF originOffset, QVariantAnimation *fade,
                       QSizeF screenSize, QSizeF originSize);
    void close();
    void toggleEnlarged();
    // The tool bar's buttons.
    QCoro::Task<> download();
    QCoro::Task<> shareCurrent();
    // The side buttons and the arrow keys: the viewer shows only the first address.
    void step(int delta);

    bool isOpened() const { return m_opened; }
    bool isEnlarged() const { return m_enlarged; }
    bool isShown() const;
    QStringList media() const { return m_media; }
    // The layer over the window; its parts are named "mediaBox", "toolBar", "download",
    // "share", "back", "previous" and "next".
    QWidget *layer() const { return m_layer; }
    QVariantAnimation *fade() const { return m_fade; }
    KitTimer &hideTimer() { return m_hideTimer; }

    // The media box's distances from the window's edges, before and after opening.
    static QMargins closedMargins(QPointF originOffset, QSizeF originSize, QSizeF screenSize);
    static QMargins openedMargins() { return QMargins(0, 0, 0, kDesktopBottom); }
    static QEasingCurve growCurve();

    // Tests shorten the hide delay and avoid a real player.
    void setHideDelay(int ms) { m_hideTimer.setInterval(ms); }
    static void setVideoFactory(VideoFactory factory);

Q_SIGNALS:
    void redrawn();
    void closed();

private:
    friend class MediaViewerLayer;
    void redraw();
    void restartHideTimer();
    void pointerMoved();
    void placeMedia(bool animate);

    QStringList m_media;
    QPointer<QWidget> m_context;
    QPointer<QVariantAnimation> m_fade;
    QVariantAnimation m_ownFade;
    QPointF m_originOffset;
    QSizeF m_originSize;
    QSizeF m_screenSize;
    MediaViewerLayer *viewerLayer() const;
    QPointer<QWidget> m_layer;
    bool m_opened = false;
    bool m_enlarged = false;
    bool m_closing = false;
    KitTimer m_hideTimer;
    QVariantAnimation m_grow;
    QMargins m_shownMargins;
    QMetaObject::Connection m_fadeDone;
    QMetaObject::Connection m_fadeLink;
};

} // namespace dv
