/*
 * Keeps one TCP connection to a cluster node. It turns incoming bytes into lineReceived and
 * spotReceived signals and answers the node's log-in prompts with the call and password given to
 * open. Every teardown cuts the socket's signals, aborts it and nulls m_socket, and the handlers
 * compare m_socket to notice when it was replaced mid-call. m_wasConnected decides how an end is
 * reported: closed once a connection was made, failed with the error text when the attempt fails.
 * Reading runs in time slices, so a flood of data does not stall the window.
 */
#include "radio/cluster_session.h"

#include "platform/codepage.h"
#include "platform/net_error_texts.h"
#include "platform/numbers.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

namespace zvk {

ClusterSession::ClusterSession(QObject *parent) : QObject(parent) {}

ClusterSession::~ClusterSession()
{
    // Signals are cut first so that those abort sends never reach a session being destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

std::optional<ClusterSession::Node> ClusterSession::parseNode(const QString &text)
{
    QString t = text.trimmed();
    Node node;
    // The last ':' is the separator: "node:7300" gives host "node" and port 7300. Without a ':',
    // the first space is used, as in "node 7300". Without either, the whole text is the host and
    // the port keeps Node's default.
    qsizetype sep = t.lastIndexOf(QLatin1Char(':'));
    if (sep < 0)
        sep = t.indexOf(QLatin1Char(' '));
    if (sep >= 0) {
        const auto port = toWholeNumber(t.mid(sep + 1).trimmed());
        // A port of 0, one above 65535, or one that is not a number makes the whole text invalid.
        if (!port || *port <= 0 || *port > 65535)
            return std::nullopt;
        node.port = quint16(*port);
        t = t.left(sep).trimmed();
    }
    // A host still holding a space is rejected, as in "a b:23".
    if (t.isEmpty() || t.contains(QLatin1Char(' ')))
        return std::nullopt;
    node.host = t;
    return node;
}

bool ClusterSession::isOpen() const
{
    return m_socket && m_socket->state() != QAbstractSocket::UnconnectedState;
}

void ClusterSession::open(const QString &host, quint16 port, const QString &call,
                          const QString &password)
{
    // The old connection is dropped silently, since its signals are cut first. deleteLater is used
    // because open can run inside a slot reached from that socket's own readyRead.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_splitter.clear();
    m_call = call;
    // Log-in state is reset so that the new node's prompts are answered afresh.
    m_password = password;
    m_callSent = false;
    m_passwordSent = false;
    m_wasConnected = false;
    m_readScheduled = false;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        // This is set only once connected; onError and onDisconnected use it to choose between
        // failed and closed.
        m_wasConnected = true;
        emit connected();
    });
    // A flood waits in the system's buffers rather than in the program's memory.
    m_socket->setReadBufferSize(kReadBuffer);
    connect(m_socket, &QTcpSocket::readyRead, this, &ClusterSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ClusterSession::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ClusterSession::onError);
    emit connecting();
    m_socket->connectToHost(host, port);
}

void ClusterSession::close()
{
    if (!m_socket)
        return;
    // A graceful close: the disconnected signal later runs onDisconnected.
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->disconnectFromHost();
        return;
    }
    // While looking up or connecting, no disconnected signal follows. onDisconnected is therefore
    // called directly, and the flag makes it report closed.
    m_wasConnected = true; // an attempt given up also ends as closed
    onDisconnected();
}

void ClusterSession::onReadyRead()
{
    QTcpSocket *s = m_socket;
    // While a continuation is pending, readyRead calls are left to it, so lines keep their order.
    if (!s || m_readScheduled)
        return;
    QElapsedTimer slice;
    slice.start();
    while (s->bytesAvailable() > 0) {
        // At most kReadPiece bytes are read per pass.
        for (const QString &line : m_splitter.feed(s->read(kReadPiece))) {
            takeLine(line);
            // The signals from takeLine can lead to close or open, which drop or replace m_socket,
            // so reading stops.
            if (m_socket != s)
                return;
        }
        if (slice.elapsed() >= kReadSliceMs && s->bytesAvailable() > 0) {
            // The rest in the next slice, once the window has answered.
            m_readScheduled = true;
            // With s as context, the call is dropped if the socket is destroyed first; the check
            // inside covers a socket replaced but still alive.
            QTimer::singleShot(0, s, [this, s] {
                if (m_socket != s)
                    return;
                m_readScheduled = false;
                onReadyRead();
            });
            return;
        }
    }
}

void ClusterSession::takeLine(const QString &received)
{
    // A node's beeps and other control characters are no text.
    const QString line = withoutControls(received);
    switch (ClusterLineSplitter::promptOf(line)) {
    case ClusterLineSplitter::Prompt::Call:
        // Every call prompt is answered while a call is set, so a repeated prompt gets the call
        // again. The password goes at most once, and only after the call.
        if (!m_call.isEmpty()) {
            send(m_call);
            m_callSent = true;
        }
        break;
    case ClusterLineSplitter::Prompt::Password:
        if (m_callSent && !m_passwordSent) {
            send(m_password);
            m_passwordSent = true;
        }
        break;
    case ClusterLineSplitter::Prompt::None:
        break;
    }
    // The prompt is answered before the line is shown, and prompt lines are shown as well.
    emit lineReceived(line);
    if (const auto spot = parseSpot(line))
        emit spotReceived(*spot);
}

void ClusterSession::send(const QString &text)
{
    // The text goes out only while connected, ended by CR LF; otherwise it is dropped.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(cp1252::encode(text) + "\r\n");
}

void ClusterSession::onDisconnected()
{
    if (!m_socket)
        return;
    QTcpSocket *s = m_socket;
    // Bytes still buffered are read before the abort, so the node's last lines are shown.
    const QByteArray tail = s->bytesAvailable() > 0 ? s->readAll() : QByteArray();
    // m_socket is nulled first, so onDisconnected or onError re-entered from abort returns at
    // once.
    m_socket = nullptr;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
    for (const QString &line : m_splitter.feed(tail))
        takeLine(line);
    // Whatever the node sent without a final line end.
    const QString rest = m_splitter.flush();
    if (!rest.isEmpty())
        emit lineReceived(rest); // shown, but a line cut short is never a spot
    // An attempt that never connected reports nothing here; onError reports its failure.
    if (m_wasConnected)
        emit closed();
}

void ClusterSession::onError(QAbstractSocket::SocketError)
{
    if (!m_socket)
        return;
    // An error after connecting ends the session like a disconnect.
    if (m_wasConnected) {
        onDisconnected();
        return;
    }
    // The reason is taken while the socket is still the live one, before it is aborted and
    // dropped.
    const QString reason = socketErrorText(*m_socket);
    QTcpSocket *s = m_socket;
    m_socket = nullptr;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
    emit failed(reason);
}

} // namespace zvk
