#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace dv {

// The root element above the application's view. It provides the session object to
// everything below it; restart() throws away every screen, state holder and route
// below it and builds the view again from nothing, with the same session object.
class AppRestartScope : public QWidget {
    Q_OBJECT
public:
    using ViewBuilder = std::function<QWidget *(QWidget *parent)>;

    AppRestartScope(QObject *sessionManager, ViewBuilder buildView, QWidget *parent = nullptr);
    ~AppRestartScope() override;

    // Rebuilds the scope that is in the tree; nothing happens when there is none.
    static void restart();
    static AppRestartScope *current();

    QObject *sessionManager() const { return m_session; }
    QWidget *view() const { return m_view; }
    // Changes with every restart.
    quint64 restartKey() const { return m_restartKey; }

Q_SIGNALS:
    void restarted();

private:
    void rebuild();

    QPointer<QObject> m_session;
    ViewBuilder m_buildView;
    QPointer<QWidget> m_keyed;
    QPointer<QWidget> m_view;
    quint64 m_restartKey = 0;
};

} // namespace dv
