#pragma once

#include "shell/splash/VersionCheckBloc.h"

#include <QtWidgets/QWidget>

namespace dv {

class SplashScreen;
struct RouteRequest;

// The page of the route "splash": runs a new check at every visit and, once the next
// screen is chosen, replaces itself by the home page or the login, or shows the first
// download in its own place.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    SplashPage(SessionManager &session, VersionCheckBloc::Dependencies dependencies, QWidget *parent = nullptr);
    // A page built before its router joins the window finds the session when first shown.
    explicit SplashPage(QWidget *parent = nullptr);
    ~SplashPage() override;

    VersionCheckBloc &bloc() { return *m_bloc; }
    SplashScreen *screen() const { return m_screen; }
    // The screen shown in place of the splash, once chosen (the first download).
    QWidget *shownInPlace() const { return m_inPlace; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void start(SessionManager &session, VersionCheckBloc::Dependencies dependencies);
    void render();

    SessionManager *m_session = nullptr;
    VersionCheckBloc *m_bloc = nullptr;
    SplashScreen *m_screen = nullptr;
    QWidget *m_inPlace = nullptr;
    bool m_left = false;
};

QWidget *buildSplashPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
