/*
 * A read-only FTP server that hands out log book files from one folder, with every path passed
 * through the jail functions. FtpServer listens on a control port and on one data port that all
 * connections share; each accepted control connection becomes an FtpSession that reads command
 * lines, answers them and runs at most one transfer at a time. A passive request is queued on the
 * server: grantQueued gives the data port to the earliest waiting session whose host has no other
 * holder, and acceptData hands an incoming data connection to the holder from the same host. The
 * server also counts failed log-ins per address key, answering them with growing delays and then a
 * pause, and caps logged-in, pending and per-address connections. A session reports its end
 * through sessionGone, which also lets the next queued session have the port.
 */
#include "services/ftp_server.h"

#include "core/grid_file.h"
#include "platform/net_error_texts.h"
#include "services/ftp_jail.h"
#include "services/station_ftp_settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace zvk::services {

namespace {

// Size of one file read; pump keeps at most four of these (256 KiB) queued on the data socket
// before it waits for bytesWritten.
constexpr qint64 kChunk = 64 * 1024;
// A peer that sends commands and never reads the replies is cut off at this backlog.
constexpr qint64 kMaxReplyBacklog = 1024 * 1024;

// IPv4-mapped IPv6 addresses compare equal to their IPv4 form, and the two loopback addresses
// compare equal, so a control and a data connection from one machine match even when they arrive
// in different address families.
constexpr QHostAddress::ConversionMode kSameHost =
    QHostAddress::ConversionMode(QHostAddress::ConvertV4MappedToIPv4 | QHostAddress::ConvertLocalHost);

// Used to pair a data connection with its control connection, and to tell whether another session
// from the same host already holds the data port.
bool sameHost(const QHostAddress &a, const QHostAddress &b) { return a.isEqual(b, kSameHost); }

// The unit the log-in limits count by: an IPv4 address (IPv4-mapped ones included, and
// this machine's IPv6 loopback as 127.0.0.1) or the /64 prefix of an IPv6 address, which
// one machine can fill with addresses of its own.
QString addressKey(const QHostAddress &a)
{
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ip4).toString();
    if (a.isLoopback())
        return QStringLiteral("127.0.0.1");
    Q_IPV6ADDR ip6 = a.toIPv6Address();
    // Zeroing bytes 8 to 15 keeps only the network half, so 2001:db8:1:2:aa:bb:cc:dd and
    // 2001:db8:1:2::5 both give the key "2001:db8:1:2::/64".
    for (int i = 8; i < 16; ++i)
        ip6[i] = 0;
    return QHostAddress(ip6).toString() + QStringLiteral("/64");
}

// The argument of LIST / NLST without the options some clients put first ("-la").
QString withoutListOptions(QString arg)
{
    // Each pass drops one leading option word: "-la -R sub" becomes "-R sub" and then "sub"; "-la"
    // alone becomes empty, which resolveInJail reads as the current folder.
    while (arg.startsWith(QLatin1Char('-'))) {
        const qsizetype blank = arg.indexOf(QLatin1Char(' '));
        arg = blank < 0 ? QString() : arg.mid(blank + 1).trimmed();
    }
    return arg;
}

// Compares without stopping at the first difference.
bool equalSecret(const QByteArray &a, const QByteArray &b)
{
    // diff starts at 1 when the lengths differ, so "ab" against "abc" never matches. The loop runs
    // over the longer length, padding the shorter side with zero bytes, and ORs every byte
    // difference into diff.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>((i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

} // namespace

// One control connection: its log-in, current folder and the one transfer it may run.
class FtpSession : public QObject
{
public:
    // The session takes the control socket as its child, so the socket is deleted with the
    // session.
    FtpSession(FtpServer *server, QTcpSocket *control);
    ~FtpSession() override;

    QHostAddress peer() const { return m_peer; }
    QString addressKey() const { return m_key; }
    qint64 bornMs() const { return m_bornMs; }
    // Both states are false once the session is closing, so a closing session counts neither
    // toward the logged-in limit nor toward the pending limits in acceptControl.
    bool isLoggedIn() const { return m_loggedIn && !m_closing; }
    bool isLoggingIn() const { return !m_loggedIn && !m_closing; }
    // The data port is this connection's: from its passive reply until its transfer starts.
    bool holdsDataPort() const
    {
        // Once the transfer is Running or Draining the port counts as free again, which is why
        // startTransfer calls grantQueued.
        return m_passive && (m_transfer == Transfer::None || m_transfer == Transfer::Waiting);
    }
    bool holdsDataConnection() const { return m_data; }
    bool queuedForPassive() const { return m_queued; }
    // The server's counter at this session's last PASV or EPSV. A lower value means it asked
    // earlier; this orders both grantQueued and acceptData.
    quint64 waitSerial() const { return m_waitSerial; }
    void takeData(QTcpSocket *socket);
    // The passive port is this connection's now: the 227 / 229 reply goes out.
    void grantPassive();
    // A second data connection came while this one held one not yet used: both go, and the
    // next transfer command is refused.
    void dataPortContested();
    void shutDown();
    void closeAfterReply(const QByteArray &line);

private:
    // None means no transfer command is pending. Waiting means the 150 reply has gone but no data
    // connection has been taken yet. Running means the file or listing is being written, and
    // Draining means all of it is written while the socket's buffer empties.
    enum class Transfer { None, Waiting, Running, Draining };

