#include "services/external_api.h"

#include "core/band_plan.h"
#include "core/utc_clock.h"
#include "exchange/adif_scanner.h"
#include "exchange/frequency.h"
#include "platform/net_error_texts.h"
#include "services/received_fields.h"
#include "services/udp_listener.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace zvk::services {


std::optional<Contact> readExternalRecord(const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<Contact> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // One record per message: a record without <EOR> still counts.
    QString why;
    const std::optional<QByteArray> plain = unwrappedRecord(bytes, &why);
    if (!plain)
        return fail(why);
    const auto values = adif::Scanner::messageValues(
        *plain, adif::isValidUtf8(*plain) ? adif::Encoding::Utf8 : adif::Encoding::Windows1252, &why);
    if (!values)
        return fail(why);
    const QHash<QString, QString> &v = *values;
    auto up = [&](const char *tag) { return receivedField(v, tag); };

    Contact c;
    const std::optional<QString> call = receivedCall(v, &why);
    if (!call)
        return fail(why);
    c.call = *call;
    c.band = bandplan::logBandName(up("BAND"));
    c.mode = fieldtext::loggedMode(up("MODE"), up("SUBMODE"));
    c.rstSent = up("RST_SENT");
    c.rstReceived = up("RST_RCVD");
    c.locator = up("GRIDSQUARE");
    c.comment = up("COMMENT");
    if (const QString f = up("FREQ").remove(QLatin1Char(',')); !f.isEmpty()) {
        if (!freq::normalisedDecimal(f))
            return fail(QStringLiteral("Frecuencia no válida: %1").arg(f));
        c.frequency = freq::adifFreqToKhz(f, c.band);
        // A record without its band is on the band of its frequency; one whose frequency
        // lies in no band has none, and is refused rather than logged on the band the
        // entry panel shows (the previous contact's).
        if (c.band.isEmpty()) {
            c.band = freq::bandOfKhzText(c.frequency);
            if (c.band.isEmpty())
                return fail(QStringLiteral("Frecuencia fuera de banda: %1 MHz").arg(f));
        }
    }
    // Dates and times out of range (2300/13/40, 25:61) are kept as they came, as the import
    // and the station link keep them; only parts that are not digits refuse the record.
    if (const QString d = up("QSO_DATE"); !d.isEmpty()) {
        const std::optional<QString> date = receivedDate(d);
        if (!date)
            return fail(QStringLiteral("Fecha no válida: %1").arg(d));
        c.date = *date;
    }
    if (const QString t = up("TIME_ON"); !t.isEmpty()) {
        const std::optional<QString> time = receivedTime(t);
        if (!time)
            return fail(QStringLiteral("Hora no válida: %1").arg(t));
        c.time = *time;
    }
    return c;
}

