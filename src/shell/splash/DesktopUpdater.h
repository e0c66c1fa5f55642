#pragma once

#include "shell/splash/VersionInfo.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace dv {

// The sheet of a required update: it cannot be closed, and its one button opens the
// address of the new program. Nothing is shown without a mounted context.
void updateSheet(const VersionEntry &appVersion, QWidget *context);

// "<temporary>/dravonel/latest_downloaded_app.zip", where the updater expects the archive.
QString updateArchivePath();

// The program that replaces this one: updater/dravonel_updater beside the executable.
QString updaterProgramPath();

// Starts the updater with "p1", without a shell. False when it cannot start.
using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
bool runUpdater(const ProcessStarter &start = {});

// What became of a desktop update.
enum class UpdateOutcome { noContext, downloadFailed, digestMismatch, updaterMissing, started };

// Downloads the update archive (resuming an earlier part), checks it against the
// SHA-256 digest the announcement carries (hex; a mismatch deletes it) and starts the
// updater; the caller ends the program on started. Without a digest nothing starts.
QCoro::Task<UpdateOutcome> downloadAndRunUpdate(QString url, QString sha256, QWidget *context,
                                                ProcessStarter start = {});

// Ends the program after a started update, or tells the user why it did not start.
void finishDesktopUpdate(UpdateOutcome outcome);

} // namespace dv
