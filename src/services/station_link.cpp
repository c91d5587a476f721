#include "services/station_link.h"

#include "core/logbook_files.h"
#include "core/utc_clock.h"
#include "exchange/adif_scanner.h"
#include "exchange/adif_writer.h"
#include "platform/codepage.h"
#include "services/received_fields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>

namespace zvk::services {

namespace {

// A slave that stops reading is dropped before its unsent texts grow without end.
constexpr qint64 kMaxUnsentBytes = 4 * kMaxLinkLogTextBytes;

qsizetype firstNonBlank(QByteArrayView b)
{
    qsizetype i = 0;
    while (i < b.size() && (b[i] == ' ' || (b[i] >= '\t' && b[i] <= '\r'))) // blank, \t \n \v \f \r
        ++i;
    return i;
}

bool startsWithTag(QByteArrayView b, QByteArrayView upperTag)
{
    const qsizetype i = firstNonBlank(b);
    if (b.size() - i < upperTag.size())
        return false;
    for (qsizetype k = 0; k < upperTag.size(); ++k) {
        char c = b[i + k];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != upperTag[k])
            return false;
    }
    return true;
}

bool isBlank(QByteArrayView b) { return firstNonBlank(b) == b.size(); }

// One "<NAME:LEN[:TYPE]>VALUE" tag of a text at or after `from` whose name is `upperName`
// (any case); LEN counts characters. nullopt when there is no such tag or its length is
// not a number or runs past the text.
struct Tag
{
    QString value;
    qsizetype end = 0; // just after the value
};
std::optional<Tag> findTag(const QString &text, QLatin1StringView upperName, qsizetype from = 0, bool *broken = nullptr)
{
    const QString open = QLatin1Char('<') + upperName + QLatin1Char(':');
    const qsizetype at = text.indexOf(open, from, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype lenStart = at + open.size();
    const qsizetype close = text.indexOf(QLatin1Char('>'), lenStart);
    auto fail = [&]() -> std::optional<Tag> {
        if (broken)
            *broken = true;
        return std::nullopt;
    };
    if (close < 0)
        return fail();
    QStringView lengthText = QStringView(text).mid(lenStart, close - lenStart);
    if (const qsizetype colon = lengthText.indexOf(QLatin1Char(':')); colon >= 0)
        lengthText = lengthText.left(colon);
    bool ok = false;
    const qint64 len = lengthText.trimmed().toLongLong(&ok);
    if (!ok || len < 0 || len > text.size() - (close + 1))
        return fail();
    return Tag{text.mid(close + 1, qsizetype(len)), close + 1 + qsizetype(len)};
}

// The wire's text is in the Windows-1252 code page.
QString decodeMessage(const QByteArray &message)
{
    return cp1252::decode(message);
}

// A frequency as the log keeps it: digits with at most one '.', or nothing.
bool isFrequencyText(const QString &f)
{
    bool dot = false;
    for (QChar c : f) {
        if (c == QLatin1Char('.')) {
            if (dot)
                return false;
            dot = true;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---- Reader ------------------------------------------------------------------------------

namespace {

// `b` begins (any case) with `upper`, or with a part of it when `partial` is allowed.
bool opensWith(QByteArrayView b, QByteArrayView upper, bool partial, bool caseSensitive = false)
{
    const qsizetype n = std::min(b.size(), upper.size());
    if (n < upper.size() && !partial)
        return false;
    for (qsizetype k = 0; k < n; ++k) {
        char c = b[k];
        if (!caseSensitive && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != upper[k])
            return false;
    }
    return true;
}

} // namespace

LinkMessageReader::LinkMessageReader(qsizetype maxTagged, qsizetype maxPlain)
    : m_maxTagged(maxTagged), m_maxPlain(maxPlain)
{
}

qsizetype LinkMessageReader::limitOfPending() const
{
    if (m_buffer.isEmpty())
        return std::min(m_maxTagged, m_maxPlain); // nothing yet but blanks
    return m_buffer[0] == '<' ? m_maxTagged : m_maxPlain;
}

void LinkMessageReader::dropLeadingBlanks()
{
    qsizetype i = 0;
    while (i < m_buffer.size() && (m_buffer[i] == kLinkMessageEnd || m_buffer[i] == ' '
                                   || (m_buffer[i] >= '\t' && m_buffer[i] <= '\r')))
        ++i;
    if (i > 0) {
        m_buffer.remove(0, i);
        m_scanned = std::max<qsizetype>(0, m_scanned - i);
    }
}

LinkMessageReader::Pending LinkMessageReader::pendingKind(qsizetype *nameEnd) const
{
    const QByteArrayView b(m_buffer);
    if (b.isEmpty())
        return Pending::Nothing;
    if (opensWith(b, "<COMMAND:", false))
        return Pending::Record;
    if (opensWith(b, "<NOMBRE:", false)) {
        // "<NOMBRE:n>" and n characters (one byte each in the code page).
        const qsizetype close = b.indexOf('>');
        if (close < 0)
            return b.size() <= 24 ? Pending::Name : Pending::NameBroken;
        QByteArrayView len = b.sliced(8, close - 8).trimmed();
        if (len.isEmpty() || len.size() > 9)
            return Pending::NameBroken;
        qint64 n = 0;
        for (char c : len) {
            if (c < '0' || c > '9')
                return Pending::NameBroken;
            n = n * 10 + (c - '0');
        }
        if (nameEnd)
            *nameEnd = close + 1 + qsizetype(n);
        return Pending::Name;
    }
    if (opensWith(b, "ZVDesktop", false, true))
        return Pending::GridRequest;
    if (opensWith(b, "<COMMAND:", true) || opensWith(b, "<NOMBRE:", true) || opensWith(b, "ZVDesktop", true, true))
        return Pending::Undecided;
    return Pending::Plain;
}

bool LinkMessageReader::append(QByteArrayView bytes)
{
    if (m_overflow)
        return false;
    m_buffer.append(bytes);
    return true;
}

bool LinkMessageReader::next(QByteArray *message)
{
    while (!m_overflow) {
        dropLeadingBlanks();
        qsizetype nameEnd = -1;
        const Pending kind = pendingKind(&nameEnd);
        if (kind == Pending::Nothing)
            return false;
        // A NUL ends any message; what it is may end it sooner.
        const qsizetype nul = m_buffer.indexOf(kLinkMessageEnd, m_scanned);
        qsizetype end = nul;        // where the message stops
        qsizetype resume = nul + 1; // where the next one starts
        auto endAt = [&](qsizetype at) {
            if (at >= 0 && (nul < 0 || at <= nul)) {
                end = at;
                resume = at;
            }
        };
        switch (kind) {
        case Pending::Record: {
            const QByteArrayView within = QByteArrayView(m_buffer).first(std::min(m_buffer.size(), m_maxTagged + 5));
            endAt(adif::recordEnd(within, std::max<qsizetype>(0, std::min(m_scanned, within.size()) - 4)));
            break;
        }
        case Pending::Name:
            if (nameEnd >= 0 && nameEnd <= m_buffer.size())
                endAt(nameEnd);
            break;
        case Pending::GridRequest:
            endAt(9);
            break;
        case Pending::Nothing:
        case Pending::NameBroken:
        case Pending::Undecided:
        case Pending::Plain:
            break; // a NUL, quiet or the close ends it
        }
        if (end < 0) {
            m_scanned = m_buffer.size();
            if (m_buffer.size() > limitOfPending()) {
                m_overflow = true;
                m_buffer.clear();
                m_scanned = 0;
            }
            return false;
        }
        const qsizetype limit = limitOfPending();
        QByteArray msg = m_buffer.left(end);
        m_buffer.remove(0, resume);
        m_scanned = 0;
        if (msg.size() > limit) {
            m_overflow = true;
            m_buffer.clear();
            return false;
        }
        if (isBlank(msg))
            continue;
        *message = std::move(msg);
        return true;
    }
    return false;
}

bool LinkMessageReader::waitsForQuiet() const
{
    if (m_overflow)
        return false;
    switch (pendingKind()) {
    case Pending::NameBroken:
    case Pending::Undecided:
    case Pending::Plain:
        return !isBlank(m_buffer);
    default:
        return false;
    }
}

bool LinkMessageReader::flush(QByteArray *message)
{
    if (m_overflow || isBlank(m_buffer))
        return false;
    *message = std::exchange(m_buffer, {});
    m_scanned = 0;
    return true;
}

// ---- Messages ----------------------------------------------------------------------------

LinkMessageKind linkMessageKind(const QByteArray &message)
{
    if (startsWithTag(message, "<COMMAND:")) {
        const QString text = decodeMessage(message);
        const std::optional<Tag> cmd = findTag(text, QLatin1StringView("COMMAND"));
        return cmd && cmd->value.trimmed().compare(QLatin1String("LOG"), Qt::CaseInsensitive) == 0
                   ? LinkMessageKind::LogRecord
                   : LinkMessageKind::OtherCommand;
    }
    if (startsWithTag(message, "<NOMBRE:"))
        return LinkMessageKind::NameExchange;
    if (message.contains("ZVDesktop"))
        return LinkMessageKind::GridRequest;
    return LinkMessageKind::Plain;
}

std::optional<TimedContact> readLinkRecord(const QByteArray &message, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<TimedContact> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (linkMessageKind(message) != LinkMessageKind::LogRecord)
        return fail(QStringLiteral("Mensaje sin registro Log"));
    // The contact's fields are the value of "parameters"; without it, the whole record
    // (the command is read as one more field).
    QString why;
    const std::optional<QByteArray> inner = unwrappedRecord(message, &why);
    if (!inner)
        return fail(why);
    const auto values = adif::Scanner::messageValues(*inner, adif::Encoding::Windows1252, &why);
    if (!values)
        return fail(why);
    const QHash<QString, QString> &v = *values;
    auto up = [&](const char *tag) { return blankedControls(v.value(QLatin1String(tag))).trimmed().toUpper(); };

    TimedContact c;
    c.call = v.value(QStringLiteral("CALL")).trimmed().toUpper().remove(QLatin1Char(' '));
    if (c.call.isEmpty())
        return fail(QStringLiteral("Registro sin indicativo"));
    if (!isCallSignText(c.call))
        return fail(QStringLiteral("Indicativo con caracteres no válidos: %1").arg(blankedControls(c.call).simplified()));
    c.band = up("BAND");
    c.mode = up("MODE");
    c.rstSent = up("RST_SENT");
    c.rstReceived = up("RST_RCVD");
    c.operatorCall = up("OPERATOR");
    c.comment = up("COMMENT");
    c.frequency = up("FREQ").remove(QLatin1Char(',')).left(9);
    if (!isFrequencyText(c.frequency))
        return fail(QStringLiteral("Frecuencia no válida: %1").arg(c.frequency));
    const QString date = up("QSO_DATE"), time = up("TIME_ON");
    const std::optional<qint64> seconds = contactUnixTime(date, time);
    if (!seconds)
        return fail(QStringLiteral("Fecha u hora no válida: %1 %2").arg(date, time));
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(*seconds, QTimeZone::utc());
    c.moment = moment;
    if (utcMoment(date, time)) {
        c.date = moment.toString(QStringLiteral("yyyy/MM/dd"));
        c.time = moment.toString(QStringLiteral("HH:mm"));
    } else {
        // Kept as it came, for the operator to correct.
        c.date = date.left(10);
        c.time = time.left(5);
    }
    return c;
}

QByteArray logBookNameRequest() { return QByteArrayLiteral("<NOMBRE:6>nombre"); }

QByteArray logBookNameAnswer(const QString &name)
{
    return cp1252::encode(adif::field(QStringLiteral("NOMBRE"), name));
}

std::optional<QString> readLogBookName(const QByteArray &message, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!startsWithTag(message, "<NOMBRE:"))
        return fail(QStringLiteral("Mensaje sin nombre de log"));
    const std::optional<Tag> t = findTag(decodeMessage(message), QLatin1StringView("NOMBRE"));
    if (!t)
        return fail(QStringLiteral("Campo NOMBRE con longitud no válida"));
    // The name keeps its letter case: file names are told apart by it.
    const QString name = t->value.trimmed();
    if (name.isEmpty())
        return fail(QStringLiteral("Nombre de log vacío"));
    if (const std::optional<QString> problem = logbook::nameProblem(name))
        return fail(QStringLiteral("Nombre de log no válido: ") + *problem);
    return name;
}

QByteArray linkRecord(const TimedContact &contact)
{
    return cp1252::encode(adif::stationLinkCommand(contact));
}

// ---- StationLink -------------------------------------------------------------------------

StationLink::StationLink(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<TimedContact>();
}

StationLink::~StationLink()
{
    stopListening();
    disconnectFromMaster();
}

bool StationLink::listen(const QHostAddress &address, quint16 port)
{
    stopListening();
    m_error.clear();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &StationLink::acceptSlaves);
    if (!m_server->listen(address, port)) {
        m_error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_address = address;
    return true;
}

void StationLink::stopListening()
{
    for (const QPointer<QTcpSocket> &s : std::as_const(m_slaves))
        if (s) {
            m_connections.remove(s.data());
            s->disconnect(this);
            s->abort();
            s->deleteLater();
        }
    m_slaves.clear();
    delete m_server;
    m_server = nullptr;
}

bool StationLink::isListening() const { return m_server && m_server->isListening(); }
quint16 StationLink::serverPort() const { return m_server ? m_server->serverPort() : 0; }

QString StationLink::statusText() const
{
    QStringList parts;
    if (isListening()) {
        const bool local = m_address.isLoopback();
        parts << QStringLiteral("Master escuchando en %1 (puerto %2, %3 esclavos)")
                     .arg(local ? QStringLiteral("127.0.0.1 (solo este equipo)") : QStringLiteral("todas las interfaces"))
                     .arg(serverPort())
                     .arg(slaveCount());
    }
    if (isConnectedToMaster())
        parts << QStringLiteral("Esclavo conectado al Master %1").arg(masterAddress());
    else if (m_client)
        parts << QStringLiteral("Esclavo conectando...");
    return parts.isEmpty() ? QStringLiteral("Sincronización desactivada") : parts.join(QStringLiteral("; "));
}

void StationLink::acceptSlaves()
{
    while (QTcpSocket *s = m_server->nextPendingConnection()) {
        if (m_slaves.size() >= kMaxLinkSlaves) {
            s->abort();
            s->deleteLater();
            emit messageRefused(QStringLiteral("Demasiados esclavos conectados: conexión rechazada"));
            continue;
        }
        // A master receives records, "ZVDesktop" and the name request: all small.
        addConnection(s, LinkMessageReader(kMaxLinkMessageBytes, kMaxLinkMessageBytes), true);
        m_slaves.append(s);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (!m_connections.contains(s))
                return;
            drop(s);
            emit slaveLeft();
        });
        connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::RemoteHostClosedError || !m_connections.contains(s))
                return; // told as a disconnection
            const QString why = s->errorString();
            drop(s);
            emit slaveFailed(why);
        });
        // The newcomer gets the open log's configuration text.
        sendOpenLogFile(s, "zde");
        emit slaveJoined(s->peerAddress().toString());
    }
}

