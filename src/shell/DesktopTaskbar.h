#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;

namespace dv {

class DesktopTabButton;
class DesktopTabsController;
class TapArea;

// The bar along the bottom of the desktop shell, laid out right to left: the quick
// actions the user's rights allow, the search-mode selector and the quick search
// field; then, left to right from the left edge, one button per open tab. A right
// click or a leftward swipe on the bar moves its colour to the next of 21 codes.
class DesktopTaskbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 45;

    // The three search modes, in their menu's order.
    static QStringList searchModes();

    explicit DesktopTaskbar(DesktopTabsController *controller, QWidget *parent = nullptr);

    QString searchMode() const { return m_mode; }
    // A text that is no mode is ignored.
    void setSearchMode(const QString &mode);
    QLineEdit *searchField() const { return m_field; }
    TapArea *modeSelector() const { return m_selector; }
    // The quick action buttons shown now, by icon name, right to left.
    QStringList quickActionNames() const;
    TapArea *quickActionButton(const QString &name) const;
    QList<DesktopTabButton *> tabButtons() const;
    // Reads the signed-in user's rights again and shows the actions they allow.
    void refreshActions();
    // The background: the colour code's swatch at 40 % opacity.
    QColor backgroundColor() const;
    // Opens the menu of the modes (a tap on the selector does this).
    QWidget *openModeMenu();

    QSize sizeHint() const override { return QSize(800, kHeight); }
    // How much of the widget's bottom the shown taskbar of its window lies over; 0 outside
    // the desktop shell.
    static int coveredHeightOf(const QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuildTabButtons();
    void place();
    void submit();
    void cycleColor();

    QPointer<DesktopTabsController> m_controller;
    QString m_mode;
    QList<QPointer<TapArea>> m_actions;
    TapArea *m_selector;
    QLineEdit *m_field;
    QWidget *m_strip;
    QList<QPointer<DesktopTabButton>> m_buttons;
    QPoint m_pressAt;
    qint64 m_pressTime = 0;
};

} // namespace dv
