#pragma once

#include "common/icons/AppIcon.h"
#include "common/theme/ThemeColor.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class AppIconButton;
class AppText;
class IconView;

// The 50-pixel title bar of a page: the tab and action buttons on the right, the
// centred title (a tap shows it whole for three seconds), and the back button on the
// left while the page's navigator can go back. Taps on the action and the back
// button emit actionTapped() and backTapped().
class PageHeaderBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;
    static constexpr int kTitleHintMs = 3000;

    struct Options {
        QString title;
        // Shown at the title's start side, centred with it.
        std::optional<AppIcon> titleIcon;
        AppIcon actionIcon;
        bool showAction = false;
        std::optional<AppIcon> backIcon;           // chevronLeft when unset
        ThemeColor background = PaletteSlot::header;
        ThemeColor foreground = QColor(0xFF, 0xFF, 0xFF);
        // Off, the action icon shows disabled, and is left out in multi-window mode.
        bool actionEnabled = true;
        // On, the back button also closes the current route; off, it only emits backTapped().
        bool backClosesRoute = true;
        QWidget *actionElement = nullptr;
    };

    explicit PageHeaderBar(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    // A page whose state sets its header colour (a wardrobe's sign colour) paints it anew.
    void setBackground(const ThemeColor &color);
    AppText *titleText() const { return m_title; }
    IconView *titleIcon() const { return m_titleIcon; }
    AppIconButton *actionButton() const { return m_action; }
    AppIconButton *closeTabButton() const { return m_closeTab; }
    AppIconButton *minimizeTabButton() const { return m_minimizeTab; }
    AppIconButton *backButton() const { return m_back; }
    // The right-hand row, outermost first.
    QList<QWidget *> rightButtons() const { return m_row; }

    // Shows the whole title under the title box for three seconds.
    void showTitleHint();
    int titleHintCount() const;
    // Looks again whether the page's navigator can go back.
    void refreshBackButton();

    QSize sizeHint() const override { return QSize(400, kHeight); }

Q_SIGNALS:
    void actionTapped();
    void backTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeChildren();

    Options m_options;
    AppText *m_title;
    IconView *m_titleIcon = nullptr;
    QList<QWidget *> m_row;
    AppIconButton *m_action = nullptr;
    AppIconButton *m_closeTab = nullptr;
    AppIconButton *m_minimizeTab = nullptr;
    AppIconButton *m_back = nullptr;
    QList<QPointer<QWidget>> m_hints;
};

} // namespace dv
