#pragma once
// The station link's FTP server: a master's slaves fetch whole log books (.zde and .zvd)
// from its logs folder with it.
//
// Read-only and jailed (services/ftp_jail.h): after logging in with the account of the
// settings (no anonymous log-in), a client may list, size and fetch the log books of the
// logs folder and nothing else; every command that would change a file is refused.
// Passive transfers only, on one data port shared by every connection; a data connection
// is taken only from the address of a control connection that is waiting for one, and
// only one connection per address waits at a time (the others' passive replies wait).
//
// Everything runs on the thread that owns the server (sockets and small file reads); no
// command runs program logic. Limits keep a stalled or hostile peer from holding anything:
// at most MaxConnections control connections (a further one gets 421), a control line of
// at most MaxLineBytes (a longer one closes that connection), three wrong passwords close
// the connection, and idle / data time-outs.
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
    static constexpr int MaxConnections = 10;
    static constexpr qsizetype MaxLineBytes = 4096;
    static constexpr int MaxPasswordTries = 3;

    struct Timeouts
    {
        int idleMs = 120000;  // a control connection with no command for this long is closed
        int loginMs = 30000;  // ... and one that has not logged in by then
        int dataMs = 30000;   // waiting for a data connection, or a transfer with no progress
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
    // Gives the data port to each connection asking for it that no other connection from
    // its address is waiting on.
    void grantQueued();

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
};

} // namespace zvk::services
