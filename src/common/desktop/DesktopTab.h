#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

// One tab of the desktop shell. The shell builds the tab's own navigator and
// router; the kit reads what it needs to draw the tab and its button.
class DesktopTab : public QObject {
    Q_OBJECT
public:
    static constexpr const char16_t *kDesktopId = u"desktop";

    DesktopTab(QString id, QString title, QString iconKind, QString iconKey, QString initialLocation,
               QObject *parent = nullptr);

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    QString iconKind() const { return m_iconKind; }
    QString iconKey() const { return m_iconKey; }
    QString initialLocation() const { return m_initialLocation; }
    // A screen renames its tab or changes its icon.
    void setLabel(QString title, QString iconKey, QString iconKind);
    QVariantMap arguments() const { return m_arguments; }
    void setArguments(QVariantMap arguments) { m_arguments = std::move(arguments); }
    bool isDesktop() const { return m_id == QStringView(kDesktopId); }

    // The path of the tab router's current location, kept while the tab follows its
    // router and is not hidden (a minimised tab catches up when it is restored).
    QString currentPath() const { return m_currentPath; }
    void setCurrentPath(const QString &path);
    bool isOnInitialPage() const;

    // The widget that shows the tab's pages (the element of its navigator key).
    QWidget *navigator() const { return m_navigator; }
    void setNavigator(QWidget *navigator) { m_navigator = navigator; }

    bool isMinimized() const { return m_minimized; }
    void setMinimized(bool minimized) { m_minimized = minimized; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    std::optional<QPointF> targetPoint() const { return m_target; }
    void setTargetPoint(std::optional<QPointF> point) { m_target = point; }
    bool followsRouter() const { return m_followsRouter; }
    void stopFollowingRouter();

Q_SIGNALS:
    // The tab's router moved to another location.
    void routeChanged();

private:
    QString m_id;
    QString m_title;
    QString m_iconKind;
    QString m_iconKey;
    QString m_initialLocation;
    QVariantMap m_arguments;
    QString m_currentPath;
    QPointer<QWidget> m_navigator;
    bool m_minimized = false;
    bool m_hidden = false;
    std::optional<QPointF> m_target;
    bool m_followsRouter = true;
};

QString pathOfLocation(const QString &location);

} // namespace dv
