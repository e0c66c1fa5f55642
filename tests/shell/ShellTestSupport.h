#pragma once

#include "ScreenPictures.h"
#include "shell/RoutePages.h"

#include "common/theme/AppPalette.h"

#include <QtCore/QAbstractAnimation>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace dv::test {

// Runs what the event loop has queued (deferred resumptions, later deletions); no
// waiting on the clock.
inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Drives every Qt animation by hand while it lives: a test moves time on itself
// instead of waiting on the clock.
class ManualAnimationClock : public QAnimationDriver {
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }
    void advanceBy(int ms)
    {
        // Animations started since the last step register with Qt's timer from the
        // event loop: let them, so that they start at the present time.
        settle();
        m_now += ms;
        advance();
        settle();
    }
    qint64 elapsed() const override { return m_now; }

private:
    qint64 m_now = 0;
};

// A page that says which route and value it was built with.
class ProbePage : public QWidget {
public:
    ProbePage(const RouteRequest &request, QWidget *parent) : QWidget(parent), request(request)
    {
        setObjectName(QStringLiteral("probe:") + (request.route ? request.route->name.toString() : QString()));
    }
    RouteRequest request;
};

// Registers probe pages for the given routes for the test's lifetime.
class ProbeRoutes {
public:
    explicit ProbeRoutes(const QStringList &names)
    {
        for (const QString &name : names)
            RoutePages::add(name, [](const RouteRequest &r, QWidget *parent) { return new ProbePage(r, parent); });
    }
    ~ProbeRoutes() { RoutePages::clear(); }
};

} // namespace dv::test
