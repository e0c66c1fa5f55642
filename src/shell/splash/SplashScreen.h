#pragma once

#include "shell/splash/VersionCheckBloc.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace dv {

class AppButton;
class AppSpinner;
class AppText;
class LottieView;

// The download bar of the splash: 400 by 30, filled from the left, with the rounded
// percentage written over it; the text turns white once the fill passes the middle.
class SplashProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 30;

    explicit SplashProgressBar(QWidget *parent = nullptr);
    void setProgress(qint64 total, qint64 current);
    double ratio() const;
    QString text() const;
    bool textIsWhite() const { return ratio() > 0.5; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_total = 1;
    qint64 m_current = 0;
};

// The status panel: the busy line or the error with its retry button, and the bar.
class SplashPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 120;
    static constexpr int kBottomGap = 50;
    static constexpr int kWideWindow = 700;

    static QString busyText() { return QStringLiteral("در حال دریافت ساختار برنامه ..."); }
    static QString errorText() { return QStringLiteral("خطایی در اجرای برنامه رخ داد. (خطای 600)"); }
    static QString retryText() { return QStringLiteral("تلاش مجدد"); }
    // The panel's side margin in a window of that width.
    static int sideMargin(int windowWidth) { return windowWidth > kWideWindow ? (windowWidth - kWideWindow) / 2 : 10; }

    explicit SplashPanel(QWidget *parent = nullptr);
    void render(const VersionCheckState &state);
    SplashProgressBar *bar() const { return m_bar; }
    AppButton *retryButton() const { return m_retry; }
    AppText *message() const { return m_text; }

Q_SIGNALS:
    void retryTapped();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_errorIcon = nullptr;
    AppSpinner *m_spinner = nullptr;
    AppText *m_text = nullptr;
    SplashProgressBar *m_bar = nullptr;
    AppButton *m_retry = nullptr;
};

// The splash picture, bottom to top: the still logo, the falling logo, the line
// pattern over the whole window, the rolling logo and the status panel.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);
    void render(const VersionCheckState &state);
    SplashPanel *panel() const { return m_panel; }
    bool showsLogo() const { return m_showLogo; }
    bool showsAnimation() const { return m_rollDown != nullptr; }

Q_SIGNALS:
    void retryTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QPixmap m_logo;
    QPixmap m_line;
    bool m_showLogo = false;
    LottieView *m_rollDown = nullptr;
    QWidget *m_linePattern = nullptr;
    LottieView *m_roll = nullptr;
    SplashPanel *m_panel = nullptr;
};

} // namespace dv