namespace {

// A big-endian unsigned 32-bit number at `at`, moving past it.
std::optional<quint32> takeU32(QByteArrayView d, qsizetype &at)
{
    if (d.size() - at < 4)
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(d.data() + at);
    at += 4;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// A serialised byte array (length, then the bytes; 0xffffffff is a null one).
std::optional<QByteArray> takeBytes(QByteArrayView d, qsizetype &at)
{
    const std::optional<quint32> n = takeU32(d, at);
    if (!n)
        return std::nullopt;
    if (*n == 0xffffffffu)
        return QByteArray();
    if (qint64(*n) > d.size() - at)
        return std::nullopt;
    const QByteArray out = d.sliced(at, qsizetype(*n)).toByteArray();
    at += qsizetype(*n);
    return out;
}

constexpr quint32 kWsjtxMagic = 0xadbccbda;
constexpr quint32 kWsjtxLoggedAdif = 12;

bool holdsCallField(const QByteArray &d)
{
    for (qsizetype at = d.indexOf('<'); at >= 0 && d.size() - at >= 6; at = d.indexOf('<', at + 1))
        if (adif::sameName(QByteArrayView(d).sliced(at + 1, 4), "CALL") && d[at + 5] == ':')
            return true;
    return false;
}

} // namespace

std::optional<QByteArray> datagramRecord(const QByteArray &datagram)
{
    qsizetype at = 0;
    if (takeU32(datagram, at) == kWsjtxMagic) {
        const std::optional<quint32> schema = takeU32(datagram, at);
        const std::optional<quint32> type = takeU32(datagram, at);
        if (!schema || type != kWsjtxLoggedAdif || !takeBytes(datagram, at)) // the sender's id
            return std::nullopt;
        const std::optional<QByteArray> adif = takeBytes(datagram, at);
        if (!adif || !holdsCallField(*adif))
            return std::nullopt;
        return *adif;
    }
    if (!holdsCallField(datagram))
        return std::nullopt;
    return datagram;
}

ExternalApi::ExternalApi(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<Contact>();
}

ExternalApi::~ExternalApi() { close(); }

bool ExternalApi::open(const QHostAddress &address, quint16 tcpPort, quint16 udpPort)
{
    close();
    m_error.clear();
    m_tcp = new QTcpServer(this);
    connect(m_tcp, &QTcpServer::newConnection, this, &ExternalApi::acceptConnections);
    // Senders beyond the connections read at once wait in the listen queue: room for a
    // burst of them (the system may cap it).
    m_tcp->setListenBacklogSize(ListenBacklog);
    if (!m_tcp->listen(address, tcpPort)) {
        m_error = listenErrorText(*m_tcp, tcpPort);
        close();
        return false;
    }
    m_udp = new UdpListener(this);
    connect(m_udp, &UdpListener::datagramsWaiting, this, &ExternalApi::readDatagrams);
    if (!m_udp->open(address, udpPort, UdpReceiveBufferBytes)) {
        m_error = m_udp->error();
        close();
        return false;
    }
    return true;
}

void ExternalApi::close()
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
    m_connections.clear();
    delete m_tcp;
    m_tcp = nullptr;
    if (m_udp) {
        // A datagram's handler may close the interface: the listener goes once it returns.
        m_udp->close();
        m_udp->disconnect(this);
        m_udp->deleteLater();
        m_udp = nullptr;
    }
}

bool ExternalApi::isOpen() const { return m_tcp && m_udp; }
quint16 ExternalApi::tcpPort() const { return m_tcp ? m_tcp->serverPort() : 0; }
quint16 ExternalApi::udpPort() const { return m_udp ? m_udp->port() : 0; }

int ExternalApi::udpReceiveBuffer() const
{
    return m_udp ? m_udp->receiveBuffer() : 0;
}

QString ExternalApi::statusText() const
{
    if (!isOpen())
        return QStringLiteral("API Desactivado");
    // Where it listens: other machines can reach it only when it listens on every address.
    return m_tcp->serverAddress().isLoopback() ? QStringLiteral("API Escuchando (solo este equipo)")
                                               : QStringLiteral("API Escuchando (todas las direcciones)");
}

void ExternalApi::acceptConnections()
{
    if (!m_tcp)
        return;
    while (m_tcp->hasPendingConnections()) {
        if (m_connections.size() >= MaxConnections && !makeRoom())
            break;
        adopt(m_tcp->nextPendingConnection());
    }
    // At the limit, further senders wait in the listen queue (their records in the
    // system's buffers) until a connection ends; none is taken and then dropped. Only
    // while some connection is in the middle of a record are they let in, each taking
    // the place of one such.
    bool incomplete = false;
    for (const Connection &c : std::as_const(m_connections))
        incomplete = incomplete || c.recordStarted != 0;
    if (m_connections.size() >= MaxConnections && !incomplete)
        m_tcp->pauseAccepting();
    else
        m_tcp->resumeAccepting();
}

// Closes the connection whose record has been arriving longest; false when every
// connection is between records.
bool ExternalApi::makeRoom()
{
    QTcpSocket *oldest = nullptr;
    quint64 first = 0;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it)
        if (it->recordStarted != 0 && (first == 0 || it->recordStarted < first)) {
            first = it->recordStarted;
            oldest = it.key();
        }
    if (!oldest)
        return false;
    emit recordRefused(QStringLiteral("Registro incompleto: conexión cerrada para dar paso a otra"));
    dropConnection(oldest);
    return true;
}

