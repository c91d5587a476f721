// The forwarding of added contacts (kept apart from the receiving side, which reads with
// the tag scanner, while this writes with the ADIF writer).
#include "services/external_api.h"

#include "exchange/adif_writer.h"
#include "exchange/frequency.h"

#include <QUdpSocket>

namespace zvk::services {

namespace {

// Seven-bit text for a datagram: anything else becomes '?'.
QByteArray sevenBit(const QString &s)
{
    QByteArray out;
    out.reserve(s.size());
    for (QChar c : s)
        out.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return out;
}

} // namespace

UdpForwarder::UdpForwarder(QObject *parent) : QObject(parent), m_socket(new QUdpSocket(this)) {}

void UdpForwarder::setDestination(const QHostAddress &host, quint16 port)
{
    m_host = host;
    m_port = port;
}

QString UdpForwarder::statusText() const
{
    return m_active ? QStringLiteral("Envío UDP Activo") : QString();
}

QByteArray UdpForwarder::datagram(const TimedContact &contact)
{
    TimedContact c = contact;
    c.frequency = freq::khzToAdifFreq(contact.frequency, contact.band);
    return sevenBit(adif::udpDatagram(c));
}

void UdpForwarder::forward(const TimedContact &contact)
{
    m_socket->writeDatagram(datagram(contact), m_host, m_port);
}

} // namespace zvk::services
