#pragma once
// The station link's FTP server: a master's slaves fetch whole log books (.zde and .zvd)
// from its logs folder with it.
//
// Read-only and jailed (services/ftp_jail.h): after logging in with the account of the
// settings (no anonymous log-in), a client may list, size and fetch the log books of the
// logs folder and nothing else; every command that would change a file is refused.
//
// Log-in places. The MaxConnections places are kept for connections that have logged in;
// a connection that has not yet logged in waits in a pool of its own (at most
// MaxPendingLogins, at most MaxPendingPerAddress from one address) and must log in within
// Timeouts::loginMs. When the pool is full a newcomer takes the place of the oldest
// connection still logging in that has had at least Timeouts::graceMs, so slow peers
// holding the pool cannot keep an honest client out. Every wrong password delays its reply
// (Timeouts::failDelayMs, doubled with each further failure from that address, at most
// maxFailDelayMs); after MaxFailuresBeforePause failures an address is refused for
// Timeouts::pauseMs. An "address" is an IPv4 address or an IPv6 /64 prefix.
//
// Passive transfers only, on one data port shared by every connection. The port is given
// to one connection per address at a time: from its 227 / 229 reply until its transfer
// starts, the others' passive replies wait. The first data connection from that address
// is held for it; a second one before the transfer starts means someone else raced for the
// port, so both are dropped and the transfer is refused (425) rather than sent to a
// connection that may not be the client's. Connections from other addresses are refused.
//
// Everything runs on the thread that owns the server (sockets and small file reads); no
// command runs program logic. Other limits keep a stalled or hostile peer from holding
// anything: a control line of at most MaxLineBytes (a longer one closes that connection),
// three wrong passwords close the connection, and idle / data time-outs.
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace zvk::services {

class FtpSession;

class FtpServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 52011;
    static constexpr quint16 DefaultDataPort = 52012;
    static constexpr int MaxConnections = 10;        // logged-in connections
    static constexpr int MaxPendingLogins = 20;      // connections still logging in
    static constexpr int MaxPendingPerAddress = 3;   // ... from one address
    static constexpr qsizetype MaxLineBytes = 4096;
    static constexpr int MaxPasswordTries = 3;       // per connection
    static constexpr int MaxFailuresBeforePause = 10; // per address
    static constexpr int MaxRememberedAddresses = 4096;

    struct Timeouts
    {
        int idleMs = 120000;        // a control connection with no command for this long is closed
        int loginMs = 5000;         // ... and one that has not logged in by then
        int dataMs = 30000;         // waiting for a data connection, or a transfer with no progress
        int graceMs = 1000;         // a connection logging in keeps its place at least this long
        int failDelayMs = 500;      // the reply to an address's first wrong password waits this long
        int maxFailDelayMs = 8000;  // ... doubled for each further one up to this
        int pauseMs = 300000;       // an address with too many failures is refused this long
        int forgetMs = 900000;      // failures older than this (since the last one) are forgotten
    };

    explicit FtpServer(QObject *parent = nullptr);
    ~FtpServer() override;

    // The one account (the station link's settings; both must be non-empty to log in).
    void setAccount(const QString &user, const QString &password);
    // The passive data port opened with the server; 0 lets the system choose one.
    void setDataPort(quint16 port) { m_wantedDataPort = port; }
    void setTimeouts(const Timeouts &t) { m_timeouts = t; }
    Timeouts timeouts() const { return m_timeouts; }

    // Serves `logsFolder` on `address` (QHostAddress::Any only when the operator switched the
    // link on; LocalHost when the setting keeps it to this machine), control on `port` (0:
    // a free one). False with error() when a port cannot be opened; nothing stays open then.
    bool open(const QString &logsFolder, const QHostAddress &address, quint16 port);
    // Closes the listeners and every connection.
    void close();
    bool isOpen() const;
    quint16 port() const;
    quint16 dataPort() const;
    QHostAddress address() const { return m_address; }
    QString logsFolder() const { return m_root; }
    int connectionCount() const { return int(m_sessions.size()); }
    int loggedInCount() const;
    int pendingCount() const;
    // Whether log-ins from `address` are refused for now (too many wrong passwords).
    bool isPaused(const QHostAddress &address) const;
    QString error() const { return m_error; }
    // What the status bar says: closed, or listening on every address / this machine only.
    QString statusText() const;

    // Used by the sessions.
    bool checkLogin(const QString &user, const QString &password) const;

signals:
    void statusChanged(const QString &text);

private:
    friend class FtpSession;
    void acceptControl();
    void acceptData();
    void sessionGone(FtpSession *s);
    // Gives the data port to each connection asking for it when no other connection from
    // its address holds it.
    void grantQueued();
    // Takes in the data connections the system has already accepted (before a transfer
    // command is handled, so a connection the client opened before sending it is seen).
    void collectDataConnections();
    // Counts a wrong password given on `from`; the delay before its reply, or -1 when its
    // address is paused from now on (its other connections logging in are closed).
    int loginFailed(FtpSession *from);
    void turnAway(QTcpSocket *s, const QByteArray &line);
    qint64 now() const;

    struct AddressRecord
    {
        int failures = 0;
        qint64 lastFailureMs = 0;
        qint64 pausedUntilMs = 0;
    };

    QTcpServer *m_control = nullptr;
    QTcpServer *m_data = nullptr;
    QHash<FtpSession *, bool> m_sessions;
    QString m_root;
    QString m_user;
    QString m_password;
    QHostAddress m_address;
    quint16 m_wantedDataPort = DefaultDataPort;
    quint64 m_waitCounter = 0;
    bool m_granting = false;
    Timeouts m_timeouts;
    QString m_error;
    QHash<QString, AddressRecord> m_addresses;
    QElapsedTimer m_clock;
};

} // namespace zvk::services
