#pragma once

#include "common/routing/RouteArguments.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class QWidget;

namespace dv {

using RouteResultCallback = std::function<void(const QVariant &result)>;

// Pushes a named route on the navigator of the context (a desktop tab's own, or the
// application's) and completes when the pushed page has closed and the callback has
// run with the value the page closed with (an invalid value when none). The
// keyboard focus is taken away first; the status-bar style is put back afterwards.
QCoro::Task<> pushRoute(QWidget *context, QString routeName, RouteArguments arguments = {},
                        RouteResultCallback onResult = {});

// Opens the route as a new tab of the desktop shell, made current at once. The
// callback runs right after the tab exists, with no value; it does not wait for the
// tab's page to close. The title is required.
QCoro::Task<> openRouteInTab(QWidget *context, QString title, QString routeName, QString iconKind, QString iconKey,
                             RouteArguments arguments = {}, RouteResultCallback onResult = {});

// How a route opens as a tab: its title and icon.
struct RouteTab {
    QString title;
    QString iconKind;
    QString iconKey;
};

// The caller's choice at the moment of the action: a new tab while the multi-window
// mode is on, a pushed route otherwise.
QCoro::Task<> openRoute(QWidget *context, QString routeName, RouteTab tab, RouteArguments arguments = {},
                        RouteResultCallback onResult = {});

// The reminder badge of the home page that slides in by steps: step 1 after the
// first wait, step 2 after the second, unless its element is gone by then.
class StepHintState : public QObject {
    Q_OBJECT
public:
    explicit StepHintState(QWidget *element, std::chrono::milliseconds first = std::chrono::milliseconds(3000),
                           std::chrono::milliseconds second = std::chrono::milliseconds(1500));

    int step() const { return m_step; }
    // Started once when the element is created.
    QCoro::Task<> runSteps();

Q_SIGNALS:
    void stepChanged(int step);

private:
    void setStep(int step);

    QPointer<QWidget> m_element;
    std::chrono::milliseconds m_first;
    std::chrono::milliseconds m_second;
    int m_step = 0;
};

} // namespace dv
