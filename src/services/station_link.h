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
#include "services/station_link_wire.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace zvk::services {

inline constexpr quint16 kStationLinkPort = 52008;

// A master keeps at most this many slaves; a further connection is closed at once.
inline constexpr int kMaxLinkSlaves = 32;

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
    int slaveCount() const { return int(m_slaves.size()); }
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
    struct Connection
    {
        LinkMessageReader reader;
        bool fromSlave = false; // a connection the master accepted
        QTimer *quiet = nullptr; // ends a plain text (owned by the socket)
    };
    void addConnection(QTcpSocket *socket, LinkMessageReader reader, bool fromSlave);
    void flushQuiet(QTcpSocket *socket);
    void acceptSlaves();
    void read(QTcpSocket *socket);
    void handle(QTcpSocket *socket, bool fromSlave, const QByteArray &message);
    void handlePlainAtSlave(const QByteArray &message);
    void send(QTcpSocket *socket, const QByteArray &message);
    void sendOpenLogFile(QTcpSocket *socket, const char *suffix);
    void drop(QTcpSocket *socket);
    bool storeCopy(const QString &name, const QByteArray &bytes, QString *path);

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
