#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLineEdit;

namespace dv {

class DesktopTabButton;
class DesktopTabsController;
class TapArea;

// The bar along the bottom edge of the desktop window: one button per opened tab,
// and a search box whose kind ("همه", "کد" or "شناسه") says what the typed text is.
class DesktopTopBar : public QWidget {
    Q_OBJECT
public:
    // The buttons' height; their 3-pixel rule runs below it.
    static constexpr int kHeight = 45;

    explicit DesktopTopBar(DesktopTabsController *controller, QWidget *parent = nullptr);

    static QStringList searchKinds();
    QString searchKind() const { return m_searchKind; }
    // Chooses a kind; a text that is not one of the kinds is ignored.
    void setSearchKind(const QString &kind);
    QLineEdit *searchField() const { return m_search; }
    TapArea *searchKindButton() const { return m_kindButton; }
    QList<DesktopTabButton *> tabButtons() const;

Q_SIGNALS:
    // The user submitted the search box: the chosen kind and the typed text.
    void searched(const QString &kind, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildButtons();
    void place();

    QPointer<DesktopTabsController> m_controller;
    QString m_searchKind;
    QWidget *m_strip;
    QLineEdit *m_search;
    TapArea *m_kindButton;
    QList<QPointer<DesktopTabButton>> m_buttons;
};

} // namespace dv
