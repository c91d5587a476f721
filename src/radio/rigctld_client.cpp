/*
 * Implements RigControl over one TCP connection to rigctld. open() creates the socket and arms a
 * deadline covering the retry window plus one reply timeout. Once connected, a version request is
 * sent first, and the link is Up only when its reply passes the protocol check. Requests go
 * through enqueue, which orders them by priority, into sendNext, which sends one at a time and
 * re-arms the deadline. onReadyRead feeds bytes to the ReplyReader and passes each complete reply
 * to handle with the request that was in flight. Each failure goes through fail(), which clears
 * all state in resetSocket and emits linkDown unless the link was already Down.
 */
#include "radio/rigctld_client.h"

#include "platform/net_error_texts.h"
#include "platform/numbers.h"
#include "radio/rig_modes.h"

#include <QDateTime>
#include <QTcpSocket>
#include <cmath>

namespace zvk {

namespace {

constexpr int kRetryStepMs = 100;

} // namespace

RigctldClient::RigctldClient(QObject *parent) : RigControl(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &RigctldClient::onDeadline);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // The retry acts only while still Connecting with a socket; resetSocket also stops it.
        if (m_socket && m_state == State::Connecting)
            m_socket->connectToHost(m_host, m_port);
    });
}

RigctldClient::~RigctldClient() { resetSocket(); }

void RigctldClient::setEndpoint(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
}

void RigctldClient::open()
{
    // A call while Connecting or Up is ignored.
    if (m_state != State::Down)
        return;
    resetSocket();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &RigctldClient::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &RigctldClient::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &RigctldClient::onSocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &RigctldClient::onDisconnected);
    m_state = State::Connecting;
    // Example: a 2000 ms window and a 1500 ms timeout retry refusals until 2000 ms after open, and
    // give up the whole attempt at 3500 ms.
    m_retryUntil = QDateTime::currentMSecsSinceEpoch() + m_retryWindowMs;
    m_deadline.start(m_retryWindowMs + m_replyTimeoutMs);
    m_socket->connectToHost(m_host, m_port);
}

void RigctldClient::close() { resetSocket(); }

