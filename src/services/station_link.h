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
// The wire: every message is text in the Windows-1252 code page, sent as it is, with no
// end mark and no length. TCP is a stream that may merge or split what was sent, so each
// connection's bytes are cut into messages by what they are: a record ends right after
// its <EOR> (any case), the name exchange after its value, "ZVDesktop" after its nine
// characters; any other text (the log-book texts) ends when the connection has been
// quiet for kLinkReceiptGapMs or closes. A NUL byte also ends a message (tolerated from
// peers that mark their ends with one). Each connection has its own buffer: a peer that
// sends half a message and stalls holds nothing else up. A message longer than the
// connection's limit closes that connection (64 KiB; 16 MiB for the log-book texts that
// a master sends to its slaves). Sockets live on the thread that owns the StationLink
// (the user-interface thread), so every receipt is handled there.
#include "core/follow_on_services.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace zvk::services {

inline constexpr quint16 kStationLinkPort = 52008;
inline constexpr qsizetype kMaxLinkMessageBytes = 64 * 1024;
inline constexpr qsizetype kMaxLinkLogTextBytes = 16 * 1024 * 1024;
inline constexpr char kLinkMessageEnd = '\0';
// A plain text is whole when no byte has followed it for this long.
inline constexpr int kLinkReceiptGapMs = 250;
// A master keeps at most this many slaves; a further connection is closed at once.
inline constexpr int kMaxLinkSlaves = 32;

// Settings of the link (config.ini): the port, and "TRUE" to keep the master to this
// machine (127.0.0.1) instead of every interface.
inline constexpr const char *kLinkPortKey = "EnlacePuerto";
inline constexpr const char *kLinkLocalOnlyKey = "EnlaceSoloLocal";

// Splits the bytes of one connection into messages.
class LinkMessageReader
{
public:
    // `maxTagged`: limit of a message that begins with a tag ('<', records and the name
    // exchange); `maxPlain`: limit of any other message (the log-book texts).
    explicit LinkMessageReader(qsizetype maxTagged = kMaxLinkMessageBytes,
                               qsizetype maxPlain = kMaxLinkMessageBytes);
    // Adds received bytes. False once a message ran past its limit: the connection is to
    // be closed, and nothing more is read from it.
    bool append(QByteArrayView bytes);
    // The next complete message, without its end; blank messages are skipped. False when
    // no message is complete (or the reader overflowed).
    bool next(QByteArray *message);
    // True when what is pending is a text that only quiet or a close can end.
    bool waitsForQuiet() const;
    // What is pending, as one message (the connection went quiet or closed); false when
    // nothing but blanks is pending.
    bool flush(QByteArray *message);
    bool overflowed() const { return m_overflow; }
    qsizetype pending() const { return m_buffer.size(); }

private:
    qsizetype limitOfPending() const;
    void dropLeadingBlanks();
    enum class Pending { Nothing, Record, Name, NameBroken, GridRequest, Undecided, Plain };
    Pending pendingKind(qsizetype *nameEnd = nullptr) const;
    QByteArray m_buffer;
    qsizetype m_scanned = 0; // bytes of m_buffer already searched for an end
    qsizetype m_maxTagged;
    qsizetype m_maxPlain;
    bool m_overflow = false;
};

// A contact received over the link is a TimedContact (core/contact.h; its row unused),
// in the log's forms: call, band, mode and reports
// upper-cased as the record carries them, date "yyyy/mm/dd", time "hh:mm", frequency the
// sender's log column (kHz) without thousands commas. A date or time out of range (month
// 13, 25:61) is kept as it came for the log's date and time cells, so that the operator
// can correct it; `moment` is then the nearest one: a year above 2199 becomes this year,
// a month above 12 becomes 12, a day above 31 becomes 31, an hour above 23 becomes 23, a
// minute above 59 becomes 59, and a date that still names no day (a month or day of 0,
// 31 April) becomes now. An empty operator (operatorCall) is the receiving station's.

// What one message is.
enum class LinkMessageKind {
    LogRecord,     // "<COMMAND:3>Log <parameters:n>...<EOR>"
    OtherCommand,  // a "<COMMAND:n>" other than Log: ignored
    NameExchange,  // "<NOMBRE:n>..." (the request at a master, the answer at a slave)
    GridRequest,   // plain text holding "ZVDesktop"
    Plain          // any other text (the log-book texts a master sends)
};
LinkMessageKind linkMessageKind(const QByteArray &message);

// The record of a Log command. nullopt with `error` set when the message is no Log
// command, has no call or one with other than call-sign characters, a broken field, a
// date or time whose parts are not numbers, or a frequency that is not a number. Control
// characters in other fields become blanks.
std::optional<TimedContact> readLinkRecord(const QByteArray &message, QString *error = nullptr);

// The name exchange: the request, the answer for a log name, and the name an answer
// carries (nullopt when it is no answer or the name could not be a log book's name, so a
// peer never chooses a path).
QByteArray logBookNameRequest();
QByteArray logBookNameAnswer(const QString &name);
std::optional<QString> readLogBookName(const QByteArray &message, QString *error = nullptr);

// The bytes of the record sent for an added contact (Windows-1252, a character it cannot
// hold as '?'), with the contact's own date and time.
QByteArray linkRecord(const TimedContact &contact);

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

