#pragma once
// The UDP listener of the external-program interface runs on a thread of its own: it only
// takes datagrams off the socket as they come, into an in-memory queue, and tells the
// owner's thread, which takes the queue and does all the work there. So a burst of datagrams
// never waits in the system's receive buffer for the add road (which would drop what does
// not fit), whatever size the system allows that buffer.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QThread;

namespace zvk::services {

class UdpListener : public QObject
{
    Q_OBJECT
public:
    // Datagrams held at most before further ones are dropped (and counted).
    static constexpr qsizetype MaxQueuedBytes = 64 * 1024 * 1024;

    explicit UdpListener(QObject *parent = nullptr);
    ~UdpListener() override;

    // Binds on the listener's thread; false with error() when the port cannot be opened.
    // `receiveBuffer` is asked of the system (it may grant less).
    bool open(const QHostAddress &address, quint16 port, int receiveBuffer);
    void close();
    bool isOpen() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    int receiveBuffer() const { return m_receiveBuffer; }
    QString error() const { return m_error; }

    // The datagrams received since the last call, in order (on the owner's thread).
    QList<QByteArray> take();
    // Datagrams dropped because the queue was full.
    qint64 dropped() const;

signals:
    // Datagrams are waiting to be taken (sent once per non-empty queue).
    void datagramsWaiting();

private:
    struct Shared;
    class Reader;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    Reader *m_reader = nullptr;
    quint16 m_port = 0;
    int m_receiveBuffer = 0;
    QString m_error;
};

} // namespace zvk::services
