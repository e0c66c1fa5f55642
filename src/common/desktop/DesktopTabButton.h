#pragma once

#include "common/controls/TapArea.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

namespace dv {

class DesktopTab;
class DesktopTabsController;

// The button of one desktop tab in the bottom bar: its title and icon or
// picture. A click shows the tab, or minimises it when it is shown; a middle
// click closes it; a right click offers "بستن پنجره".
class DesktopTabButton : public TapArea {
    Q_OBJECT
public:
    DesktopTabButton(DesktopTab *tab, DesktopTabsController *controller, QWidget *parent = nullptr);

    DesktopTab *tab() const { return m_tab; }
    bool isHighlighted() const;
    // The centre the tab shrinks toward: x = i × 131 + 66, y = window height − 22.5.
    QPointF centrePoint() const;
    QColor titleColor() const;
    QColor iconColor() const;
    QString picturePath() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    static QString closeText() { return QStringLiteral("بستن پنجره"); }
    // Opens the right-click menu; returns it so callers may await its answer.
    class ModalRoute *openMenu();
    // Replaces the buttons in strip by one per open tab of controller, the desktop tab left out.
    static void rebuildStrip(QList<QPointer<DesktopTabButton>> &buttons, DesktopTabsController *controller,
                             QWidget *strip);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void primaryAction();
    const QImage &currentPicture();
    QPointer<DesktopTab> m_tab;
    QPointer<DesktopTabsController> m_controller;
    QString m_picturePath;
    QImage m_picture;
    bool m_pictureRequested = false;
};

} // namespace dv
