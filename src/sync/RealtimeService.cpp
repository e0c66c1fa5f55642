/*
 * Passes start, reconnect and forget calls to one socket service, which does not exist until the
 * first start.
 */
#include "sync/RealtimeService.h"

namespace dv {

RealtimeService::RealtimeService(PageEventRegistry &bus) : m_bus(bus) {}

RealtimeService::~RealtimeService() = default;

void RealtimeService::start(const QUrl &baseUrl, LocalStore &hub, const DeviceRecord &device,
                            RealtimeSocketService::Callbacks callbacks)
{
    // Only the first call uses these arguments; a later one just starts the kept service again.
    if (!m_socket)
        m_socket = std::make_unique<RealtimeSocketService>(baseUrl, hub, m_bus, device, std::move(callbacks));
    m_socket->start();
}

void RealtimeService::reconnect()
{
    if (m_socket)
        m_socket->restart();
}

void RealtimeService::forgetUser()
{
    if (m_socket)
        m_socket->forgetUser();
}

} // namespace dv
