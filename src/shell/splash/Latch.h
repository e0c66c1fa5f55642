#pragma once

#include <QtCore/QObject>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

namespace dv {

// A one-way gate a coroutine waits on: the callbacks of a download or a look-up open
// it, and whoever awaits it goes on at once, with no polling.
class Latch : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open()
    {
        if (m_open)
            return;
        m_open = true;
        Q_EMIT opened();
    }
    QCoro::Task<> wait()
    {
        if (!m_open)
            co_await qCoro(this, &Latch::opened);
    }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

} // namespace dv