void StationLink::addConnection(QTcpSocket *socket, LinkMessageReader reader, bool fromSlave)
{
    auto *quiet = new QTimer(socket);
    quiet->setSingleShot(true);
    quiet->setInterval(kLinkReceiptGapMs);
    connect(quiet, &QTimer::timeout, this, [this, socket] { flushQuiet(socket); });
    m_connections.insert(socket, Connection{std::move(reader), fromSlave, quiet});
}

void StationLink::flushQuiet(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || !it->reader.waitsForQuiet())
        return;
    QByteArray message;
    if (it->reader.flush(&message))
        handle(socket, it->fromSlave, message);
}

void StationLink::connectToMaster(const QString &host, quint16 port)
{
    disconnectFromMaster();
    m_configurationReceived = false;
    m_nameRequested = false;
    m_client = new QTcpSocket(this);
    QTcpSocket *s = m_client;
    // The master sends whole log-book texts to its slaves.
    addConnection(s, LinkMessageReader(kMaxLinkMessageBytes, kMaxLinkLogTextBytes), false);
    connect(s, &QTcpSocket::connected, this, [this, s] {
        if (s != m_client)
            return;
        m_clientUp = true;
        emit connectedToMaster();
    });
    connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
    connect(s, &QTcpSocket::disconnected, this, [this, s] {
        if (s != m_client)
            return;
        const bool was = m_clientUp;
        disconnectFromMaster();
        if (was)
            emit disconnectedFromMaster();
    });
    connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
        if (s != m_client || (m_clientUp && e == QAbstractSocket::RemoteHostClosedError))
            return; // a closed connection is told by `disconnected`
        const QString why = s->errorString();
        disconnectFromMaster();
        emit masterUnreachable(why);
    });
    s->connectToHost(host, port);
}

