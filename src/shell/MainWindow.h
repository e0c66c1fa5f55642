#pragma once

#include <QtWidgets/QMainWindow>

namespace dv {

// The desktop window: right to left, at least 800 x 600, opened maximised.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // F11 enters full screen and Escape leaves it; the keys still reach the
    // focused widget, so this only watches.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace dv
