#include "services/station_link.h"

#include "core/logbook_files.h"
#include "platform/net_error_texts.h"
#include "services/peer_intake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace zvk::services {

namespace {

// What is handed to a socket at a time: the rest of a queue waits until the peer takes it.
constexpr qint64 kWritePiece = 64 * 1024;
// What is taken off a socket at a time, and how long the reading goes on before the window
// answers; a socket holds at most kReadBuffer unread (the peer waits for the rest).
constexpr qint64 kLinkReadPiece = 64 * 1024;
constexpr int kLinkReadSliceMs = 50;
constexpr qint64 kReadBuffer = 1024 * 1024;

} // namespace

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
        m_error = listenErrorText(*m_server, port);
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

int StationLink::slaveCount() const
{
    int n = 0;
    for (const QPointer<QTcpSocket> &s : m_slaves)
        if (auto it = m_connections.constFind(s.data()); s && it != m_connections.cend() && it->identified)
            ++n;
    return n;
}

int StationLink::pendingCount() const
{
    int n = 0;
    for (const QPointer<QTcpSocket> &s : m_slaves)
        if (auto it = m_connections.constFind(s.data()); s && it != m_connections.cend() && !it->identified)
            ++n;
    return n;
}

void StationLink::acceptSlaves()
{
    while (QTcpSocket *s = m_server->nextPendingConnection()) {
        if (pendingCount() >= kMaxLinkPending && !makeRoomInPool()) {
            s->abort();
            s->deleteLater();
            continue;
        }
        // A master receives records, "ZVDesktop" and the name request: all small.
        addConnection(s, LinkMessageReader(kMaxLinkMessageBytes, kMaxLinkMessageBytes), true);
        m_slaves.append(s);
        Connection &c = m_connections[s];
        c.since.start();
        c.identify = new QTimer(s);
        c.identify->setSingleShot(true);
        connect(c.identify, &QTimer::timeout, this, [this, s] {
            if (auto it = m_connections.constFind(s); it != m_connections.cend() && !it->identified)
                drop(s); // never said what it is: not a slave, and nothing to tell
        });
        c.identify->start(m_limits.identifyMs);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] { closedByPeer(s); });
        connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::RemoteHostClosedError || !m_connections.contains(s))
                return; // told as a disconnection
            dropPeer(s, socketErrorText(*s));
        });
        // The newcomer gets the open log's configuration text.
        sendOpenLogFile(s, 'e');
    }
}

// The pool is full: the oldest connection still to say what it is goes, once it has had
// its grace time; false when every one is younger than that.
bool StationLink::makeRoomInPool()
{
    QTcpSocket *oldest = nullptr;
    qint64 age = -1;
    for (const QPointer<QTcpSocket> &s : std::as_const(m_slaves)) {
        auto it = m_connections.constFind(s.data());
        if (!s || it == m_connections.cend())
            continue;
        const Connection &c = *it;
        if (!c.identified && c.since.elapsed() >= m_limits.graceMs && c.since.elapsed() > age) {
            age = c.since.elapsed();
            oldest = s.data();
        }
    }
    if (!oldest)
        return false;
    drop(oldest);
    return true;
}

// The connection said it is a slave: it takes a slave's place, or is closed when none is
// left. False when it was closed.
bool StationLink::identify(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return false;
    if (it->identified || !it->fromSlave)
        return true;
    if (slaveCount() >= kMaxLinkSlaves && !makeRoomForSlave(socket)) {
        drop(socket);
        emit messageRefused(QStringLiteral("Demasiados esclavos conectados: conexión rechazada"));
        return false;
    }
    it = m_connections.find(socket); // a place made may have moved it
    it->identified = true;
    it->identify->stop();
    emit slaveJoined(socket->peerAddress().toString());
    return true;
}