    void readControl();
    void handle(const FtpCommand &c);
    void reply(const QByteArray &line);
    void password(const QString &arg);
    // Called for every command and for every batch the data socket writes, so a long download does
    // not trip the idle limit.
    void touch() { m_idle.start(m_server->m_timeouts.idleMs); }

    void passive(bool extended);
    void list(const QString &arg, bool namesOnly);
    void retrieve(const QString &arg);
    bool prepareTransfer();
    void startTransfer();
    void pump();
    void transferDone();
    void abortTransfer(const QByteArray &why);
    void dropData();

    FtpServer *m_server;
    // QPointer becomes null when the socket is deleted; shutDown, reply and readControl test it.
    QPointer<QTcpSocket> m_control;
    QPointer<QTcpSocket> m_data;
    QHostAddress m_peer;
    QString m_key;
    qint64 m_bornMs = 0;
    // Bytes received but not yet handled. This is a partial line, or whole lines held back while
    // the session is queued for the port or waiting out a wrong-password delay.
    QByteArray m_buffer;
    QTimer m_idle;
    QTimer m_login;
    // One timer for four waits. It bounds a queued passive reply, a granted port nobody connects
    // to, a transfer command with no data connection yet, and a transfer that stops moving; its
    // timeout handler tells them apart by state.
    QTimer m_dataTimer;
    bool m_closing = false;

    QString m_user;
    bool m_userGiven = false;
    bool m_loggedIn = false;
    int m_badPasswords = 0;
    bool m_held = false; // the reply to a wrong password waits; so does the next command
    QString m_cwd = QString::fromLatin1(kFtpJailName);

    // True from the 227/229 reply until the transfer ends or the port is dropped.
    bool m_passive = false;
    // Asked for a passive port and not yet granted one; readControl reads no further command while
    // this is set.
    bool m_queued = false;
    bool m_extended = false;
    // Set when a second data connection came while this session held one; the next transfer
    // command is answered 425 and clears it.
    bool m_contested = false;
    quint64 m_waitSerial = 0;
    Transfer m_transfer = Transfer::None;
    // Listing text built by list before the data connection may exist. A retrieve uses m_file
    // instead, and startTransfer tells the two apart by whether m_file is open.
    QByteArray m_listing;
    QFile m_file;
};

FtpSession::FtpSession(FtpServer *server, QTcpSocket *control)
    : QObject(server), m_server(server), m_control(control), m_peer(control->peerAddress()),
      m_key(services::addressKey(m_peer)), m_bornMs(server->now())
{
    control->setParent(this);
    m_idle.setSingleShot(true);
    m_login.setSingleShot(true);
    m_dataTimer.setSingleShot(true);
    // While a transfer is Running or Draining the data timer watches for stalls, so an idle
    // control line then only restarts the idle timer.
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_transfer == Transfer::Running || m_transfer == Transfer::Draining) {
            touch(); // the data time-out watches a transfer
            return;
        }
        closeAfterReply("421 Idle too long; closing the connection.");
    });
    connect(&m_login, &QTimer::timeout, this, [this] {
        if (!m_loggedIn)
            closeAfterReply("421 No log-in in time; closing the connection.");
    });
    // A queued passive request that was never granted gets 425. Reading resumes through a posted
    // call, because commands may have piled up in m_buffer while m_queued held them back.
    connect(&m_dataTimer, &QTimer::timeout, this, [this] {
        if (m_queued) {
            m_queued = false;
            reply("425 The data port stayed busy; try again.");
            QMetaObject::invokeMethod(this, [this] { readControl(); }, Qt::QueuedConnection);
            return;
        }
        // A granted port that nobody connected to, or a data connection that got no transfer
        // command, is simply released.
        if (m_transfer == Transfer::None) {
            dropData(); // nobody came for the passive port, or nothing was asked over it
            return;
        }
        abortTransfer(m_transfer == Transfer::Waiting ? QByteArray("425 No data connection in time.")
                                                      : QByteArray("426 Transfer stalled; aborted."));
    });
    connect(control, &QTcpSocket::readyRead, this, [this] { readControl(); });
    connect(control, &QTcpSocket::disconnected, this, [this] { shutDown(); });
    touch();
    m_login.start(m_server->m_timeouts.loginMs);
    // The greeting goes out after both timers are running, so even a silent client is bound by the
    // log-in deadline.
    reply("220 Indy FTP Server ready.");
}

FtpSession::~FtpSession()
{
    // The control socket is a child and goes with the session; the data socket is aborted here if
    // it is still held.
    if (m_data)
        m_data->abort();
}

void FtpSession::shutDown()
{
    // A second call does nothing once the control socket is gone. closeAfterReply sets m_closing
    // but keeps the socket, so its five-second shutDown still runs.
    if (m_closing && !m_control)
        return;
    m_closing = true;
    m_idle.stop();
    m_login.stop();
    m_dataTimer.stop();
    dropData();
    m_file.close();
    if (m_control) {
        // abort emits disconnected on a connected socket; cutting the signals first keeps that
        // from calling shutDown again.
        m_control->disconnect(this);
        m_control->abort();
    }
    m_control = nullptr;
    // The server forgets this session and regrants the data port. deleteLater is used because this
    // may run inside one of this session's own signal handlers.
    m_server->sessionGone(this);
    deleteLater();
}

