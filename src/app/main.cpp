#include "RoutePageTable.h"

#include "common/AppFonts.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/UiRefreshNotifier.h"
#include "platform/EnvConfig.h"
#include "platform/MemoryReturn.h"
#include "services/linkpreview/LinkPreviewService.h"
#include "shell/LaunchActions.h"
#include "shell/MainWindow.h"
#include "shell/SessionManager.h"
#include "shell/StartUp.h"

#include <QtCore/QDebug>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

namespace {

// DRAVONEL_ENV points at another configuration file (the local server's, in the
// demo); otherwise the bundled one is read.
void loadConfiguration()
{
    auto &config = dv::EnvConfig::instance();
    const QString path = qEnvironmentVariableIsSet("DRAVONEL_ENV") ? qEnvironmentVariable("DRAVONEL_ENV")
                                                                   : QStringLiteral(":/assets/env/.env");
    const bool loaded = config.loadFile(path);
    for (const auto &text : config.problemTexts())
        qWarning().noquote() << "configuration:" << text;
    if (!loaded)
        qWarning().noquote() << "configuration: starting with the defaults";
    if (!config.contains(QString::fromUtf16(dv::kEnvApiBaseUrl)))
        config.set(QString::fromUtf16(dv::kEnvApiBaseUrl), QString::fromUtf16(dv::kDefaultApiBaseUrl));
}

QCoro::Task<> startShell(dv::MainWindow &window, dv::ShellObjects &objects, QString launchText)
{
    co_await dv::bootstrap(window, objects);
    if (!launchText.isEmpty())
        dv::handleLaunchAction(launchText);
}

// Qt's own dialogs (print, print preview, file choice) and its standard buttons speak
// Persian with the translations of the system's Qt (Debian's qt6-translations-l10n).
void loadQtTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        qWarning().noquote() << "translations: Qt's Persian translations are missing";
}

} // namespace

int main(int argc, char **argv)
{
    dv::returnLargeBlocksToSystem();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravonel"));
    QApplication::setApplicationVersion(QStringLiteral("7.2.3"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    loadQtTranslations(app);

    loadConfiguration();
    if (!dv::AppFonts::registerBundled())
        qWarning().noquote() << "fonts: some bundled fonts are missing";
    QApplication::setFont(QFont(QString::fromUtf16(dv::AppFonts::kFamily), 11));

    if (!dv::initialiseMediaEngine())
        return 1;
    dv::postVersionPing(dv::EnvConfig::instance().value(QString::fromUtf16(dv::kEnvApiBaseUrl)));

    // Declared before the window, so that the window and its screens go first.
    dv::LinkPreviewService::Options previewOptions;
    // The agency's own pages preview wherever its server runs (the demo's on this machine).
    previewOptions.rules.agencyOrigin = QUrl(dv::EnvConfig::instance().value(QString::fromUtf16(dv::kEnvApiBaseUrl)));
    dv::LinkPreviewService previews(std::move(previewOptions));
    dv::DependencyScope::provideGlobally(&previews);
    dv::ShellObjects objects;
    dv::MainWindow window;
    window.setPreventClose(true);
    // Without a window manager (a bare X server) maximising does nothing; start
    // at the screen's size so the window fills it either way.
    if (const auto *screen = QApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();

    dv::registerRoutePages();
    // On the desktop a launch action may come as the first argument.
    const QStringList arguments = QApplication::arguments();
    startShell(window, objects, arguments.size() > 1 ? arguments.at(1) : QString());
    return app.exec();
}
