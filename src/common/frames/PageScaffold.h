#pragma once

#include "common/theme/ThemeColor.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class PageEventRegistry;
class SessionEvents;

// The outer frame of a page: right to left, the page background, an optional side
// drawer and the status-bar colour; room for the desktop shell's tab bar in
// multi-window mode, and a small badge in the bottom-left corner while the realtime
// connection is down; beside it, another while a realtime event's long store work runs
// (a "seen" or an update of a whole agency's files), since the lists change only after it.
class PageScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabBarRoom = 45;
    static constexpr int kBadgeSize = 38;

    struct Options {
        QString key;
        QWidget *drawer = nullptr;
        std::optional<ThemeColor> background;
        QWidget *body = nullptr;
        std::optional<ThemeColor> statusColor; // header when unset
        std::optional<bool> lightStatusIcons;
    };

    explicit PageScaffold(Options options, QWidget *parent = nullptr);
    ~PageScaffold() override;

    QWidget *body() const { return m_options.body; }
    QWidget *drawer() const { return m_options.drawer; }
    // New inputs from the page: a new status colour is applied again.
    void setStatusColor(std::optional<ThemeColor> color, std::optional<bool> lightStatusIcons = std::nullopt);

    bool isOnline() const { return m_online; }
    bool showsOfflineBadge() const { return m_badge; }
    bool showsStoreWorkBadge() const { return m_workBadge; }
    // The badge's place, in the scaffold's coordinates (also while it is hidden).
    QRect badgeSlot() const;
    QRect storeWorkSlot() const;
    QString ownerKey() const { return m_ownerKey; }

    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const { return m_drawerOpen; }

    // The delay between a lost connection, or the start of store work, and its badge sliding
    // in: a short drop or an everyday event shows nothing.
    static constexpr int kBadgeDelayMs = 350;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Badge;
    class Barrier;
    void attachToSession();
    void onlineChanged(bool online);
    void setBadge(bool shown);
    void storeWorkChanged(bool underWay);
    void setWorkBadge(bool shown);
    void placeChildren();

    Options m_options;
    QColor m_statusColor;
    SessionEvents *m_session = nullptr;
    PageEventRegistry *m_registry = nullptr;
    QString m_ownerKey;
    bool m_online = true;
    bool m_badge = false;
    bool m_storeWork = false;
    bool m_workBadge = false;
    bool m_attached = false;
    bool m_drawerOpen = false;
    Barrier *m_barrier;
    Badge *m_badgeView;
    Badge *m_workBadgeView;
};

} // namespace dv
