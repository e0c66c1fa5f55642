#pragma once

#include "common/controls/TapArea.h"
#include "common/icons/AppIcon.h"

#include <QtCore/QList>

#include <optional>

namespace dv {

class AppImage;

// An icon (or a picture) with a red count over its top corner; no badge below 1.
class BadgeIconButton : public TapArea {
    Q_OBJECT
public:
    // content is drawn centred: an icon or, when the icon is null, the given widget.
    BadgeIconButton(AppIcon icon, std::optional<int> count, QWidget *content = nullptr, QWidget *parent = nullptr);

    void setCount(std::optional<int> count);
    std::optional<int> count() const { return m_count; }
    bool showsBadge() const { return m_count && *m_count >= 1; }
    QString badgeText() const;
    // Where the badge is drawn, in the button's coordinates; empty without one.
    QRectF badgeRect() const;
    static double badgeWidth(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    AppIcon m_icon;
    std::optional<int> m_count;
    QWidget *m_content;
};

// The home page's bar of five: the user's picture (opens the drawer), the conversations,
// the rent due, the colleagues and the reminders.
class HomeTopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 55;
    enum class Button { drawer, conversations, rentDue, colleagues, reminders };

    struct Counts {
        std::optional<int> conversations;
        std::optional<int> rentDue;
        std::optional<int> reminders;
    };

    HomeTopBar(const QString &avatarUrl, Counts counts, QWidget *parent = nullptr);

    void setCounts(Counts counts);
    BadgeIconButton *button(Button which) const { return m_buttons[int(which)]; }
    QSize sizeHint() const override { return QSize(400, kHeight); }

Q_SIGNALS:
    void tapped(dv::HomeTopBar::Button which);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<BadgeIconButton *> m_buttons;
};

} // namespace dv
