/*
 * Asks the user to confirm closing the window, then destroys it or leaves it alone.
 * handleWindowClose awaits exitConfirmDialog, which turns the dialog's result into yes, no or no
 * answer; only yes leads to destroyWindow. Both are coroutines, so the event loop runs on while
 * the dialog is open and the window may vanish in the meantime.
 */
#include "shell/WindowClose.h"

#include "common/dialogs/ExitConfirmation.h"
#include "shell/MainWindow.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

namespace dv {

namespace {

QString localTime()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

} // namespace

QCoro::Task<std::optional<bool>> exitConfirmDialog(QWidget *context)
{
    auto *dialog = ExitConfirmation::present(context, {kExitConfirmTitle.toString(), kExitConfirmMessage.toString()});
    QObject::connect(dialog->noButton(), &QAbstractButton::clicked, dialog,
                     [] { qDebug().noquote() << QStringLiteral("دکمه 'خیر' کلیک شد: ") + localTime(); });
    QObject::connect(dialog->yesButton(), &QAbstractButton::clicked, dialog,
                     [] { qDebug().noquote() << QStringLiteral("دکمه 'بله' کلیک شد: ") + localTime(); });
    const QVariant answer = co_await dialog->result();
    // A result that isn't a bool means no button decided. It must be told apart here, since
    // toBool() on an empty QVariant gives false and would pass for "خیر".
    if (answer.typeId() != QMetaType::Bool)
        co_return std::nullopt;
    co_return answer.toBool();
}

QCoro::Task<> handleWindowClose(MainWindow *window, QWidget *dialogContext)
{
    QPointer<MainWindow> guarded(window);
    QElapsedTimer stopwatch;
    stopwatch.start();
    qDebug().noquote() << "window close requested at" << localTime();
    qDebug().noquote() << "window close: asking";
    const std::optional<bool> answer = co_await exitConfirmDialog(dialogContext ? dialogContext : window);
    qDebug().noquote() << "window close: dialog closed with"
                       << (answer ? (*answer ? "yes" : "no") : "no answer");
    // The guard is null if the window was deleted during the wait; it has to be tested before
    // destroyWindow() is called through it.
    if (!answer || !*answer || !guarded) {
        qDebug().noquote() << "window close: cancelled";
        co_return;
    }
    qDebug().noquote() << "window close: destroying the window";
    guarded->destroyWindow();
    qDebug().noquote() << "window close: done after" << stopwatch.elapsed() << "ms";
}

} // namespace dv