void FtpSession::reply(const QByteArray &line)
{
    if (!m_control || m_closing)
        return;
    m_control->write(line + "\r\n");
    // Writes are buffered, so a peer that never reads makes bytesToWrite grow; past 1 MiB the
    // session is torn down at once.
    if (m_control->bytesToWrite() > kMaxReplyBacklog)
        shutDown();
}

void FtpSession::closeAfterReply(const QByteArray &line)
{
    if (m_closing || !m_control)
        return;
    reply(line);
    // reply may itself have shut the session down over the backlog, which leaves m_control null.
    if (!m_control)
        return;
    // m_closing is set only after reply, because reply drops every line once it is set.
    m_closing = true;
    m_idle.stop();
    m_login.stop();
    dropData();
    // disconnectFromHost closes only after the buffered reply is written, unlike abort in
    // shutDown.
    m_control->disconnectFromHost();
    // A peer that does not take the last reply is not waited for.
    QTimer::singleShot(5000, this, [this] { shutDown(); });
}

void FtpSession::readControl()
{
    if (m_closing || !m_control)
        return;
    m_buffer += m_control->readAll();
    for (;;) {
        // Lines after this point stay in m_buffer. grantPassive, the timeout handler and the end
        // of a wrong-password delay call readControl again to take them up.
        if (m_queued || m_held)
            break; // the next command waits for the passive reply or the log-in reply
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0)
            break;
        // A line longer than MaxLineBytes ends the session even though its newline has arrived.
        if (end > FtpServer::MaxLineBytes) {
            closeAfterReply("500 Command line too long.");
            return;
        }
        QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        touch();
        handle(parseFtpCommand(line));
        // A command such as QUIT, or a reply backlog, may have closed the session; the loop must
        // not touch the buffer after that.
        if (m_closing)
            return;
    }
    // This covers the same limit for a line whose newline has not come yet, so a sender that never
    // ends its line cannot grow the buffer without bound.
    if (m_buffer.size() > FtpServer::MaxLineBytes)
        closeAfterReply("500 Command line too long.");
}

void FtpSession::handle(const FtpCommand &c)
{
    // QUIT, NOOP, USER, PASS, FEAT and OPTS are answered before log-in; every other verb needs it.
    const QByteArray &v = c.verb;
    const QString arg = QString::fromUtf8(c.argument);
    if (v.isEmpty()) {
        reply("500 Syntax error, command unrecognized.");
        return;
    }
    if (v == "QUIT") {
        closeAfterReply("221 Goodbye.");
        return;
    }
    if (v == "NOOP") {
        reply("200 NOOP ok.");
        return;
    }
    if (v == "USER") {
        m_user = arg;
        m_userGiven = true;
        // A second USER after logging in drops the log-in, so the session counts as pending again
        // under the log-in limits.
        if (m_loggedIn) {
            // Logging in again: a place among those logging in, with its deadline.
            m_loggedIn = false;
            m_login.start(m_server->m_timeouts.loginMs);
        }
        reply("331 Password required.");
        return;
    }
    if (v == "PASS") {
        password(arg);
        return;
    }
    if (v == "FEAT") {
        reply("211-Features:");
        reply(" EPSV");
        reply(" PASV");
        reply(" SIZE");
        reply(" MDTM");
        reply(" UTF8");
        reply("211 End");
        return;
    }
    if (v == "OPTS") {
        if (arg.trimmed().compare(QLatin1String("UTF8 ON"), Qt::CaseInsensitive) == 0)
            reply("200 UTF8 is always on.");
        else
            reply("501 Option not understood.");
        return;
    }
    if (!m_loggedIn) {
        reply("530 Please log in with USER and PASS.");
        return;
    }
    if (v == "SYST") {
        reply("215 UNIX Type: L8");
    } else if (v == "TYPE") {
        const QString t = arg.trimmed().toUpper();
        if (t == QLatin1String("I") || t == QLatin1String("L 8"))
            reply("200 Type set to I.");
        else if (t == QLatin1String("A") || t == QLatin1String("A N"))
            reply("200 Type set to A.");
        else
            reply("504 Type not supported.");
    } else if (v == "MODE" || v == "STRU") {
        const QString t = arg.trimmed().toUpper();
        if ((v == "MODE" && t == QLatin1String("S")) || (v == "STRU" && t == QLatin1String("F")))
            reply("200 OK.");
        else
            reply("504 Only stream mode and file structure.");
    } else if (v == "PWD" || v == "XPWD") {
        reply("257 " + quotedPath(m_cwd) + " is the current directory.");
    } else if (v == "CWD" || v == "XCWD" || v == "CDUP" || v == "XCUP") {
        // CDUP and XCUP are CWD to "..". In /logs that step would leave the jail, so it is
        // answered 550.
        const QString to = (v == "CDUP" || v == "XCUP") ? QStringLiteral("..") : arg;
        const auto p = resolveInJail(m_server->m_root, m_cwd, to);
        // The folder must pass both the text check of the jail and the file-system check; m_cwd
        // changes only when both succeed.
        if (p && servableFolder(m_server->m_root, p->localPath)) {
            m_cwd = p->virtualPath;
            reply("250 Directory changed to " + m_cwd.toUtf8() + ".");
        } else {
            reply("550 No such folder.");
        }
    } else if (v == "SIZE" || v == "MDTM") {
        const auto p = resolveInJail(m_server->m_root, m_cwd, arg);
        // SIZE and MDTM answer only for files a client may fetch, so hidden or foreign files look
        // absent.
        const auto real = p ? servableFile(m_server->m_root, p->localPath) : std::nullopt;
        if (!real) {
            reply("550 No such file.");
            return;
        }
        const QFileInfo fi(*real);
        if (v == "SIZE")
            reply("213 " + QByteArray::number(fi.size()));
        else
            reply("213 " + fi.lastModified().toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1());
    } else if (v == "PASV" || v == "EPSV") {
        // EPSV ALL is only acknowledged; the session keeps accepting PASV afterwards.
        if (v == "EPSV" && arg.trimmed().compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0)
            reply("200 EPSV ALL ok.");
        else
            passive(v == "EPSV");
    } else if (v == "LIST" || v == "NLST") {
        list(withoutListOptions(arg.trimmed()), v == "NLST");
    } else if (v == "RETR") {
        retrieve(arg);
    } else if (v == "ABOR") {
        // A running transfer gets its 426 first and then the 226 for the ABOR itself.
        if (m_transfer != Transfer::None) {
            abortTransfer("426 Transfer aborted.");
            reply("226 Abort done.");
        } else {
            dropData();
            reply("225 No transfer to abort.");
        }
    } else if (v == "STOR" || v == "STOU" || v == "APPE" || v == "DELE" || v == "RNFR" || v == "RNTO"
               || v == "MKD" || v == "XMKD" || v == "RMD" || v == "XRMD") {
        // A refused upload leaves no passive port waiting for it.
        if (m_transfer == Transfer::None)
            dropData();
        reply("550 Permission denied: this server is read-only.");
    } else {
        // SITE, PORT / EPRT (active transfers would connect out), REST and the rest.
        reply("502 Command not implemented.");
    }
}

