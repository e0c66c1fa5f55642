#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace dv {

class DesktopTab;

// Hands every widget inside a desktop tab the tab it belongs to. Its dependants hear
// tabChanged() only when the scope is given another tab object; the same object with
// changed fields is not a change.
class DesktopTabScope : public QWidget {
    Q_OBJECT
public:
    explicit DesktopTabScope(DesktopTab *tab, QWidget *parent = nullptr);

    DesktopTab *tab() const { return m_tab; }
    void setTab(DesktopTab *tab);

    // The nearest scope above the widget, none outside a tab.
    static DesktopTabScope *maybeOf(const QWidget *context);
    // The tab of the nearest scope, none outside a tab.
    static DesktopTab *tabOf(const QWidget *context);

Q_SIGNALS:
    void tabChanged();

private:
    QPointer<DesktopTab> m_tab;
};

} // namespace dv
