#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <vector>

namespace dv {

// A modal layer over a window's content: a barrier that takes every input below
// it and one piece of content (a dialog, a sheet, a popup) that enters and
// leaves with an animation. Routes stack per window; the top one gets the back
// action (Escape). Nothing blocks: callers await result() or listen to finished().
class ModalRoute : public QWidget {
    Q_OBJECT
public:
    ~ModalRoute() override;

    // Shows the route over the window of its context.
    void open();
    // Leaves with the result; finished() is emitted once, then the route deletes itself.
    void close(const QVariant &result = {});
    // The back action: closes the route when it is dismissible.
    void back();
    bool isClosing() const { return m_closing; }
    bool isDismissible() const { return m_dismissible; }
    double progress() const { return m_progress; }
    QWidget *content() const { return m_content; }

    // Completes with the value the route was closed with (an invalid value when dismissed).
    QCoro::Task<QVariant> result();

    // The routes open over a window, bottom first, and the top one.
    static QList<ModalRoute *> openRoutes(const QWidget *window);
    static ModalRoute *topmost(const QWidget *window);
    // The route that holds a widget, or none.
    static ModalRoute *of(const QWidget *widget);
    // Closes the top route above a widget's window, as the back control of a dialog does.
    static void popAbove(const QWidget *context, const QVariant &result = {});

Q_SIGNALS:
    void finished(const QVariant &result);

protected:
    ModalRoute(QWidget *context, bool dismissible, QColor barrier, int enterMs, int leaveMs);
    // The route's content; the route owns it.
    void setContent(QWidget *content);
    // Places the content for the route's size and the animation's progress.
    virtual void placeContent() = 0;
    // Draws what lies between the window and the content (barrier, blur).
    virtual void paintBackdrop(QPainter &painter);
    QColor barrierColor() const { return m_barrier; }
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        std::shared_ptr<QVariant> result;
    };
    struct ResultAwaiter;
    void animateTo(double target, int duration);
    void wakeWaiters();

    QPointer<QWidget> m_window;
    QWidget *m_content = nullptr;
    bool m_dismissible;
    QColor m_barrier;
    int m_enterMs;
    int m_leaveMs;
    double m_progress = 0;
    bool m_closing = false;
    bool m_done = false;
    QVariant m_result;
    std::vector<Waiter> m_waiters;
    QVariantAnimation m_animation;
};

} // namespace dv
