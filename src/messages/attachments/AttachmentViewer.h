#pragma once

#include "common/clock/KitTimer.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QGraphicsOpacityEffect;

namespace dv {

class TapArea;

// What the attachment viewer shows: the attachment on screen, whether the pager may be
// swiped (not while a picture is zoomed in) and whether the buttons are shown. The
// buttons hide 3 s after the start; a tap on the pager brings them back for good, a tap
// on a video for another 3 s.
class AttachmentViewerState : public QObject {
    Q_OBJECT
public:
    static constexpr int kHideMs = 3000;
    static constexpr int kSaveDelayMs = 300;

    AttachmentViewerState(QStringList attachments, int index, QObject *parent = nullptr);

    const QStringList &attachments() const { return m_attachments; }
    int count() const { return int(m_attachments.size()); }
    int current() const { return m_current; }
    QString currentAddress() const { return m_attachments.value(m_current); }
    bool canPage() const { return m_canPage; }
    bool controlsVisible() const { return m_controlsVisible; }
    KitTimer &hideTimer() { return m_hideTimer; }

    // The neighbouring attachment, round the list at both ends; asks the pager to go there.
    void step(int delta);
    // The pager has come to rest on a page (after a step or a swipe).
    void settle(int page);
    void setCanPage(bool canPage);
    void setControlsVisible(bool visible);
    // Cancels a running hide timer and, while the buttons are shown, starts a new one.
    void restartHideTimer();
    // Saves after a moment, and only while the viewer is still on screen.
    QCoro::Task<> saveAttachment(QString address);
    QCoro::Task<> shareAttachment(QString address);
    // The viewer that is on screen: the widget a saved copy's toast goes near.
    void setScreen(QWidget *screen) { m_screen = screen; }

Q_SIGNALS:
    void changed();
    void pageRequested(int page);

private:
    QStringList m_attachments;
    int m_current;
    bool m_canPage = true;
    bool m_controlsVisible = true;
    KitTimer m_hideTimer;
    QPointer<QWidget> m_screen;
};

// The full-window page over a file's attachments: a pager of pictures (which zoom) and
// videos on black, with back, save and share at the top and, for more than one
// attachment, previous and next at the sides. Left and Right page, Escape closes.
class AttachmentViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageMs = 300;
    static constexpr int kFadeMs = 300;
    static constexpr int kVideoBottom = 50;

    // Opens the viewer over the context's window; it deletes itself when closed.
    static AttachmentViewer *open(QWidget *context, QStringList attachments, int index);

    AttachmentViewer(QStringList attachments, int index, QWidget *window);
    ~AttachmentViewer() override;

    AttachmentViewerState &state() { return m_state; }
    // The page widget of an attachment while it is built (the current one always is).
    QWidget *page(int index) const { return m_pages.value(index); }
    double pagePosition() const { return m_position; }
    QVariantAnimation &pageAnimation() { return m_pageAnimation; }
    // The buttons: "back", "save", "share", "previous", "next".
    TapArea *button(const QString &name) const;
    double controlsOpacity() const;
    void close();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void animateTo(int page);
    void layoutPages();
    QWidget *buildPage(int index);
    void dropFarPages();
    void placeButtons();
    void showControls();
    void watchPointer(QWidget *widget);
    int direction() const;

    AttachmentViewerState m_state;
    QVariantAnimation m_pageAnimation;
    QVariantAnimation m_fade;
    double m_position;
    int m_target = -1;
    QHash<int, QWidget *> m_pages;
    QWidget *m_pager;
    QWidget *m_controls;
    QGraphicsOpacityEffect *m_controlsOpacity;
    QHash<QString, TapArea *> m_buttons;
    // A drag on the pager: where it went down and the page position then.
    std::optional<QPointF> m_pressAt;
    double m_pressPosition = 0;
    bool m_dragging = false;
    bool m_closing = false;
};

} // namespace dv