void FtpSession::password(const QString &arg)
{
    // PASS needs a USER sent since the last PASS; m_userGiven is cleared next, so each try needs
    // its own USER.
    if (!m_userGiven) {
        reply("503 Log in with USER first.");
        return;
    }
    m_userGiven = false;
    if (m_server->checkLogin(m_user, arg)) {
        // The cap is checked here as well as at accept time, because several connections may pass
        // acceptControl while none of them has logged in yet.
        if (m_server->loggedInCount() >= FtpServer::MaxConnections) {
            closeAfterReply("421 Too many connections. Try again later.");
            return;
        }
        m_loggedIn = true;
        m_login.stop();
        m_cwd = QString::fromLatin1(kFtpJailName);
        reply("230 User logged in.");
        return;
    }
    ++m_badPasswords;
    // loginFailed returns -1 when the address has just been paused, and otherwise the delay in
    // milliseconds before the reply.
    const int delay = m_server->loginFailed(this);
    if (delay < 0) {
        closeAfterReply("530 Login incorrect; too many failed log-ins from your address, try again later.");
        return;
    }
    // The reply, and every command after it, waits: guessing gets slower with each failure.
    m_held = true;
    // On the MaxPasswordTries-th wrong password of this connection, the delayed reply closes it.
    const bool last = m_badPasswords >= FtpServer::MaxPasswordTries;
    QTimer::singleShot(delay, this, [this, last] {
        m_held = false;
        if (last) {
            closeAfterReply("530 Login incorrect; closing the connection.");
            return;
        }
        reply("530 Login incorrect.");
        // Commands that arrived during the delay are handled now, in order.
        readControl();
    });
}

void FtpSession::passive(bool extended)
{
    // A new passive port is refused while a transfer is under way.
    if (m_transfer != Transfer::None) {
        reply("450 A transfer is in progress.");
        return;
    }
    // Any port held or queued earlier is released first, and that release may already let another
    // session be granted.
    dropData();
    bool v4 = false;
    // Only the ok flag is used: it tells whether the control connection's local address has an
    // IPv4 form that PASV can quote.
    m_control->localAddress().toIPv4Address(&v4);
    if (!extended && !v4) {
        reply("425 PASV needs IPv4; use EPSV.");
        return;
    }
    // Every connection shares the one data port: while another connection from the same
    // address holds it, this one's reply waits, so that the next data connection from that
    // address is never taken for the wrong transfer.
    m_contested = false;
    m_extended = extended;
    m_queued = true;
    // The shared counter gives each request a later serial than every request before it.
    m_waitSerial = ++m_server->m_waitCounter;
    // This bounds the time spent queued; grantPassive restarts the timer for the client's connect.
    m_dataTimer.start(m_server->m_timeouts.dataMs);
    // This may call grantPassive on this session at once, before passive returns.
    m_server->grantQueued();
}

