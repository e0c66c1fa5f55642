#include "MainWindow.h"

#include "common/AppFonts.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace dv {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("دراونل"));
    setMinimumSize(800, 600);
    setLayoutDirection(Qt::RightToLeft);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *line = new QLabel(QStringLiteral("به دراونل، دستیار مشاوران املاک، خوش آمدید"), central);
    line->setTextFormat(Qt::PlainText);
    QFont font(QString::fromUtf16(AppFonts::kFamily), 18);
    line->setFont(font);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    setCentralWidget(central);

    qApp->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat() && key->key() == Qt::Key_F11 && !isFullScreen())
            showFullScreen();
        else if (!key->isAutoRepeat() && key->key() == Qt::Key_Escape && isFullScreen())
            showMaximized();
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace dv
