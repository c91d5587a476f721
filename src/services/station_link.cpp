#include "services/station_link.h"

#include "core/logbook_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace zvk::services {

namespace {

// A slave that stops reading is dropped before its unsent texts grow without end.
constexpr qint64 kMaxUnsentBytes = 4 * kMaxLinkLogTextBytes;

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
