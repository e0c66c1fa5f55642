#pragma once

#include "shell/initial/InitialSyncBloc.h"

#include <QtWidgets/QWidget>

#include <memory>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace dv {

class AppButton;
class AppText;
class DoorCurtain;

// The rain scene of the first download: a door opens onto a raining cloud with the
// percentage; when the download ends, the after-rain scene and the start button. It has no
// route of its own: the splash and the login show it in place of their body, inside their
// router, which the start button then sends to "main".
class InitialDownloadScreen : public QWidget {
    Q_OBJECT
public:
    explicit InitialDownloadScreen(SessionManager &session, QWidget *parent = nullptr);
    ~InitialDownloadScreen() override;

    InitialSyncBloc &bloc() { return *m_bloc; }
    AppButton *startButton() const { return m_start; }
    AppButton *retryButton() const { return m_retry; }
    QString percentText() const;
    double startOpacity() const;

private:
    void render(const InitialSyncState &state);
    void onStartPressed();

    std::unique_ptr<InitialSyncBloc> m_bloc;
    QWidget *m_cloud = nullptr;
    AppText *m_percent = nullptr;
    AppButton *m_retry = nullptr;
    QWidget *m_afterRain = nullptr;
    AppButton *m_start = nullptr;
    QGraphicsOpacityEffect *m_startFade = nullptr;
    QPropertyAnimation *m_fadeIn = nullptr;
    DoorCurtain *m_door = nullptr;
};

} // namespace dv
