#pragma once

#include "server/RealtimeChannel.h"
#include "sync/RealtimeSocketService.h"

#include <memory>

namespace dv {

// The session's realtime side: the page-event bus and at most one socket service, made
// at the first start and kept for the whole run. It is the channel that gates the API
// client's calls: joined from a successful join until the next drop or leave.
class RealtimeService final : public RealtimeChannel {
public:
    explicit RealtimeService(PageEventRegistry &bus);
    ~RealtimeService() override;

    PageEventRegistry &bus() { return m_bus; }

    // Makes the socket service at the first call (later calls keep the first one's base
    // address, device and callbacks) and starts it.
    void start(const QUrl &baseUrl, LocalStore &hub, const DeviceRecord &device,
               RealtimeSocketService::Callbacks callbacks);
    // Leaves and joins again with the store's current user; nothing before the first start.
    void reconnect();
    // The kick forgets the signed-in user of the socket service.
    void forgetUser();

    bool isJoined() const override { return m_socket && m_socket->isJoined(); }
    bool isConnected() const { return m_socket && m_socket->isConnected(); }
    // Null before the first start.
    RealtimeSocketService *socketService() { return m_socket.get(); }

private:
    PageEventRegistry &m_bus;
    std::unique_ptr<RealtimeSocketService> m_socket;
};

} // namespace dv
