#pragma once

class QUrl;

namespace dv {

// Whether an address that a server or a message gave may be fetched or sent to: http or
// https with a host. The network manager would also read and write local files (file:,
// qrc:), answer from the address itself (data:) or reach other services, and a relative
// address would be taken against whatever base the caller has at hand.
bool isWebAddress(const QUrl &url);

} // namespace dv