void StationLink::addConnection(QTcpSocket *socket, LinkMessageReader reader, bool fromSlave)
{
    Connection c(std::move(reader));
    c.fromSlave = fromSlave;
    c.quiet = new QTimer(socket);
    c.quiet->setSingleShot(true);
    c.quiet->setInterval(kLinkReceiptGapMs);
    connect(c.quiet, &QTimer::timeout, this, [this, socket] { flushQuiet(socket); });
    c.stall = new QTimer(socket);
    c.stall->setSingleShot(true);
    connect(c.stall, &QTimer::timeout, this, [this, socket] { watchIntake(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket](qint64 n) {
        if (auto it = m_connections.find(socket); it != m_connections.end()) {
            if (!it->firstHanded.isValid())
                it->firstHanded.start();
            it->handed += n;
        }
        pump(socket);
    });
    socket->setReadBufferSize(kReadBuffer);
    m_connections.insert(socket, std::move(c));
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
        if (s == m_client)
            closedByPeer(s);
    });
    connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
        if (s != m_client || (m_clientUp && e == QAbstractSocket::RemoteHostClosedError))
            return; // a closed connection is told by `disconnected`
        const QString why = socketErrorText(*s);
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
    // A copy: a peer dropped on the way leaves the list, and every other still gets it.
    const QList<QPointer<QTcpSocket>> peers = m_slaves;
    for (const QPointer<QTcpSocket> &s : peers)
        if (s)
            send(s, record);
    if (isConnectedToMaster())
        send(m_client, record);
}

void StationLink::send(QTcpSocket *socket, const QByteArray &message)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (it->recordBytes + message.size() > m_limits.peerRecordBytes) {
        // A peer that reads nothing is let go rather than buffered without end.
        dropPeer(socket, QStringLiteral("El esclavo no recibe datos"));
        return;
    }
    it->recordBytes += message.size();
    it->out.push_back(Outgoing{message, false, 0});
    pump(socket);
}

// The open log's text of that kind ('e' configuration, 'v' grid), read again only when
// its file changed; empty when no log is open or the file cannot be read.
QByteArray StationLink::textOf(char kind)
{
    const QString zde = m_openZde ? m_openZde() : QString();
    if (zde.isEmpty())
        return {};
    TextCopy &t = m_texts[kind == 'e' ? 0 : 1];
    const QString path = kind == 'e' ? zde : logbook::gridPathOf(zde);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxLinkLogTextBytes)
        return {};
    if (t.path != path || t.modified != info.lastModified() || t.size != info.size()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        t.bytes = f.readAll();
        t.path = path;
        t.modified = info.lastModified();
        t.size = info.size();
    }
    return t.bytes;
}

void StationLink::sendOpenLogFile(QTcpSocket *socket, char kind)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // One copy of a text on its way to a peer at a time: a repeated request is the same one.
    for (const Outgoing &o : it->out)
        if (o.kind == kind)
            return;
    if (it->wanted.contains(kind))
        return;
    if (!queueText(socket, kind))
        it->wanted.append(kind); // served when the texts waiting for others leave room
}

// Queues the text when the texts waiting for every peer leave room for it.
bool StationLink::queueText(QTcpSocket *socket, char kind)
{
    const QByteArray text = textOf(kind);
    if (text.isEmpty())
        return true; // nothing to send
    if (textBytesQueued(&text) > m_limits.totalTextBytes)
        return false;
    m_connections[socket].out.push_back(Outgoing{text, true, kind});
    pump(socket);
    return true;
}

// The texts waiting in every queue, each shared copy counted once (and `adding` with them
// when it is not among them yet).
qint64 StationLink::textBytesQueued(const QByteArray *adding) const
{
    QSet<const char *> seen;
    qint64 total = 0;
    auto count = [&](const QByteArray &b) {
        if (!b.isEmpty() && !seen.contains(b.constData())) {
            seen.insert(b.constData());
            total += b.size();
        }
    };
    for (const Connection &c : m_connections)
        for (const Outgoing &o : c.out)
            if (o.text)
                count(o.bytes);
    if (adding)
        count(*adding);
    return total;
}

qint64 StationLink::queuedBytes() const
{
    qint64 total = textBytesQueued();
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
        total += it->recordBytes + it.key()->bytesToWrite();
    return total;
}

