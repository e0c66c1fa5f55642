/*
 * Hosts the splash screen and turns the states of a VersionCheckBloc into what the window shows.
 * start wires the page, either from the constructor that is given a session or at a show event
 * that finds one. From then on a change of the bloc leads to render, which redraws the splash,
 * lays the first download over it or leaves for another route.
 */
#include "SplashPage.h"

#include "common/routing/DependencyScope.h"
#include "shell/RouteNavigator.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"
#include "shell/initial/InitialDownloadScreen.h"
#include "shell/splash/SplashScreen.h"

#include <QtCore/QTimer>

namespace dv {

SplashPage::SplashPage(SessionManager &session, VersionCheckBloc::Dependencies dependencies, QWidget *parent)
    : SplashPage(parent)
{
    start(session, std::move(dependencies));
}

SplashPage::SplashPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splashPage"));
    m_screen = new SplashScreen(this);
    // Draws the default state, so that the page has a picture before any bloc exists.
    m_screen->render(VersionCheckState{});
}

void SplashPage::start(SessionManager &session, VersionCheckBloc::Dependencies dependencies)
{
    m_session = &session;
    m_bloc = new VersionCheckBloc(session, std::move(dependencies), this);
    connect(m_screen, &SplashScreen::retryTapped, m_bloc, [this] { m_bloc->add(RetrySplash{}); });
    connect(m_bloc, &BlocBase::changed, this, &SplashPage::render);
    render();
    // Added last: the page is already connected and drawn, so no change that this event causes can
    // be missed.
    m_bloc->add(SplashOpened{});
}

void SplashPage::showEvent(QShowEvent *)
{
    // Show events come again whenever the page is hidden and shown; a second bloc would run a
    // second check beside the first.
    if (m_bloc)
        return;
    if (auto *session = DependencyScope::find<SessionManager>(this))
        start(*session, {});
    else
        qWarning("splash: no session above the page");
}

SplashPage::~SplashPage()
{
    // A page that never found a session has no bloc to close.
    if (m_bloc)
        m_bloc->close();
}

void SplashPage::render()
{
    const auto &state = m_bloc->state();
    switch (state.status) {
    case SplashStatus::open:
    case SplashStatus::error:
        m_screen->render(state);
        return;
    case SplashStatus::navigateToCloud:
        if (!m_inPlace) {
            m_inPlace = new InitialDownloadScreen(*m_session, this);
            m_inPlace->setGeometry(rect());
            // A child added to a page that is already visible stays hidden until it is shown
            // explicitly.
            m_inPlace->show();
            m_screen->hide();
        }
        return;
    case SplashStatus::navigateToHome:
    case SplashStatus::navigateToLogin:
        // More changes can arrive before the timer below fires; the flag keeps them from
        // navigating a second time.
        if (m_left)
            return;
        m_left = true;
        // After this turn: the router replaces this page, which must not be deleted
        // inside its own holder's signal.
        QTimer::singleShot(0, this, [this, home = state.status == SplashStatus::navigateToHome] {
            if (home)
                goToRoute(this, QStringLiteral("main"), {{QStringLiteral("openDoor"), QStringLiteral("true")}});
            else
                goToRoute(this, QStringLiteral("login"));
        });
        return;
    }
}

void SplashPage::resizeEvent(QResizeEvent *)
{
    // Neither child sits in a layout, so both follow the page's size by hand.
    m_screen->setGeometry(rect());
    if (m_inPlace)
        m_inPlace->setGeometry(rect());
}

QWidget *buildSplashPage(const RouteRequest &, QWidget *parent)
{
    return new SplashPage(parent);
}

} // namespace dv