void ExternalApi::adopt(QTcpSocket *s)
{
    Connection &c = m_connections[s];
    c.deadline = new QTimer(s);
    c.deadline->setSingleShot(true);
    connect(c.deadline, &QTimer::timeout, this, [this, s] {
        auto it = m_connections.find(s);
        if (it == m_connections.end() || it->recordStarted == 0)
            return;
        emit recordRefused(QStringLiteral("Registro incompleto: conexión cerrada al no llegar entero en %1 s")
                               .arg(m_stalledRecordMs / 1000.0));
        dropConnection(s);
    });
    connect(s, &QTcpSocket::readyRead, this, [this, s] { readConnection(s); });
    connect(s, &QTcpSocket::disconnected, this, [this, s] { finishConnection(s); });
    // A connection that waited may already hold its record, or have been closed by its
    // sender: what it holds is read once the accepting is done.
    QMetaObject::invokeMethod(
        this,
        [this, s] {
            if (!m_connections.contains(s))
                return;
            readConnection(s);
            if (m_connections.contains(s) && s->state() == QAbstractSocket::UnconnectedState)
                finishConnection(s);
        },
        Qt::QueuedConnection);
}

void ExternalApi::finishConnection(QTcpSocket *s)
{
    readConnection(s); // what arrived with the close
    auto it = m_connections.find(s);
    if (it == m_connections.end())
        return;
    const bool incomplete = !it->splitter.pending().trimmed().isEmpty();
    m_connections.erase(it);
    s->disconnect(this);
    s->deleteLater();
    if (incomplete)
        emit recordRefused(QStringLiteral("Registro sin <EOR> al cerrar la conexión"));
    slotFreed();
}

void ExternalApi::slotFreed()
{
    // Queued: the connection's own handler is still on the stack.
    QMetaObject::invokeMethod(this, &ExternalApi::acceptConnections, Qt::QueuedConnection);
}

// Hands on the records the receipt completes. The deadline of a record runs from its first
// byte: more bytes of the same record never move it, a new record starts its own.
void ExternalApi::readConnection(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const QList<QByteArray> records = it->splitter.append(socket->readAll());
    const bool overflowed = it->splitter.overflowed();
    for (const QByteArray &record : records) {
        handle(record, true);
        if (!m_connections.contains(socket)) // the handler closed the interface
            return;
    }
    if (overflowed) {
        emit recordRefused(QStringLiteral("Registro de más de 64 KiB: conexión cerrada"));
        dropConnection(socket);
        return;
    }
    it = m_connections.find(socket);
    if (it->splitter.pending().trimmed().isEmpty()) {
        it->recordStarted = 0;
        it->deadline->stop();
    } else if (!records.isEmpty() || it->recordStarted == 0) {
        const bool wasBetween = it->recordStarted == 0;
        it->recordStarted = ++m_recordStarts;
        it->deadline->start(m_stalledRecordMs);
        // Senders waiting for a place may now take this one's.
        if (wasBetween && m_connections.size() >= MaxConnections)
            slotFreed();
    }
}

void ExternalApi::dropConnection(QTcpSocket *socket)
{
    if (!m_connections.remove(socket))
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    slotFreed();
}

void ExternalApi::readDatagrams()
{
    UdpListener *listener = m_udp;
    if (!listener)
        return;
    for (const QByteArray &d : listener->take()) {
        const std::optional<QByteArray> record = datagramRecord(d);
        if (!record)
            continue;
        handle(*record, false);
        if (m_udp != listener) // the handler closed the interface
            return;
    }
}

void ExternalApi::handle(const QByteArray &record, bool overTcp)
{
    QString why;
    if (const std::optional<Contact> c = readExternalRecord(record, &why))
        emit contactReceived(*c, overTcp);
    else
        emit recordRefused(why);
}

} // namespace zvk::services
