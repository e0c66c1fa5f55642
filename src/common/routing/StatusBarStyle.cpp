/*
 * Remembers the last status-bar style in one process-wide object and announces each applied style
 * by signal.
 */
#include "common/routing/StatusBarStyle.h"

namespace dv {

SystemChrome &SystemChrome::instance()
{
    static SystemChrome chrome;
    return chrome;
}

void SystemChrome::apply(const StatusBarStyle &style)
{
    // Stored first, so listeners already see it through lastApplied().
    instance().m_last = style;
    Q_EMIT instance().styleApplied(style);
}

std::optional<StatusBarStyle> SystemChrome::lastApplied()
{
    return instance().m_last;
}

void SystemChrome::reset()
{
    instance().m_last.reset();
}

} // namespace dv
