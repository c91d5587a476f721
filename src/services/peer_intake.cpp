#include "services/peer_intake.h"

#include <QHostAddress>
#include <QTcpSocket>

#ifdef __linux__
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#endif

namespace zvk::services {

#ifdef __linux__
namespace {

// An address in the form the system's socket tables keep it: IPv4 (also when the socket
// sees it mapped into IPv6) or IPv6, in network order.
bool toDiagAddress(const QHostAddress &a, int *family, __be32 out[4])
{
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    if (v4) {
        *family = AF_INET;
        out[0] = htonl(ip4);
        return true;
    }
    if (a.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    *family = AF_INET6;
    const Q_IPV6ADDR ip6 = a.toIPv6Address();
    std::memcpy(out, ip6.c, 16);
    return true;
}

// What the peer's own socket holds unread, looked up by its four-part address among this
// machine's sockets; nullopt when the peer's socket is not here.
std::optional<qint64> peerReceiveQueue(const QTcpSocket &socket)
{
    inet_diag_req_v2 req{};
    int peerFamily = 0, localFamily = 0;
    // The peer's socket: its own address is our peer's, its remote one is ours.
    if (!toDiagAddress(socket.peerAddress(), &peerFamily, req.id.idiag_src)
        || !toDiagAddress(socket.localAddress(), &localFamily, req.id.idiag_dst) || peerFamily != localFamily)
        return std::nullopt;
    req.sdiag_family = quint8(peerFamily);
    req.sdiag_protocol = IPPROTO_TCP;
    req.idiag_states = ~0u;
    req.id.idiag_sport = htons(socket.peerPort());
    req.id.idiag_dport = htons(socket.localPort());
    req.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 req;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.req = req;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::optional<qint64> unread;
    alignas(nlmsghdr) char reply[8192];
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel)
        == ssize_t(sizeof request)) {
        // The system answers within the request: the answer is there, or there is none.
        const ssize_t n = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
        const auto *h = reinterpret_cast<const nlmsghdr *>(reply);
        if (n > 0 && NLMSG_OK(h, size_t(n)) && h->nlmsg_type == SOCK_DIAG_BY_FAMILY
            && h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto *m = static_cast<const inet_diag_msg *>(NLMSG_DATA(h));
            constexpr quint8 kListening = 10;
            if (m->idiag_state != kListening && m->id.idiag_sport == req.id.idiag_sport
                && m->id.idiag_dport == req.id.idiag_dport)
                unread = m->idiag_rqueue;
        }
    }
    ::close(fd);
    return unread;
}

} // namespace
#endif

PeerIntake peerIntake(const QTcpSocket &socket)
{
    PeerIntake out;
#ifdef __linux__
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0 || socket.state() != QAbstractSocket::ConnectedState)
        return out;
    int queued = 0;
    if (::ioctl(int(fd), SIOCOUTQ, &queued) == 0 && queued > 0)
        out.unacknowledged = queued;
    out.unread = peerReceiveQueue(socket);
#else
    Q_UNUSED(socket);
#endif
    return out;
}

} // namespace zvk::services