void FtpSession::grantPassive()
{
    m_queued = false;
    if (!m_control || m_closing)
        return;
    m_passive = true;
    // From here the timer bounds how long the client may take to connect to the port.
    m_dataTimer.start(m_server->m_timeouts.dataMs);
    const quint16 port = m_server->dataPort();
    if (m_extended) {
        // For example, port 50000 gives "(|||50000|)".
        reply("229 Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|).");
    } else {
        // The four address bytes run from high to low, and the port is split into its high and low
        // bytes: port 50000 gives 195,80, since 195*256+80 = 50000.
        const quint32 ip = m_control->localAddress().toIPv4Address();
        reply(QStringLiteral("227 Entering Passive Mode (%1,%2,%3,%4,%5,%6).")
                  .arg((ip >> 24) & 0xff)
                  .arg((ip >> 16) & 0xff)
                  .arg((ip >> 8) & 0xff)
                  .arg(ip & 0xff)
                  .arg(port >> 8)
                  .arg(port & 0xff)
                  .toLatin1());
    }
    // Commands held while queued are processed after this reply has gone out.
    if (!m_buffer.isEmpty())
        QMetaObject::invokeMethod(this, [this] { readControl(); }, Qt::QueuedConnection);
}

void FtpSession::dataPortContested()
{
    // With the port and the earlier socket dropped, holdsDataPort becomes false, so acceptData
    // also aborts the newcomer.
    dropData();
    m_contested = true;
}

void FtpSession::takeData(QTcpSocket *socket)
{
    m_data = socket;
    socket->setParent(this);
    // Each written batch restarts the stall timer and the idle timer, and refills the socket from
    // the file.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_transfer == Transfer::Running || m_transfer == Transfer::Draining) {
            m_dataTimer.start(m_server->m_timeouts.dataMs);
            touch();
            pump();
        }
    });
    // Bytes from the client on the data connection are read and thrown away.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // Only the socket this session still holds matters; one already replaced or dropped is
        // ignored.
        if (m_data != socket)
            return;
        // Closing before everything was written aborts the transfer. Closing after the last byte
        // left completes it, and closing with no transfer only releases the port.
        if (m_transfer == Transfer::Running || m_transfer == Transfer::Waiting)
            abortTransfer("426 Data connection closed; transfer aborted.");
        else if (m_transfer == Transfer::Draining && socket->bytesToWrite() == 0)
            transferDone();
        else if (m_transfer == Transfer::Draining)
            abortTransfer("426 Data connection closed; transfer aborted.");
        else
            dropData();
    });
    // If the transfer command came first, the transfer starts now; otherwise the timer waits for
    // the command.
    if (m_transfer == Transfer::Waiting)
        startTransfer();
    else
        m_dataTimer.start(m_server->m_timeouts.dataMs);
}

bool FtpSession::prepareTransfer()
{
    if (m_transfer != Transfer::None) {
        reply("450 A transfer is in progress.");
        return false;
    }
    // A data connection opened before this command was sent counts as come before it: one
    // that raced the client's own is seen now, not after the transfer went to it.
    m_server->collectDataConnections();
    if (m_closing || !m_control)
        return false;
    if (m_contested) {
        m_contested = false;
        reply("425 Another connection came to the data port; ask for a new passive port.");
        return false;
    }
    // Either a granted port or an already connected data socket is needed.
    if (!m_passive && !m_data) {
        reply("425 Use PASV or EPSV first.");
        return false;
    }
    return true;
}

void FtpSession::list(const QString &arg, bool namesOnly)
{
    if (!prepareTransfer())
        return;
    const QString &root = m_server->m_root;
    const auto p = resolveInJail(root, m_cwd, arg);
    QByteArray text;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // NLST sends bare names and LIST sends "ls -l" lines, each ended by CR LF.
    auto add = [&](const QString &name, bool folder, const QFileInfo &info) {
        text += namesOnly ? name.toUtf8() : listingLine(name, folder, info.size(), info.lastModified(), now);
        text += "\r\n";
    };
    if (!p) {
        dropData();
        reply("550 No such file or folder.");
        return;
    }
    // Entries come sorted by name. Hidden names are skipped, and each entry is checked again, so
    // links leading outside the root and unservable names are left out.
    if (const auto folder = servableFolder(root, p->localPath)) {
        const QFileInfoList entries =
            QDir(p->localPath).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &e : entries) {
            if (e.fileName().startsWith(QLatin1Char('.')))
                continue;
            if (e.isDir()) {
                if (servableFolder(root, e.filePath()))
                    add(e.fileName(), true, e);
            } else if (const auto real = servableFile(root, e.filePath())) {
                // Size and time come from the link's target, which is the file a RETR would send.
                add(e.fileName(), false, QFileInfo(*real));
            }
        }
    } else if (const auto real = servableFile(root, p->localPath)) {
        // A path naming one servable file lists just that file.
        add(QFileInfo(p->localPath).fileName(), false, QFileInfo(*real));
    } else {
        dropData();
        reply("550 No such file or folder.");
        return;
    }
    m_listing = text;
    // The 150 goes out whether or not the data connection has arrived; the listing is held in
    // m_listing until it does.
    m_transfer = Transfer::Waiting;
    reply("150 Opening data connection for the listing.");
    if (m_data)
        startTransfer();
    else
        m_dataTimer.start(m_server->m_timeouts.dataMs);
}