// Hands the socket the next pieces of the queue while it holds less than a piece; a queue
// that does not move for stallMs drops its peer.
void StationLink::pump(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    bool textLeft = false;
    while (!it->out.empty() && socket->bytesToWrite() < kWritePiece
           && socket->state() == QAbstractSocket::ConnectedState) {
        Outgoing &o = it->out.front();
        const qint64 n = std::min<qint64>(kWritePiece, o.bytes.size() - it->sentOfFirst);
        socket->write(o.bytes.constData() + it->sentOfFirst, n);
        it->sentOfFirst += n;
        if (it->sentOfFirst < o.bytes.size())
            continue;
        if (o.text)
            textLeft = true;
        else
            it->recordBytes -= o.bytes.size();
        it->out.pop_front();
        it->sentOfFirst = 0;
    }
    // Something waits for the peer: its time runs from now unless it was already running
    // (more to send never restarts it; only the peer taking bytes does).
    if ((!it->out.empty() || socket->bytesToWrite() > 0) && !it->stall->isActive()) {
        it->lastTaken.start();
        it->stall->start(std::clamp(m_limits.stallMs / 8, 10, 1000));
    }
    if (textLeft)
        QMetaObject::invokeMethod(this, &StationLink::serveWaitingTexts, Qt::QueuedConnection);
}

// What the peer has taken of the bytes handed to the system; `waiting` tells whether
// anything is still on its way to it (queued here, in the socket, or in either system).
qint64 StationLink::takenByPeer(QTcpSocket *socket, bool *waiting)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return 0;
    const PeerIntake in = peerIntake(*socket);
    const qint64 unread = in.unread.value_or(0);
    if (waiting)
        *waiting = !it->out.empty() || socket->bytesToWrite() > 0 || in.unacknowledged > 0 || unread > 0;
    return it->handed - in.unacknowledged - unread;
}

// Looks at what the peer took while something waits for it: a peer that took nothing for
// stallMs is dropped; once nothing waits the looking stops until something is sent again.
void StationLink::watchIntake(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    bool waiting = false;
    const qint64 taken = takenByPeer(socket, &waiting);
    if (taken > it->taken) {
        it->taken = taken;
        it->lastTaken.start();
    }
    if (!waiting)
        return;
    if (it->lastTaken.elapsed() >= m_limits.stallMs) {
        dropPeer(socket, QStringLiteral("El esclavo no recibe datos"));
        return;
    }
    it->stall->start(std::clamp(m_limits.stallMs / 8, 10, 1000));
}

// Every slave's place is taken: the slave that has read nothing of what it was sent, and
// has had graceMs since it was first sent something, gives its place up (the longest
// there first). False when every slave has read, or is new.
bool StationLink::makeRoomForSlave(QTcpSocket *newcomer)
{
    QTcpSocket *idle = nullptr;
    qint64 age = -1;
    const QList<QPointer<QTcpSocket>> peers = m_slaves;
    for (const QPointer<QTcpSocket> &s : peers) {
        auto it = m_connections.find(s.data());
        if (!s || s == newcomer || it == m_connections.end() || !it->identified || it->handed <= 0
            || it->firstHanded.elapsed() < m_limits.graceMs || it->since.elapsed() <= age)
            continue;
        if (takenByPeer(s.data()) <= 0) {
            age = it->since.elapsed();
            idle = s.data();
        }
    }
    if (!idle)
        return false;
    dropPeer(idle, QStringLiteral("El esclavo no lee lo que se le envía: deja su lugar a otro"));
    return true;
}

// Texts that waited for room, in the order of the connections that asked.
void StationLink::serveWaitingTexts()
{
    const QList<QPointer<QTcpSocket>> peers = m_slaves;
    for (const QPointer<QTcpSocket> &s : peers) {
        if (!s || !m_connections.contains(s.data()))
            continue;
        while (!m_connections[s.data()].wanted.isEmpty()) {
            const char kind = m_connections[s.data()].wanted.front();
            if (!queueText(s.data(), kind))
                return;
            m_connections[s.data()].wanted.remove(0, 1);
        }
    }
}

