#pragma once

#include <QtCore/QObject>

#include <functional>

namespace dv {

// The application-wide "data changed, read it again" notifier, provided at the
// root. Pages that show the wardrobes reload on every notification.
class UiRefreshNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void notify() { Q_EMIT refreshRequested(); }

    // Runs the reload (typically: send the page's holder its load event) on every
    // notification while the receiver lives.
    QMetaObject::Connection listen(QObject *receiver, std::function<void()> reload)
    {
        return connect(this, &UiRefreshNotifier::refreshRequested, receiver, std::move(reload));
    }

Q_SIGNALS:
    void refreshRequested();
};

} // namespace dv