void FtpSession::retrieve(const QString &arg)
{
    if (!prepareTransfer())
        return;
    const auto p = resolveInJail(m_server->m_root, m_cwd, arg);
    const auto real = p ? servableFile(m_server->m_root, p->localPath) : std::nullopt;
    // A log whose save is still being written is sent as that save leaves it.
    if (real)
        gridfile::settleSaves(*real);
    m_file.setFileName(real ? *real : QString());
    // A name that fails the checks and a file that fails to open get the same 550.
    if (!real || !m_file.open(QIODevice::ReadOnly)) {
        dropData();
        reply("550 No such file.");
        return;
    }
    m_listing.clear();
    m_transfer = Transfer::Waiting;
    reply("150 Opening BINARY data connection for " + QFileInfo(*real).fileName().toUtf8() + " ("
          + QByteArray::number(m_file.size()) + " bytes).");
    if (m_data)
        startTransfer();
    else
        m_dataTimer.start(m_server->m_timeouts.dataMs);
}

void FtpSession::startTransfer()
{
    m_transfer = Transfer::Running;
    m_dataTimer.start(m_server->m_timeouts.dataMs);
    m_server->grantQueued(); // the data port is free for the next connection from this address
    // A listing is written in one go; a file goes out through pump in chunks.
    if (!m_file.isOpen()) {
        m_data->write(m_listing);
        m_listing.clear();
    }
    pump();
}

void FtpSession::pump()
{
    if (!m_data)
        return;
    if (m_transfer == Transfer::Running && m_file.isOpen()) {
        // Reading stops once four chunks are queued; bytesWritten calls pump again as they drain.
        while (m_data->bytesToWrite() < 4 * kChunk) {
            const QByteArray chunk = m_file.read(kChunk);
            if (chunk.isEmpty())
                break;
            m_data->write(chunk);
        }
        // With more to read and no error, the transfer stays Running.
        if (!m_file.atEnd() && m_file.error() == QFileDevice::NoError)
            return;
        if (m_file.error() != QFileDevice::NoError) {
            abortTransfer("451 Read error; transfer aborted.");
            return;
        }
        m_file.close();
        m_transfer = Transfer::Draining;
    } else if (m_transfer == Transfer::Running) {
        m_transfer = Transfer::Draining;
    }
    // Only when the socket's buffer is empty is the transfer complete; otherwise the bytesWritten
    // or disconnected handlers finish it.
    if (m_transfer == Transfer::Draining && m_data->bytesToWrite() == 0)
        transferDone();
}

void FtpSession::transferDone()
{
    m_transfer = Transfer::None;
    m_dataTimer.stop();
    if (m_data) {
        QTcpSocket *d = m_data;
        m_data = nullptr;
        // The signals are cut first, so the socket's closing is not read as an aborted transfer.
        d->disconnect(this);
        d->disconnectFromHost();
        // A socket still flushing is deleted only once disconnected, so its last bytes are not
        // lost.
        if (d->state() == QAbstractSocket::UnconnectedState)
            d->deleteLater();
        else
            connect(d, &QTcpSocket::disconnected, d, &QObject::deleteLater);
    }
    // The passive port is used once; each transfer needs a new PASV or EPSV.
    m_passive = false;
    reply("226 Transfer complete.");
}

void FtpSession::abortTransfer(const QByteArray &why)
{
    m_transfer = Transfer::None;
    m_file.close();
    m_listing.clear();
    dropData();
    reply(why);
}

void FtpSession::dropData()
{
    // Only a session that held or queued for the port affects the queue, so only then is
    // grantQueued called.
    const bool wasWaiting = m_passive || m_queued;
    m_passive = false;
    m_queued = false;
    m_dataTimer.stop();
    if (m_data) {
        QTcpSocket *d = m_data;
        m_data = nullptr;
        d->disconnect(this);
        d->abort();
        d->deleteLater();
    }
    if (wasWaiting)
        m_server->grantQueued();
}

FtpServer::FtpServer(QObject *parent) : QObject(parent)
{
    // All millisecond times (session ages, failures, pauses) are read from this monotonic clock
    // through now().
    m_clock.start();
    const StationFtpSettings d = StationFtpSettings::defaults();
    m_user = d.user;
    m_password = d.password;
}

FtpServer::~FtpServer()
{
    close();
}

