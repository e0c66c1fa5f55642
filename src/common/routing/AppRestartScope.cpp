#include "common/routing/AppRestartScope.h"

#include "common/routing/DependencyScope.h"

#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {
QPointer<AppRestartScope> g_scope;
quint64 g_nextKey = 0;
} // namespace

AppRestartScope::AppRestartScope(QObject *sessionManager, ViewBuilder buildView, QWidget *parent)
    : QWidget(parent), m_session(sessionManager), m_buildView(std::move(buildView))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    g_scope = this;
    rebuild();
}

AppRestartScope::~AppRestartScope()
{
    if (g_scope == this)
        g_scope = nullptr;
}

AppRestartScope *AppRestartScope::current()
{
    return g_scope;
}

void AppRestartScope::restart()
{
    if (AppRestartScope *scope = g_scope) {
        scope->rebuild();
        Q_EMIT scope->restarted();
    }
}

void AppRestartScope::rebuild()
{
    // Everything below the key goes; the session object lives above it. The old
    // view is deleted later, as the restart may come from one of its own widgets.
    if (QWidget *old = m_keyed) {
        old->hide();
        layout()->removeWidget(old);
        old->deleteLater();
    }
    m_restartKey = ++g_nextKey;
    auto *keyed = new QWidget(this);
    keyed->setObjectName(QStringLiteral("restartKey_%1").arg(m_restartKey));
    auto *inner = new QVBoxLayout(keyed);
    inner->setContentsMargins(0, 0, 0, 0);
    if (m_session)
        DependencyScope::provide(keyed, m_session);
    m_keyed = keyed;
    if (m_buildView) {
        m_view = m_buildView(keyed);
        if (m_view)
            inner->addWidget(m_view);
    }
    layout()->addWidget(keyed);
}

} // namespace dv
