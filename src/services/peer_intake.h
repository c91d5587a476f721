#pragma once
// How much of what was written to a TCP connection its peer has taken, as far as this
// machine can tell. What the socket handed to the system is not yet the peer's: the system
// still holds what the peer has not acknowledged, and a peer on this machine holds in its
// own socket what its program has not read. A peer elsewhere is known only by what its
// system acknowledged (which it does while it has room, whether its program reads or not).
#include <QtGlobal>
#include <optional>

class QTcpSocket;

namespace zvk::services {

struct PeerIntake
{
    qint64 unacknowledged = 0;   // in this system's send queue: not yet sent, or not acknowledged
    std::optional<qint64> unread; // in the peer's receive queue, when the peer is on this machine
};

// Asks the system about a connected socket (Linux; elsewhere it knows nothing and gives 0
// and nullopt). The send queue is asked first, so a byte moving from one queue to the other
// meanwhile is counted twice rather than not at all.
PeerIntake peerIntake(const QTcpSocket &socket);

} // namespace zvk::services