void StationLink::disconnectFromMaster()
{
    if (!m_client)
        return;
    QTcpSocket *s = m_client;
    m_client = nullptr;
    m_clientUp = false;
    m_nameRequested = false;
    m_connections.remove(s);
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

bool StationLink::isConnectedToMaster() const
{
    return m_client && m_clientUp && m_client->state() == QAbstractSocket::ConnectedState;
}

QString StationLink::masterAddress() const
{
    if (!m_client)
        return {};
    QHostAddress a = m_client->peerAddress();
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : a.toString();
}

bool StationLink::requestLogBookName()
{
    if (!isConnectedToMaster())
        return false;
    m_nameRequested = true;
    send(m_client, logBookNameRequest());
    return true;
}

void StationLink::sendContact(const TimedContact &contact)
{
    const QByteArray record = linkRecord(contact);
    for (const QPointer<QTcpSocket> &s : std::as_const(m_slaves))
        if (s)
            send(s, record);
    if (isConnectedToMaster())
        send(m_client, record);
}

void StationLink::send(QTcpSocket *socket, const QByteArray &message)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (socket->bytesToWrite() > kMaxUnsentBytes) {
        // A peer that reads nothing is let go rather than buffered without end.
        const bool slave = m_connections.value(socket).fromSlave;
        drop(socket);
        if (slave)
            emit slaveFailed(QStringLiteral("El esclavo no recibe datos"));
        return;
    }
    socket->write(message);
}