void FtpServer::setAccount(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

bool FtpServer::checkLogin(const QString &user, const QString &password) const
{
    // With either part of the account empty, every log-in fails. Both comparisons always run
    // before the result is combined.
    if (m_user.isEmpty() || m_password.isEmpty())
        return false;
    const bool userOk = equalSecret(user.toUtf8(), m_user.toUtf8());
    const bool passwordOk = equalSecret(password.toUtf8(), m_password.toUtf8());
    return userOk && passwordOk;
}

bool FtpServer::open(const QString &logsFolder, const QHostAddress &address, quint16 port)
{
    // Reopening first tears down every session and both listeners.
    close();
    m_error.clear();
    if (!QFileInfo(logsFolder).isDir()) {
        m_error = QStringLiteral("No existe la carpeta %1").arg(logsFolder);
        return false;
    }
    auto *control = new QTcpServer(this);
    auto *data = new QTcpServer(this);
    control->setMaxPendingConnections(MaxConnections + 5);
    if (!control->listen(address, port)) {
        m_error = listenErrorText(*control, port);
    } else if (!data->listen(address, m_wantedDataPort)) {
        m_error = listenErrorText(*data, m_wantedDataPort);
    }
    // If either listener fails, both are deleted and the server stays closed with m_error set.
    if (!m_error.isEmpty()) {
        delete control;
        delete data;
        return false;
    }
    m_control = control;
    m_data = data;
    // The root is kept absolute and cleaned; the jail functions resolve it to its real path on
    // each check.
    m_root = QDir::cleanPath(QFileInfo(logsFolder).absoluteFilePath());
    m_address = address;
    connect(m_control, &QTcpServer::newConnection, this, &FtpServer::acceptControl);
    connect(m_data, &QTcpServer::newConnection, this, &FtpServer::acceptData);
    emit statusChanged(statusText());
    return true;
}

void FtpServer::close()
{
    const bool wasOpen = isOpen();
    // The keys are copied because shutDown calls sessionGone, which removes entries from
    // m_sessions.
    const QList<FtpSession *> sessions = m_sessions.keys();
    for (FtpSession *s : sessions)
        s->shutDown();
    m_sessions.clear();
    delete m_control;
    delete m_data;
    m_control = nullptr;
    m_data = nullptr;
    if (wasOpen)
        emit statusChanged(statusText());
}

bool FtpServer::isOpen() const
{
    return m_control && m_control->isListening();
}

quint16 FtpServer::port() const
{
    return m_control ? m_control->serverPort() : 0;
}

quint16 FtpServer::dataPort() const
{
    return m_data ? m_data->serverPort() : 0;
}

QString FtpServer::statusText() const
{
    if (!isOpen())
        return QStringLiteral("FTP Desactivado");
    const QString where = m_address.isLoopback() ? QStringLiteral("solo en este equipo")
                          : (m_address == QHostAddress::Any || m_address == QHostAddress::AnyIPv4
                             || m_address == QHostAddress::AnyIPv6)
                              ? QStringLiteral("en todas las direcciones")
                              : QStringLiteral("en %1").arg(m_address.toString());
    return QStringLiteral("FTP Escuchando %1 (puerto %2)").arg(where).arg(port());
}

qint64 FtpServer::now() const
{
    return m_clock.elapsed();
}

int FtpServer::loggedInCount() const
{
    int n = 0;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
        n += it.key()->isLoggedIn() ? 1 : 0;
    return n;
}

int FtpServer::pendingCount() const
{
    int n = 0;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
        n += it.key()->isLoggingIn() ? 1 : 0;
    return n;
}

bool FtpServer::isPaused(const QHostAddress &address) const
{
    // An address is paused while its pausedUntilMs lies ahead of now.
    const auto it = m_addresses.constFind(addressKey(address));
    return it != m_addresses.cend() && it->pausedUntilMs > now();
}

int FtpServer::loginFailed(FtpSession *from)
{
    const QString key = from->addressKey();
    const qint64 t = now();
    auto it = m_addresses.find(key);
    if (it == m_addresses.end()) {
        // The table is bounded. Records neither paused nor failed within forgetMs are dropped
        // first, then the one with the oldest failure.
        if (m_addresses.size() >= MaxRememberedAddresses) {
            // Forget what is over; when still full, the address whose last failure is oldest.
            m_addresses.removeIf([&](QHash<QString, AddressRecord>::iterator r) {
                return r->pausedUntilMs <= t && t - r->lastFailureMs > m_timeouts.forgetMs;
            });
            if (m_addresses.size() >= MaxRememberedAddresses) {
                auto oldest = m_addresses.begin();
                for (auto r = m_addresses.begin(); r != m_addresses.end(); ++r)
                    if (r->lastFailureMs < oldest->lastFailureMs)
                        oldest = r;
                m_addresses.erase(oldest);
            }
        }
        it = m_addresses.insert(key, AddressRecord{});
    } else if (t - it->lastFailureMs > m_timeouts.forgetMs) {
        it->failures = 0;
    }
    it->lastFailureMs = t;
    // Reaching MaxFailuresBeforePause resets the count and pauses the address for pauseMs; the
    // caller closes its own session after the -1.
    if (++it->failures >= MaxFailuresBeforePause) {
        it->failures = 0;
        it->pausedUntilMs = t + m_timeouts.pauseMs;
        // The address's other connections still logging in go with it.
        const QList<FtpSession *> sessions = m_sessions.keys();
        for (FtpSession *s : sessions)
            if (s != from && m_sessions.contains(s) && s->isLoggingIn() && s->addressKey() == key)
                s->closeAfterReply("421 Too many failed log-ins from your address; try again later.");
        return -1;
    }
    // The delay doubles with each failure up to the cap. If failDelayMs were 1000 and
    // maxFailDelayMs 8000, failures 1 to 5 would wait 1000, 2000, 4000, 8000 and 8000 ms.
    qint64 delay = qMax(0, m_timeouts.failDelayMs);
    for (int i = 1; i < it->failures && delay < m_timeouts.maxFailDelayMs; ++i)
        delay *= 2;
    return int(qMin<qint64>(delay, m_timeouts.maxFailDelayMs));
}

// Answers and closes a connection without making a session of it. The single shot bounds the wait
// at five seconds for a peer that never lets the reply through.
void FtpServer::turnAway(QTcpSocket *s, const QByteArray &line)
{
    s->write(line + "\r\n");
    s->disconnectFromHost();
    if (s->state() == QAbstractSocket::UnconnectedState) {
        s->deleteLater();
        return;
    }
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    QTimer::singleShot(5000, s, [s] { s->abort(); s->deleteLater(); });
}

void FtpServer::acceptControl()
{
    // The checks run in turn: a paused address, the logged-in cap, the per-address pending cap,
    // and then the total pending cap, which may evict an older pending session.
    while (QTcpSocket *s = m_control->nextPendingConnection()) {
        const QString key = addressKey(s->peerAddress());
        if (isPaused(s->peerAddress())) {
            turnAway(s, "421 Too many failed log-ins from your address; try again later.");
            continue;
        }
        if (loggedInCount() >= MaxConnections) {
            turnAway(s, "421 Too many connections. Try again later.");
            continue;
        }
        int fromAddress = 0;
        for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
            fromAddress += it.key()->isLoggingIn() && it.key()->addressKey() == key ? 1 : 0;
        if (fromAddress >= MaxPendingPerAddress) {
            turnAway(s, "421 Too many connections from your address are logging in. Try again later.");
            continue;
        }
        if (pendingCount() >= MaxPendingLogins) {
            // Room is made from the address with the most connections logging in, taking its
            // oldest that has had its grace time; a newcomer is never pushed out at once.
            QHash<QString, int> perAddress;
            for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
                if (it.key()->isLoggingIn())
                    ++perAddress[it.key()->addressKey()];
            const qint64 t = now();
            FtpSession *victim = nullptr;
            for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
                FtpSession *c = it.key();
                if (!c->isLoggingIn() || t - c->bornMs() < m_timeouts.graceMs)
                    continue;
                // The victim comes from the address with the most pending connections, and on a
                // tie the one born earliest wins. If A has three pending past grace and B one, A's
                // oldest is closed.
                if (!victim || perAddress[c->addressKey()] > perAddress[victim->addressKey()]
                    || (perAddress[c->addressKey()] == perAddress[victim->addressKey()] && c->bornMs() < victim->bornMs()))
                    victim = c;
            }
            if (!victim) {
                turnAway(s, "421 Too many connections. Try again later.");
                continue;
            }
            // The closing victim no longer counts as logging in, so the newcomer takes its place.
            victim->closeAfterReply("421 No log-in in time; closing the connection.");
        }
        auto *session = new FtpSession(this, s);
        m_sessions.insert(session, true);
    }
}

