#pragma once

#include "common/state/Bloc.h"
#include "common/state/ScreenStatuses.h"
#include "repositories/AccountRepository.h"
#include "repositories/SearchRepository.h"
#include "shell/splash/ArchiveExtraction.h"
#include "shell/splash/CommonService.h"

#include <chrono>
#include <functional>

class QWidget;

namespace dv {

class SessionManager;

struct VersionCheckState {
    SplashStatus status = SplashStatus::open;
    bool animate = false;
    bool showAnimation = false;
    bool showLogo = false;
    bool showPanel = false;
    qint64 progressTotal = 1;
    qint64 progressCurrent = 0;
    // The error panel's text when it is not the generic one, and whether a retry can help.
    QString errorText;
    bool canRetry = true;

    friend bool operator==(const VersionCheckState &, const VersionCheckState &) = default;
};

struct SplashOpened {};
struct CheckVersions {};
struct PrepareLocalData {};
struct ChooseRoute {
    bool wait = false;
};
// The retry button of the error panel: the whole check runs again.
struct RetrySplash {};

// The splash's state holder: the version check with the start-up downloads, then the
// local data (form structure, settings, provinces), then the choice of the next screen.
// Each step adds the next event at its end, so the handlers never overlap. Where a
// step ends without a route, the error panel offers a retry.
class VersionCheckBloc : public Bloc<VersionCheckState> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kVersionCheckLimit{5000};
    static constexpr std::chrono::milliseconds kRouteWait{3000};
    static constexpr std::chrono::milliseconds kReloadWait{7000};
    static constexpr int kDownloadTries = 3;

    // What the holder reaches outside the store and the server; tests replace them.
    struct Dependencies {
        std::function<QCoro::Task<bool>()> internetAvailable;
        std::function<QCoro::Task<bool>(QString url, ExtractionProgress onProgress, bool nested)> downloadArchive;
        // Where the update sheet is shown (the navigation context when unset).
        std::function<QWidget *()> sheetContext;
    };

    explicit VersionCheckBloc(SessionManager &session, Dependencies dependencies = {}, QObject *parent = nullptr);

    // The progress callback handed to the archive downloads.
    void onProgress(qint64 total, qint64 current);

private:
    QCoro::Task<> onOpened(SplashOpened event);
    QCoro::Task<> onCheckVersions(CheckVersions event);
    QCoro::Task<> onPrepareLocalData(PrepareLocalData event);
    QCoro::Task<> onChooseRoute(ChooseRoute event);
    QCoro::Task<> onRetry(RetrySplash event);
    QCoro::Task<bool> runVersionCheck();
    QCoro::Task<bool> downloadWithTries(const VersionEntry &entry, bool nested);
    QCoro::Task<std::optional<bool>> prepareLocalData();
    // A dead end: the error panel with its retry button.
    void showError();
    void publishAnimation();

    SessionManager &m_session;
    Dependencies m_dependencies;
    SearchRepository m_search;
    AccountRepository m_accounts;
    CommonService m_common;
};

} // namespace dv
