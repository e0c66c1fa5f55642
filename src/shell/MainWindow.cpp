/*
 * Keeps the window open until closing has been confirmed and handles the full-screen keys for the
 * whole application. A close request is turned into a signal unless destroyWindow() has set its
 * flag first.
 */
#include "shell/MainWindow.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

namespace dv {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("دراونل"));
    setMinimumSize(800, 600);
    setLayoutDirection(Qt::RightToLeft);
    qApp->installEventFilter(this);
}

void MainWindow::setFullScreen(bool on)
{
    if (on == isFullScreen())
        return;
    if (on)
        showFullScreen();
    else
        showMaximized();
}

void MainWindow::destroyWindow()
{
    // Must be set before close(), or closeEvent() would only ask again.
    m_destroying = true;
    close();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Qt offers an unhandled key press to one parent after another, and this filter sees each
    // delivery; matching the focus object acts on it once.
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusObject()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat() && key->key() == Qt::Key_F11)
            setFullScreen(true);
        else if (!key->isAutoRepeat() && key->key() == Qt::Key_Escape)
            setFullScreen(false);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_preventClose && !m_destroying) {
        event->ignore();
        Q_EMIT closeRequested();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace dv
