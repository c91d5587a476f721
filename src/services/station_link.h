#pragma once
// The station link: several stations of one activity share a log over the local network.
// One station is the master (it listens on TCP 52008), the others are slaves (each keeps
// one connection to the master). While "Sincronizar" is ticked every contact added through
// the add road goes to the other side as one "<COMMAND:3>Log" record: a slave sends it to
// its master, a master to every connected slave; a received record is added to the log
// (LinkContactAdder) and never passed on. When a slave connects, the master sends it the
// open log's configuration text, and its grid text when the slave asks with "ZVDesktop";
// the slave keeps both in tmp/socket.zde and tmp/socket.zvd. "Importa Master" asks the
// master for its log's name ("<NOMBRE:6>nombre", answered "<NOMBRE:n>NAME ") and then
// fetches that log book over FTP (station_link_ftp.h).
//
// The messages and how a connection's bytes are cut into them are in station_link_wire.h.
// Sockets live on the thread that owns the StationLink (the user-interface thread), so every
// receipt is handled there.
//
// Places and memory at a master. A connection becomes a slave when it says what it is: its
// grid request ("ZVDesktop"), a Log record or the name request. Until then it waits in a
// pool of its own (kMaxLinkPending places) and must say it within LinkLimits::identifyMs;
// when the pool is full a newcomer takes the place of the oldest connection that has had
// LinkLimits::graceMs, so idle connections never keep a real slave out. Only slaves count
// towards kMaxLinkSlaves, and only slaves are announced (joined, left, failed).
// What goes out to a peer waits in a queue of its own and is handed to the socket a piece
// at a time as the peer takes it; the log-book texts are read once per change of their
// file and shared by every queue. A peer holds at most one copy of each text (a repeated
// request while the text is still on its way is ignored) and at most
// LinkLimits::peerRecordBytes of records; the texts on their way to all peers together
// take at most LinkLimits::totalTextBytes (a request beyond that waits for room). A peer
// whose queue is over its bound is dropped, and so is one that, with something waiting for
// it, has taken nothing for LinkLimits::stallMs: the time runs from when it last took
// bytes (peer_intake.h: acknowledged by its system, and for a peer on this machine read by
// its program), and sending it more never restarts it. When every slave's place is taken,
// a newcomer takes the place of a slave that has read nothing of what it was sent in
// LinkLimits::graceMs.
#include "services/station_link_wire.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace zvk::services {

inline constexpr quint16 kStationLinkPort = 52008;

// A master keeps at most this many slaves; a further one is closed at once.
inline constexpr int kMaxLinkSlaves = 32;
// ... and at most this many connections that have not yet said what they are.
inline constexpr int kMaxLinkPending = 32;

struct LinkLimits
{
    int identifyMs = 15000;     // a connection that has not said what it is by then is closed
    int graceMs = 1000;         // ... and keeps its place in the pool at least this long;
                                // a slave has this long to start reading what it is sent
    int stallMs = 30000;        // a peer that takes nothing of what waits for it for this long is dropped
    qint64 peerRecordBytes = 1024 * 1024;          // records waiting for one peer
    qint64 totalTextBytes = 4 * kMaxLinkLogTextBytes; // log-book texts waiting, all peers
};

// Settings of the link (config.ini): the port, and "TRUE" to keep the master to this
// machine (127.0.0.1) instead of every interface.
inline constexpr const char *kLinkPortKey = "EnlacePuerto";
inline constexpr const char *kLinkLocalOnlyKey = "EnlaceSoloLocal";

class StationLink : public QObject, public StationLinkFollowOn
{
    Q_OBJECT
public:
    explicit StationLink(QObject *parent = nullptr);
    ~StationLink() override;

    // ---- Master (ServerSocket1) ---------------------------------------------------------
    // Listens on `address` (port 0 picks a free one); false with error() when it cannot.
    bool listen(const QHostAddress &address, quint16 port = kStationLinkPort);
    void stopListening();
    bool isListening() const;
    quint16 serverPort() const;
    // Slaves (connections that said what they are), and connections still to say it.
    int slaveCount() const;
    int pendingCount() const;
    void setLimits(const LinkLimits &limits) { m_limits = limits; }
    LinkLimits limits() const { return m_limits; }
    // Bytes waiting to go out, all peers together (each shared text counted once).
    qint64 queuedBytes() const;
    // What the link is doing, for the operator: role, address bound, port.
    QString statusText() const;
    QString error() const { return m_error; }
    // Where the master's open log is (its .zde; empty when no log is open).
    void setOpenLogConfig(std::function<QString()> zdePath) { m_openZde = std::move(zdePath); }

