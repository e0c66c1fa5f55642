#include "MainWindow.h"

#include "common/AppFonts.h"
#include "platform/EnvConfig.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravonel"));
    QApplication::setApplicationVersion(QStringLiteral("7.2.3"));
    QApplication::setLayoutDirection(Qt::RightToLeft);

    loadConfiguration();
    if (!dv::AppFonts::registerBundled())
        qWarning().noquote() << "fonts: some bundled fonts are missing";
    QApplication::setFont(QFont(QString::fromUtf16(dv::AppFonts::kFamily), 11));

    dv::MainWindow window;
    // Without a window manager (a bare X server) maximising does nothing; start
    // at the screen's size so the window fills it either way.
    if (const auto *screen = QApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
