#pragma once

#include "common/routing/PageNavigator.h"
#include "common/routing/RouteArguments.h"
#include "shell/RouteTable.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <coroutine>
#include <memory>
#include <vector>

namespace dv {

// A page that may refuse to be closed by a back action (a form with unsaved input);
// the navigator asks it before it goes back.
class PageWillPop {
public:
    virtual ~PageWillPop() = default;
    virtual QCoro::Task<bool> willPop() = 0;
};

// The router of the single-window application or of one desktop tab: a stack of
// route pages built from one of the two route tables. Only the top page is shown;
// the pages below keep their state. A change of page cross-fades with a slight zoom
// over 300 ms. Everything runs on the interface thread and nothing blocks: push()
// completes when its page is closed.
class RouteNavigator : public QWidget, public PageNavigator {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 300;
    // Where a pushed page's opener waits for it to close.
    struct Waiter;

    // Opens firstLocation at once.
    RouteNavigator(RouterKind kind, const QString &firstLocation, QWidget *parent = nullptr);
    ~RouteNavigator() override;

    RouterKind kind() const { return m_kind; }

    QCoro::Task<QVariant> push(QString location) override;
    bool canGoBack() const override { return m_entries.size() > 1; }
    QCoro::Task<bool> maybeGoBack() override;
    void goBack(const QVariant &result = QVariant()) override;

    // Replaces every page by the page of the location (the router's "go").
    void go(const QString &location);
    // Closes pages until one is left.
    void popToFirst();

    // The full location of the top page, and its path.
    QString location() const;
    QString path() const;
    QWidget *currentPage() const;
    int depth() const { return int(m_entries.size()); }
    QStringList locations() const;
    // True while a change of page is still being drawn.
    bool isAnimating() const { return m_transition.state() == QAbstractAnimation::Running; }

    // The navigator that shows the widget, when it is one of ours.
    static RouteNavigator *of(const QWidget *context);

Q_SIGNALS:
    // The top page changed; location is the full location of the new top page.
    void locationChanged(const QString &location);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Entry {
        QString location;
        QPointer<QWidget> page;
        std::shared_ptr<Waiter> waiter;
    };

    Entry makeEntry(const QString &location);
    void showTop(bool forward, const QPixmap &before);
    void release(Entry &entry, const QVariant &result);

    RouterKind m_kind;
    std::vector<Entry> m_entries;
    QVariantAnimation m_transition;
    QPixmap m_before;
    QPixmap m_after;
    bool m_forward = true;
};

// The location of a named route in the table of a router, with its arguments.
QString routeLocationIn(RouterKind kind, const QString &routeName, const RouteArguments &arguments = {});

// Replaces every page of the navigator above the context by the named route (the
// splash leading on to the login or the home page does this). False when the
// context has no navigator of ours or the name is unknown.
bool goToRoute(const QWidget *context, const QString &routeName, const RouteArguments &arguments = {});

} // namespace dv
