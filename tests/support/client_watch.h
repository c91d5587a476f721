#pragma once
// Watches the socket that a client in this process holds to a test's peer: how often the
// client has read from it and how many bytes it has written to it. The watch is connected
// after the client's own reader, so a read counted means the client has taken (and acted
// on) what arrived; a peer's write can wait for that instead of sleeping.
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>

namespace zvktest {

class ClientWatch : public QObject
{
public:
    static constexpr int kArrival = 30000;

    // Finds, among the sockets `owner` holds, the one connected to the peer end `peer`.
    bool attach(QObject *owner, const QTcpSocket *peer)
    {
        if (m_socket && m_socket->localPort() == peer->peerPort())
            return true;
        if (m_socket)
            m_socket->disconnect(this);
        m_socket = nullptr;
        m_reads = 0;
        m_written = 0;
        for (QTcpSocket *s : owner->findChildren<QTcpSocket *>()) {
            if (s->state() == QAbstractSocket::ConnectedState && s->localPort() == peer->peerPort()) {
                m_socket = s;
                connect(s, &QTcpSocket::readyRead, this, [this] { ++m_reads; });
                connect(s, &QTcpSocket::bytesWritten, this, [this](qint64 n) { m_written += n; });
                return true;
            }
        }
        return false;
    }
    QTcpSocket *socket() const { return m_socket.data(); }
    int reads() const { return m_reads; }
    // Bytes the client has handed to the network (what it still buffers is not counted).
    qint64 written() const { return m_written; }
    bool idle() const { return m_socket && m_socket->bytesToWrite() == 0; }

    // Writes `bytes` from the peer end and waits until the client has read them, so each
    // write reaches the client as a receipt of its own.
    bool deliver(QTcpSocket *peer, const QByteArray &bytes)
    {
        const int before = m_reads;
        peer->write(bytes);
        peer->flush();
        return m_socket && QTest::qWaitFor([&] { return m_reads > before; }, kArrival);
    }

private:
    QPointer<QTcpSocket> m_socket;
    int m_reads = 0;
    qint64 m_written = 0;
};

} // namespace zvktest