    // ---- Slave (ClientSocket1) ----------------------------------------------------------
    void connectToMaster(const QString &host, quint16 port = kStationLinkPort);
    void disconnectFromMaster();
    bool isConnectedToMaster() const;
    // A slave connection is open or opening.
    bool hasMasterConnection() const { return m_client != nullptr; }
    // The master's address once connected (the FTP client's host).
    QString masterAddress() const;
    // "Importa Master": asks the master for its log's name; false when not connected.
    bool requestLogBookName();
    // Where a slave keeps the master's texts (tmp/; created when missing).
    void setTmpDir(const QString &dir) { m_tmpDir = dir; }
    bool configurationReceived() const { return m_configurationReceived; }

    // ---- The add road's step 1 -----------------------------------------------------------
    void setSynchronising(bool on) { m_synchronising = on; }
    bool synchronising() const override { return m_synchronising; }
    void sendContact(const TimedContact &contact) override;

signals:
    // Slave side.
    void connectedToMaster();
    void disconnectedFromMaster();
    void masterUnreachable(const QString &error);
    void configurationStored(const QString &path);
    void gridStored(const QString &path);
    void logBookNamed(const QString &name);
    // Master side.
    void slaveJoined(const QString &address);
    void slaveLeft();
    void slaveFailed(const QString &error);
    // Either side.
    void contactReceived(const zvk::TimedContact &contact);
    void messageRefused(const QString &why);

private:
    // One message waiting to go out; a text is shared with other queues.
    struct Outgoing
    {
        QByteArray bytes;
        bool text = false;
        char kind = 0; // 'e' configuration text, 'v' grid text, 0 a record
    };
    struct Connection
    {
        explicit Connection(LinkMessageReader r = LinkMessageReader()) : reader(std::move(r)) {}
        LinkMessageReader reader;
        bool fromSlave = false; // a connection the master accepted
        bool identified = false; // ... that said it is a slave
        QTimer *quiet = nullptr; // ends a plain text (owned by the socket)
        QTimer *stall = nullptr; // looks at what the peer takes while something waits (owned by the socket)
        qint64 handed = 0;       // bytes the socket handed to the system
        qint64 taken = 0;        // ... of which the peer had taken this many at the last look
        QElapsedTimer lastTaken; // when that grew, or when something began to wait for it
        QElapsedTimer firstHanded; // when the first bytes went to the system
        QTimer *identify = nullptr; // the pool's deadline (owned by the socket)
        QElapsedTimer since;     // accepted
        std::deque<Outgoing> out;
        qsizetype sentOfFirst = 0;
        qint64 recordBytes = 0;
        QByteArray wanted;       // texts asked for that wait for room ('e', 'v')
        bool readScheduled = false; // the rest of a long receipt is read in the next slice
        bool closing = false;       // the peer closed; what it sent is still being read
    };
    void addConnection(QTcpSocket *socket, LinkMessageReader reader, bool fromSlave);
    void flushQuiet(QTcpSocket *socket);
    void acceptSlaves();
    bool makeRoomInPool();
    bool identify(QTcpSocket *socket);
    void read(QTcpSocket *socket);
    void closedByPeer(QTcpSocket *socket);
    void handle(QTcpSocket *socket, bool fromSlave, const QByteArray &message);
    void handlePlainAtSlave(const QByteArray &message);
    void send(QTcpSocket *socket, const QByteArray &message);
    void sendOpenLogFile(QTcpSocket *socket, char kind);
    bool queueText(QTcpSocket *socket, char kind);
    void pump(QTcpSocket *socket);
    void watchIntake(QTcpSocket *socket);
    qint64 takenByPeer(QTcpSocket *socket, bool *waiting = nullptr);
    bool makeRoomForSlave(QTcpSocket *newcomer);
    void serveWaitingTexts();
    qint64 textBytesQueued(const QByteArray *adding = nullptr) const;
    void dropPeer(QTcpSocket *socket, const QString &why);
    void drop(QTcpSocket *socket);
    bool storeCopy(const QString &name, const QByteArray &bytes, QString *path);

    // The open log's texts as last read, and when their files were so.
    struct TextCopy
    {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        QByteArray bytes;
    };
    QByteArray textOf(char kind);
    TextCopy m_texts[2];
    LinkLimits m_limits;
    QTcpServer *m_server = nullptr;
    QHostAddress m_address;
    QHash<QTcpSocket *, Connection> m_connections; // slaves' connections and the client
    QList<QPointer<QTcpSocket>> m_slaves;
    QTcpSocket *m_client = nullptr;
    bool m_clientUp = false;
    bool m_configurationReceived = false;
    bool m_nameRequested = false;
    bool m_synchronising = false;
    QString m_tmpDir;
    QString m_error;
    std::function<QString()> m_openZde;
};

} // namespace zvk::services