void FtpServer::acceptData()
{
    while (QTcpSocket *s = m_data->nextPendingConnection()) {
        // The control connection from the same address that holds the data port.
        FtpSession *to = nullptr;
        for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
            FtpSession *c = it.key();
            // Among holders from the same host, the one that asked earliest gets the connection.
            if (c->holdsDataPort() && sameHost(c->peer(), s->peerAddress())
                && (!to || c->waitSerial() < to->waitSerial()))
                to = c;
        }
        if (to && to->holdsDataConnection())
            to->dataPortContested(); // which of the two is the client's cannot be told
        // No holder, or a holder that just lost the port to a contest, means the connection is
        // refused.
        if (!to || !to->holdsDataPort()) {
            s->abort();
            s->deleteLater();
            continue;
        }
        to->takeData(s);
    }
}

void FtpServer::collectDataConnections()
{
    if (m_data && m_data->isListening())
        m_data->waitForNewConnection(0); // accepts what is pending and hands it out (acceptData)
}

void FtpServer::sessionGone(FtpSession *s)
{
    m_sessions.remove(s);
    grantQueued();
}

void FtpServer::grantQueued()
{
    // grantPassive can lead to shutDown and sessionGone, which call grantQueued again; the flag
    // keeps that inner call from running a second pass.
    if (m_granting)
        return;
    m_granting = true;
    QList<FtpSession *> all = m_sessions.keys();
    // Sorting by serial serves earlier requests first.
    std::sort(all.begin(), all.end(), [](FtpSession *a, FtpSession *b) { return a->waitSerial() < b->waitSerial(); });
    for (FtpSession *q : all) {
        if (!q->queuedForPassive())
            continue;
        bool busy = false;
        // busy is worked out against the current state, so once an earlier session in this pass is
        // granted, a later one from the same host stays queued.
        for (FtpSession *o : all)
            busy = busy || (o != q && o->holdsDataPort() && sameHost(o->peer(), q->peer()));
        if (!busy)
            q->grantPassive();
    }
    m_granting = false;
}

} // namespace zvk::services