void RigctldClient::resetSocket()
{
    m_deadline.stop();
    m_retry.stop();
    m_queue.clear();
    m_inFlight = false;
    m_pollPending = false;
    m_replies.clear();
    m_state = State::Down;
    if (m_socket) {
        QTcpSocket *s = m_socket;
        m_socket = nullptr;
        // Disconnecting first keeps the signals abort raises from re-entering these handlers.
        // deleteLater is used because this can run inside one of the socket's own signal handlers.
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void RigctldClient::fail(const QString &reason)
{
    // A second failure, or close() while Down, emits nothing; close itself never emits linkDown.
    const bool wasDown = m_state == State::Down;
    resetSocket();
    if (!wasDown)
        emit linkDown(reason);
}

void RigctldClient::onConnected()
{
    m_deadline.stop();
    // The queue is empty here, because enqueue refuses requests until Up; priority -1 keeps the
    // version check ahead of everything.
    m_queue.push_front({Kind::Version, QByteArrayLiteral("+\\dump_state\n"), -1});
    sendNext();
}

void RigctldClient::onSocketError(QAbstractSocket::SocketError error)
{
    // Retries only on refusal while connecting, and only if another 100 ms step ends before
    // m_retryUntil; with 50 ms left, the error fails the link instead. The overall deadline keeps
    // running across retries.
    if (m_state == State::Connecting && error == QAbstractSocket::ConnectionRefusedError
        && QDateTime::currentMSecsSinceEpoch() + kRetryStepMs < m_retryUntil) {
        m_socket->abort();
        m_retry.start(kRetryStepMs);
        return;
    }
    // A remote close reported as an error gets the same treatment and message as disconnected.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    fail(m_socket ? socketErrorText(*m_socket) : QStringLiteral("rigctld"));
}

void RigctldClient::onDisconnected() { fail(QStringLiteral("rigctld ha cerrado la conexión")); }

void RigctldClient::onDeadline()
{
    // Connecting with nothing in flight means TCP never connected; the version request in flight
    // unanswered means the daemon is silent.
    fail(m_state == State::Connecting && !m_inFlight
             ? QStringLiteral("No se puede conectar con rigctld")
             : QStringLiteral("rigctld no responde"));
}

void RigctldClient::enqueue(Kind kind, QByteArray line)
{
    // Requests made before the link is Up, or after it went down, are dropped without a signal.
    if (m_state != State::Up)
        return;
    // PTT is 0, writes 1, reads 2. A new request goes after every queued one of equal or lower
    // number. Example: with [ReadFreq, ReadMode] queued, setTx gives [WritePtt, ReadFreq,
    // ReadMode].
    int priority = 2;
    if (kind == Kind::WritePtt || kind == Kind::ReadPtt)
        priority = 0;
    else if (kind == Kind::WriteFreq || kind == Kind::WriteMode)
        priority = 1;
    auto it = m_queue.begin();
    while (it != m_queue.end() && it->priority <= priority)
        ++it;
    m_queue.insert(it, Request{kind, std::move(line), priority});
    sendNext();
}

void RigctldClient::sendNext()
{
    if (m_inFlight || m_queue.empty() || !m_socket)
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    m_inFlight = true;
    // The reader must expect before the write, or the echo would be dropped as unsolicited.
    m_replies.expect();
    m_socket->write(m_current.line);
    m_deadline.start(m_replyTimeoutMs);
}

void RigctldClient::onReadyRead()
{
    QTcpSocket *socket = m_socket;
    if (!socket)
        return;
    m_replies.append(socket->readAll());
    // Stops as soon as the socket changes, because a handler may call fail (for example, on a
    // version mismatch).
    while (m_socket == socket) {
        std::optional<rigctld::Reply> reply = m_replies.next();
        if (!reply)
            break;
        m_inFlight = false;
        m_deadline.stop();
        // handle gets its own copy, because a slot reacting to its signals may enqueue, and
        // sendNext then overwrites m_current since m_inFlight is already false.
        const Request req = m_current;
        handle(req, *reply);
        if (m_socket != socket)
            return; // a handler closed or reopened the link
        sendNext();
    }
    // Overflow is checked only after every complete reply has been taken out.
    if (m_socket == socket && m_replies.overflowed())
        fail(QStringLiteral("Respuesta de rigctld no válida"));
}

void RigctldClient::handle(const Request &req, const rigctld::Reply &reply)
{
    // A non-zero RPRT is the rig's refusal; RPRT 0 is success, and a value that cannot be
    // read behind it is a reply not understood, not a refusal.
    const auto refused = [&](const char *what) {
        emit requestFailed(QString::fromLatin1(what),
                           reply.code != 0 ? QStringLiteral("RPRT %1").arg(reply.code)
                                           : QStringLiteral("respuesta no válida"));
    };
    switch (req.kind) {
    case Kind::Version: {
        const auto version = rigctld::protocolVersion(reply);
        if (!version || *version < kMinProtocol || *version > kMaxProtocol) {
            fail(QStringLiteral("Versión de rigctld no admitida"));
            return;
        }
        m_state = State::Up;
        emit linkUp();
        return;
    }
    case Kind::ReadFreq: {
        // Cleared first, so a failed frequency read keeps the following mode reply from reporting
        // an old frequency.
        m_polledHzValid = false;
        if (reply.code != 0) {
            refused("get_freq");
            return;
        }
        const auto hz = rigctld::frequencyHz(reply);
        if (!hz) {
            refused("get_freq");
            return;
        }
        m_polledHz = *hz;
        m_polledHzValid = true;
        return;
    }
    case Kind::ReadMode:
        // Cleared on any mode reply, even a refused one, so the next poll can be queued.
        m_pollPending = false;
        if (reply.code != 0) {
            refused("get_mode");
            return;
        }
        // polled is emitted only when this poll's frequency read succeeded.
        if (m_polledHzValid)
            emit polled(m_polledHz, rigmode::fromHamlib(rigctld::value(reply, QLatin1String("Mode"))));
        return;
    case Kind::ReadPtt: {
        if (reply.code != 0) {
            refused("get_ptt");
            return;
        }
        // A PTT value that cannot be read counts as receive.
        emit txRead(rigctld::ptt(reply).value_or(false) ? rigmode::kTx : rigmode::kRx);
        return;
    }
    case Kind::WriteFreq:
        if (reply.code != 0)
            refused("set_freq");
        return;
    case Kind::WriteMode:
        if (reply.code != 0)
            refused("set_mode");
        return;
    case Kind::WritePtt:
        if (reply.code != 0)
            refused("set_ptt");
        return;
    }
}

void RigctldClient::poll()
{
    if (m_state != State::Up || m_pollPending)
        return;
    m_pollPending = true;
    enqueue(Kind::ReadFreq, QByteArrayLiteral("+f\n"));
    enqueue(Kind::ReadMode, QByteArrayLiteral("+m\n"));
}

void RigctldClient::setSimplexMode(qint64 hz)
{
    const auto request = rigctld::setFrequencyRequest(hz);
    if (!request) {
        // The range check runs before enqueue, so this signal comes even while the link is down.
        emit requestFailed(QStringLiteral("set_freq"), QStringLiteral("frecuencia fuera de rango: %1 Hz").arg(hz));
        return;
    }
    enqueue(Kind::WriteFreq, *request);
}

void RigctldClient::setMode(quint32 bits)
{
    const auto mode = rigmode::toHamlib(bits);
    if (!mode) {
        emit requestFailed(QStringLiteral("set_mode"), rigmode::nombremodo(bits));
        return;
    }
    // Example: kUsb sends "+M USB 0\n".
    enqueue(Kind::WriteMode, "+M " + mode->toLatin1() + " 0\n");
}

void RigctldClient::setTx(quint32 value)
{
    // Any value other than kTx, including kRx or 0, turns PTT off.
    enqueue(Kind::WritePtt, value == rigmode::kTx ? QByteArrayLiteral("+T 1\n")
                                                  : QByteArrayLiteral("+T 0\n"));
}

void RigctldClient::readTx() { enqueue(Kind::ReadPtt, QByteArrayLiteral("+t\n")); }

} // namespace zvk
