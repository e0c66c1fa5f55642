#pragma once

#include <QtCore/QObject>
#include <QtGui/QColor>

#include <optional>

namespace dv {

// The colour and icon brightness of the system's status bar. A desktop window has
// none of its own, so the style is kept here for the shell to draw and for pages
// that put it back after a route closes.
struct StatusBarStyle {
    QColor color;
    bool lightBrightness = true;
    bool operator==(const StatusBarStyle &) const = default;
};

class SystemChrome : public QObject {
    Q_OBJECT
public:
    static SystemChrome &instance();

    static void apply(const StatusBarStyle &style);
    // The style applied last; none before the first.
    static std::optional<StatusBarStyle> lastApplied();
    // Forgets the style applied last (start-up and tests).
    static void reset();

Q_SIGNALS:
    void styleApplied(const dv::StatusBarStyle &style);

private:
    SystemChrome() = default;
    std::optional<StatusBarStyle> m_last;
};

} // namespace dv