void StationLink::sendOpenLogFile(QTcpSocket *socket, const char *suffix)
{
    const QString zde = m_openZde ? m_openZde() : QString();
    if (zde.isEmpty())
        return;
    const QString path = QLatin1StringView(suffix) == QLatin1StringView("zde") ? zde : logbook::gridPathOf(zde);
    QFile f(path);
    if (f.size() > kMaxLinkLogTextBytes || !f.open(QIODevice::ReadOnly))
        return;
    send(socket, f.readAll());
}

void StationLink::drop(QTcpSocket *socket)
{
    if (socket == m_client) {
        disconnectFromMaster();
        return;
    }
    m_connections.remove(socket);
    m_slaves.removeAll(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void StationLink::read(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const bool fromSlave = it->fromSlave;
    if (!it->reader.append(socket->readAll())) {
        drop(socket);
        emit messageRefused(QStringLiteral("Mensaje de más de %1 KiB: conexión cerrada")
                                .arg((fromSlave ? kMaxLinkMessageBytes : kMaxLinkLogTextBytes) / 1024));
        if (!fromSlave)
            emit disconnectedFromMaster();
        return;
    }
    for (;;) {
        it = m_connections.find(socket); // a handler may have closed the connection
        if (it == m_connections.end())
            return;
        QByteArray message;
        if (!it->reader.next(&message))
            break;
        handle(socket, fromSlave, message);
    }
    if (it->reader.waitsForQuiet())
        it->quiet->start();
    else
        it->quiet->stop();
    if (it->reader.overflowed()) {
        drop(socket);
        emit messageRefused(QStringLiteral("Mensaje demasiado largo: conexión cerrada"));
        if (!fromSlave)
            emit disconnectedFromMaster();
    }
}

void StationLink::handle(QTcpSocket *socket, bool fromSlave, const QByteArray &message)
{
    switch (linkMessageKind(message)) {
    case LinkMessageKind::LogRecord: {
        QString why;
        if (const std::optional<TimedContact> c = readLinkRecord(message, &why))
            emit contactReceived(*c);
        else
            emit messageRefused(why);
        return;
    }
    case LinkMessageKind::OtherCommand:
        return;
    case LinkMessageKind::NameExchange:
        if (fromSlave) {
            // The request: answered to the slave that asked, while a log is open.
            const QString zde = m_openZde ? m_openZde() : QString();
            if (message.trimmed().compare(logBookNameRequest(), Qt::CaseInsensitive) == 0 && !zde.isEmpty())
                send(socket, logBookNameAnswer(QFileInfo(zde).completeBaseName()));
            return;
        }
        if (m_nameRequested) {
            QString why;
            if (const std::optional<QString> name = readLogBookName(message, &why)) {
                m_nameRequested = false;
                emit logBookNamed(*name);
            } else {
                emit messageRefused(why);
            }
        }
        return;
    case LinkMessageKind::GridRequest:
        if (fromSlave) {
            sendOpenLogFile(socket, "zvd");
            return;
        }
        handlePlainAtSlave(message);
        return;
    case LinkMessageKind::Plain:
        if (!fromSlave)
            handlePlainAtSlave(message);
        return;
    }
}

void StationLink::handlePlainAtSlave(const QByteArray &message)
{
    QString path;
    if (!m_configurationReceived) {
        if (!storeCopy(QStringLiteral("socket.zde"), message, &path))
            return;
        m_configurationReceived = true;
        emit configurationStored(path);
        send(m_client, QByteArrayLiteral("ZVDesktop"));
        return;
    }
    if (storeCopy(QStringLiteral("socket.zvd"), message, &path))
        emit gridStored(path);
}

bool StationLink::storeCopy(const QString &name, const QByteArray &bytes, QString *path)
{
    if (m_tmpDir.isEmpty() || !QDir().mkpath(m_tmpDir)) {
        emit messageRefused(QStringLiteral("No se puede escribir en la carpeta tmp"));
        return false;
    }
    // Fixed names in tmp/: nothing a peer sends chooses where it goes.
    *path = QDir(m_tmpDir).filePath(name);
    QSaveFile f(*path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        emit messageRefused(QStringLiteral("No se puede escribir ") + *path);
        return false;
    }
    return true;
}

} // namespace zvk::services
