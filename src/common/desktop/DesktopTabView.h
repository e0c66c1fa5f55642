#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace dv {

class DesktopTab;
class DesktopTabScope;
class DesktopTabsController;

// Shows one desktop tab's pages inside the tab's scope. A minimised tab shrinks
// and fades into its button over 300 ms; a restored one grows back from it.
class DesktopTabView : public QWidget {
    Q_OBJECT
public:
    // pages is the view of the tab's own router; the view takes it.
    DesktopTabView(DesktopTab *tab, QWidget *pages, DesktopTabsController *controller = nullptr,
                   QWidget *parent = nullptr);

    DesktopTab *tab() const { return m_tab; }
    DesktopTabScope *scope() const { return m_scope; }
    // 1 shown, 0 shrunk into the button.
    double value() const { return m_value; }
    // The point the tab zooms about, in the view's own coordinates.
    QPointF zoomCentre() const;
    // Follows the tab's minimised flag (run on every change of the tabs).
    void refresh();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setValue(double value);

    QPointer<DesktopTab> m_tab;
    DesktopTabScope *m_scope;
    double m_value = 1;
    double m_progress = 0; // the controller: 0 shown, 1 minimised
    QVariantAnimation m_animation;
    QPixmap m_picture;
};

} // namespace dv
