#pragma once
// The external-program interface: other programs (digital-mode programs, other loggers)
// send ADIF records of contacts they logged, over TCP (52001) and UDP (2333); and the
// forwarding that sends every added contact as one UDP datagram to port 2334.
//
// The TCP sockets live on the thread that owns the ExternalApi (the user-interface thread);
// the UDP listener takes datagrams off its socket on a thread of its own and hands them to
// that thread, so every record reaches the add road there. A TCP connection is a stream: its bytes are
// buffered and split on <EOR> (any case); a record that grows past maxRecordBytes closes
// that connection. A UDP datagram is one record, with or without <EOR>.
#include "core/follow_on_services.h"
#include "services/record_splitter.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace zvk::services {

class UdpListener;

// A contact another program logged is read into a Contact (core/contact.h) in the log's
// forms: date "yyyy/mm/dd", time "hh:mm", frequency in kHz; call, band, frequency, mode,
// date, time, reports, locator and comment, the fields not in the record empty.
//
// Reads one received record (tags in any case). Values are upper-cased as the log keeps
// them; FREQ is MHz and becomes kHz (thousands commas dropped); SUBMODE wins over MODE.
// nullopt with `error` set when the record has no call, a broken field or a bad date/time.
std::optional<Contact> readExternalRecord(const QByteArray &bytes, QString *error = nullptr);

// The record a UDP datagram carries, or nullopt for a datagram that carries none and is
// ignored without a word. Digital-mode programs (WSJT-X, JTDX) send their binary messages
// (magic 0xadbccbda: heartbeats, status, decodes, "QSO logged"...) to the port they are
// pointed at: only "Logged ADIF" (type 12) holds a record, its ADIF text. Any other
// datagram is a record when it holds a CALL field.
std::optional<QByteArray> datagramRecord(const QByteArray &datagram);

class ExternalApi : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultTcpPort = 52001;
    static constexpr quint16 DefaultUdpPort = 2333;
    static constexpr qsizetype MaxRecordBytes = 64 * 1024;
    // Programs that log into this one keep a connection or two open; at most this many are
    // read at once, so a flood of connections cannot exhaust the program. Further senders
    // wait, connected, in the listen queue (up to ListenBacklog of them) until one ends.
    static constexpr int MaxConnections = 32;
    static constexpr int ListenBacklog = 1024;
    // A record must arrive whole within this time from its first byte, however its bytes
    // trickle in; else its connection is closed (what it sent of the record is refused).
    // While every place is taken, a new sender takes the place of the connection whose
    // record has been arriving longest, so half records never keep an honest sender waiting.
    static constexpr int DefaultStalledRecordMs = 10000;
    // The UDP listener's receive buffer: a burst of datagrams waits in it while the add
    // road works through the ones before (the system may grant less).
    static constexpr int UdpReceiveBufferBytes = 8 * 1024 * 1024;

    explicit ExternalApi(QObject *parent = nullptr);
    ~ExternalApi() override;

    // Opens both listeners (port 0 picks a free one); false with error() when a port
    // cannot be opened, and then neither stays open.
    bool open(const QHostAddress &address, quint16 tcpPort, quint16 udpPort);
    void close();
    bool isOpen() const;
    quint16 tcpPort() const;
    quint16 udpPort() const;
    // The receive buffer the system granted the UDP listener (0 when closed).
    int udpReceiveBuffer() const;
    QString error() const { return m_error; }
    void setStalledRecordTimeout(int ms) { m_stalledRecordMs = ms; }
    int connectionCount() const { return int(m_connections.size()); }
    // Status panel 4's text: "API Desactivado", or "API Escuchando" and where.
    QString statusText() const;

signals:
    // A contact read from a record; `overTcp` for one that came over TCP (the main window
    // shows the distance to its locator), false for a datagram.
    void contactReceived(const zvk::Contact &contact, bool overTcp);
    void recordRefused(const QString &reason);

private:
    struct Connection
    {
        RecordSplitter splitter{MaxRecordBytes};
        QTimer *deadline = nullptr; // the record in progress must be whole by then (owned by the socket)
        quint64 recordStarted = 0; // when its first byte came, in the order of all starts; 0 between records
    };
    void acceptConnections();
    bool makeRoom();
    void adopt(QTcpSocket *socket);
    void finishConnection(QTcpSocket *socket);
    void slotFreed();
    void readConnection(QTcpSocket *socket);
    void dropConnection(QTcpSocket *socket);
    void readDatagrams();
    void handle(const QByteArray &record, bool overTcp);

    QTcpServer *m_tcp = nullptr;
    UdpListener *m_udp = nullptr;

    QHash<QTcpSocket *, Connection> m_connections;
    quint64 m_recordStarts = 0;
    QString m_error;
    int m_stalledRecordMs = DefaultStalledRecordMs;
};

// The forwarding of added contacts: one datagram per contact, FREQ in MHz, 7-bit text.
class UdpForwarder : public QObject, public UdpForwardingFollowOn
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 2334;

    explicit UdpForwarder(QObject *parent = nullptr);
    // No host is configured anywhere, so the datagram goes to this machine by default.
    void setDestination(const QHostAddress &host, quint16 port);
    void setActive(bool active) { m_active = active; }
    // Status panel 3's text.
    QString statusText() const;

    bool forwarding() const override { return m_active; }
    void forward(const TimedContact &contact) override;

    // The datagram's bytes for a contact.
    static QByteArray datagram(const TimedContact &contact);

private:
    QUdpSocket *m_socket = nullptr;
    QHostAddress m_host = QHostAddress::LocalHost;
    quint16 m_port = DefaultPort;
    bool m_active = false;
};

} // namespace zvk::services

