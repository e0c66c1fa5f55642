#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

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

    // Called when the search box is submitted, with the chosen kind and the text.
    using SearchHandler = std::function<void(const QString &kind, const QString &text)>;

    explicit DesktopTopBar(DesktopTabsController *controller, SearchHandler onSearch = {}, QWidget *parent = nullptr);

    static QStringList searchKinds();
    QString searchKind() const { return m_searchKind; }
    // Chooses a kind; a text that is not one of the kinds is ignored.
    void setSearchKind(const QString &kind);
    QLineEdit *searchField() const { return m_search; }
    TapArea *searchKindButton() const { return m_kindButton; }
    QList<DesktopTabButton *> tabButtons() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildButtons();
    void place();

    QPointer<DesktopTabsController> m_controller;
    SearchHandler m_onSearch;
    QString m_searchKind;
    QWidget *m_strip;
    QLineEdit *m_search;
    TapArea *m_kindButton;
    QList<QPointer<DesktopTabButton>> m_buttons;
};

} // namespace dv
