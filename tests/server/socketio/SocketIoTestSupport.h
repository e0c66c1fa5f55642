#pragma once

#include "LocalServer.h"
#include "server/socketio/SocketIoClient.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace dv::test {

// Everything a client reported, in order, with the time since the recorder started.
struct SocketIoRecord {
    enum class Kind { connected, disconnected, attempt, failed, error };
    Kind kind;
    qint64 at = 0;
    SocketIoDisconnectReason reason = SocketIoDisconnectReason::transportClose;
    int attempt = 0;
    SocketIoError error;
};

class SocketIoRecorder {
public:
    explicit SocketIoRecorder(SocketIoClient &client);

    const std::vector<SocketIoRecord> &records() const { return m_records; }
    int count(SocketIoRecord::Kind kind) const;
    const SocketIoRecord *last(SocketIoRecord::Kind kind) const;
    std::vector<SocketIoError> errors() const;
    qint64 elapsed() const { return m_clock.elapsed(); }

private:
    std::vector<SocketIoRecord> m_records;
    QElapsedTimer m_clock;
};

// The answer to an emit with acknowledgement, filled in when it comes.
struct AckResult {
    int calls = 0;
    bool called() const { return calls > 0; }
    std::optional<SocketIoArgs> answer;
};

// Emits with an acknowledgement whose result outlives the caller's frame.
std::shared_ptr<AckResult> emitWithAck(SocketIoClient &client, const QString &event, const SocketIoArgs &args = {},
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds::zero());
// The same, waiting for the answer.
std::optional<SocketIoArgs> call(SocketIoClient &client, const QString &event, const SocketIoArgs &args = {});

bool waitUntil(const std::function<bool()> &condition, int ms = 5000);

// Each test gets its own local server, with short heartbeat times unless it asks otherwise.
class SocketIoServerTest : public LocalServerTest {
protected:
    QStringList serverArguments() const override;

    // Quick reconnection without spread, so tests can tell the delays apart.
    SocketIoOptions options() const;
    std::unique_ptr<SocketIoClient> connectedClient(SocketIoOptions options);
    // The handshakes the server's main namespace saw.
    boost::json::array socketConnects() const;
    // The server's reasons for the sockets that left, e.g. "client namespace disconnect".
    boost::json::array serverDisconnects() const;
};

} // namespace dv::test
