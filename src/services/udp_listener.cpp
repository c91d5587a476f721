/*
 * Receives UDP datagrams on a thread of their own and hands them to the owner's thread through a
 * queue held under a mutex. open starts a thread, moves a Reader onto it and binds the socket
 * there with a blocking call, so the bound port and granted buffer size are known before it
 * returns. The Reader copies each waiting datagram, queues it within the byte cap and posts
 * datagramsWaiting only when the queue was empty; take then empties the queue. close unbinds on
 * the reader's thread, joins and deletes the thread, and clears the queue; open calls close first.
 */
#include "services/udp_listener.h"

#include "platform/net_error_texts.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QUdpSocket>
#include <QVariant>

namespace zvk::services {

// State both threads touch, each field only under mutex; the Reader and the listener each hold it.
// bytes is the sum of the queued sizes, reset by take and close; dropped is reset by neither, so
// it counts over the listener's whole life.
struct UdpListener::Shared
{
    QMutex mutex;
    QList<QByteArray> queue;
    qsizetype bytes = 0;
    qint64 dropped = 0;
};

// Lives on the listener's thread with its socket.
class UdpListener::Reader : public QObject
{
public:
    Reader(std::shared_ptr<Shared> shared, UdpListener *owner) : m_shared(std::move(shared)), m_owner(owner) {}

    // Runs on the reader's thread. On failure the error text is read from the socket before it is
    // deleted, and m_socket is set to null so read and unbind see no socket.
    bool bind(const QHostAddress &address, quint16 port, int receiveBuffer, quint16 *bound, int *granted, QString *error)
    {
        m_socket = new QUdpSocket(this);
        if (!m_socket->bind(address, port)) {
            *error = listenErrorText(*m_socket, port);
            delete m_socket;
            m_socket = nullptr;
            return false;
        }
        // The size is asked after binding and read back, because the system may grant a different
        // size.
        m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBuffer);
        *granted = m_socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
        *bound = m_socket->localPort();
        // The receiver is this Reader, so read runs on the reader's thread.
        connect(m_socket, &QUdpSocket::readyRead, this, [this] { read(); });
        return true;
    }
    void unbind()
    {
        delete m_socket;
        m_socket = nullptr;
    }

private:
    // All waiting datagrams are copied out before the lock is taken, and the lock is taken once
    // per batch, so take on the owner's thread waits only for the appends.
    void read()
    {
        QList<QByteArray> got;
        // One read per datagram into a buffer that holds the largest one.
        while (m_socket && m_socket->hasPendingDatagrams()) {
            const qint64 n = m_socket->readDatagram(m_buffer.data(), m_buffer.size());
            if (n < 0)
                break;
            got.append(QByteArray(m_buffer.constData(), n));
        }
        if (got.isEmpty())
            return;
        // Measured before appending: a queue that already held datagrams has had its signal
        // posted, and the owner's take collects them all at once, so three bursts before a take
        // post one signal.
        bool wasEmpty = false;
        {
            QMutexLocker lock(&m_shared->mutex);
            wasEmpty = m_shared->queue.isEmpty();
            for (QByteArray &d : got) {
                // A datagram that would pass the cap is dropped and counted, yet a smaller one
                // after it may still fit: with 64 MiB less 100 bytes queued, a 200-byte datagram
                // is dropped and a following 50-byte one is kept.
                if (m_shared->bytes + d.size() > MaxQueuedBytes) {
                    ++m_shared->dropped;
                    continue;
                }
                m_shared->bytes += d.size();
                m_shared->queue.append(std::move(d));
            }
        }
        // Queued to the owner, so the signal is emitted on the owner's thread.
        if (wasEmpty)
            QMetaObject::invokeMethod(m_owner, &UdpListener::datagramsWaiting, Qt::QueuedConnection);
    }

    std::shared_ptr<Shared> m_shared;
    UdpListener *m_owner;
    QUdpSocket *m_socket = nullptr;
    QByteArray m_buffer = QByteArray(65536, Qt::Uninitialized);
};

UdpListener::UdpListener(QObject *parent) : QObject(parent), m_shared(std::make_shared<Shared>()) {}

UdpListener::~UdpListener() { close(); }

// The thread is started before the blocking call, since a blocking queued call to an object whose
// thread does not run its events never returns; the lambda captures locals by reference because
// open waits for it.
bool UdpListener::open(const QHostAddress &address, quint16 port, int receiveBuffer)
{
    close();
    m_error.clear();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("UdpListener"));
    m_reader = new Reader(m_shared, this);
    m_reader->moveToThread(m_thread);
    m_thread->start();
    bool ok = false;
    quint16 bound = 0;
    int granted = 0;
    QString why;
    QMetaObject::invokeMethod(
        m_reader, [&] { ok = m_reader->bind(address, port, receiveBuffer, &bound, &granted, &why); },
        Qt::BlockingQueuedConnection);
    // After close the port is 0, so isOpen is false; the error is kept for error().
    if (!ok) {
        close();
        m_error = why;
        return false;
    }
    m_port = bound;
    m_receiveBuffer = granted;
    return true;
}

void UdpListener::close()
{
    if (m_thread) {
        // The socket lives on the reader's thread and is deleted there, before that thread is
        // stopped.
        QMetaObject::invokeMethod(m_reader, [this] { m_reader->unbind(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_reader; // its thread has ended: nothing of it runs any more
        delete m_thread;
        m_reader = nullptr;
        m_thread = nullptr;
    }
    m_port = 0;
    m_receiveBuffer = 0;
    // Queued datagrams of the old socket are dropped; the dropped count is kept.
    QMutexLocker lock(&m_shared->mutex);
    m_shared->queue.clear();
    m_shared->bytes = 0;
}

// Hands over the whole queue and leaves an empty one; the byte count restarts so the cap covers
// only what has not been taken.
QList<QByteArray> UdpListener::take()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->bytes = 0;
    return std::exchange(m_shared->queue, {});
}

qint64 UdpListener::dropped() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->dropped;
}

} // namespace zvk::services
