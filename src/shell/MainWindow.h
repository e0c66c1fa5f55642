#pragma once

#include <QtWidgets/QMainWindow>

namespace dv {

// The desktop window: right to left, at least 800 x 600, opened maximised. Closing it
// only asks (closeRequested); the window goes when destroyWindow() is called.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // With prevention on (the default) a close request leaves the window open.
    void setPreventClose(bool prevent) { m_preventClose = prevent; }
    bool preventsClose() const { return m_preventClose; }
    void setFullScreen(bool on);
    // Closes the window for good.
    void destroyWindow();

    // F11 enters full screen and Escape leaves it; the keys still reach the
    // focused widget, so this only watches.
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_preventClose = true;
    bool m_destroying = false;
};

} // namespace dv