// A peer let go for what it did (or failed to do); a slave's going is announced.
void StationLink::dropPeer(QTcpSocket *socket, const QString &why)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const bool slave = it->fromSlave && it->identified;
    const bool client = socket == m_client;
    drop(socket);
    if (slave)
        emit slaveFailed(why);
    else if (client)
        emit disconnectedFromMaster();
}

void StationLink::drop(QTcpSocket *socket)
{
    if (socket == m_client) {
        disconnectFromMaster();
        return;
    }
    const bool heldTexts = m_connections.contains(socket) && !m_connections[socket].out.empty();
    m_connections.remove(socket);
    if (heldTexts)
        QMetaObject::invokeMethod(this, &StationLink::serveWaitingTexts, Qt::QueuedConnection);
    m_slaves.removeAll(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// Takes what the connection delivered a piece at a time and handles the messages it
// completes, for at most kLinkReadSliceMs: a long stream of records is read in slices with
// the window answering between them, the rest of it waiting in the socket.
void StationLink::read(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->readScheduled)
        return;
    const bool fromSlave = it->fromSlave;
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        for (;;) {
            it = m_connections.find(socket); // a handler may have closed the connection
            if (it == m_connections.end())
                return;
            QByteArray message;
            if (!it->reader.next(&message))
                break;
            handle(socket, fromSlave, message);
            if (slice.elapsed() >= kLinkReadSliceMs)
                break;
        }
        it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        if (it->reader.overflowed())
            break;
        if (slice.elapsed() >= kLinkReadSliceMs) {
            // The rest in the next slice, once the window has answered.
            it->readScheduled = true;
            it->quiet->stop();
            QTimer::singleShot(0, socket, [this, socket] {
                if (auto c = m_connections.find(socket); c != m_connections.end()) {
                    c->readScheduled = false;
                    read(socket);
                }
            });
            return;
        }
        if (socket->bytesAvailable() <= 0)
            break;
        if (!it->reader.append(socket->read(kLinkReadPiece))) {
            drop(socket);
            emit messageRefused(QStringLiteral("Mensaje de más de %1 KiB: conexión cerrada")
                                    .arg((fromSlave ? kMaxLinkMessageBytes : kMaxLinkLogTextBytes) / 1024));
            if (!fromSlave)
                emit disconnectedFromMaster();
            return;
        }
    }
    if (it->reader.overflowed()) {
        drop(socket);
        emit messageRefused(QStringLiteral("Mensaje demasiado largo: conexión cerrada"));
        if (!fromSlave)
            emit disconnectedFromMaster();
        return;
    }
    if (it->closing) {
        // Everything it sent before closing is read: a text is whole at the close.
        QByteArray message;
        if (it->reader.flush(&message))
            handle(socket, fromSlave, message);
        if (!m_connections.contains(socket))
            return;
        const bool slave = fromSlave && m_connections.constFind(socket)->identified;
        const bool wasUp = socket == m_client && m_clientUp;
        drop(socket);
        if (slave)
            emit slaveLeft();
        else if (wasUp)
            emit disconnectedFromMaster();
        return;
    }
    if (it->reader.waitsForQuiet())
        it->quiet->start();
    else
        it->quiet->stop();
}

// The peer closed: what it sent before is read first (in slices), then it goes.
void StationLink::closedByPeer(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->closing)
        return;
    it->closing = true;
    it->quiet->stop();
    if (!it->readScheduled)
        read(socket);
}

void StationLink::handle(QTcpSocket *socket, bool fromSlave, const QByteArray &message)
{
    switch (linkMessageKind(message)) {
    case LinkMessageKind::LogRecord: {
        if (fromSlave && !identify(socket))
            return;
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
            if (message.trimmed().compare(logBookNameRequest(), Qt::CaseInsensitive) != 0 || !identify(socket))
                return;
            if (!zde.isEmpty())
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
            if (identify(socket))
                sendOpenLogFile(socket, 'v');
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
