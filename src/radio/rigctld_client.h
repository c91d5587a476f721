#pragma once
// The rig-control layer over Hamlib's network daemon rigctld.
//
// Wire protocol (rigctld's "extended response" form, one TCP connection):
//   request:  '+' command [' ' arguments] '\n', ASCII
//     "+\dump_state"       version check: the first value line is the daemon's protocol
//                          version; 0 and 1 are accepted
//     "+f" / "+F <hz>"     read / write the frequency (whole hertz)
//     "+m" / "+M <mode> 0" read / write the mode (Hamlib name, passband 0 = the rig's
//                          default)
//     "+t" / "+T <0|1>"    read / write PTT
//   reply:    the echoed command name ending in ':', then zero or more lines
//             "Key: value" (or bare values for dump_state), ended by the line "RPRT <n>";
//             n = 0 is success, a negative n a Hamlib error code. Lines end in '\n'.
//             Replies arrive in request order.
//
// Flow: one request is in flight at a time; the rest wait in a queue ordered PTT first,
// then writes, then reads, each in arrival order. A poll is two reads ("+f", "+m") and is
// not queued again while one is pending. Every request gets a reply deadline (1.5 s by
// default): a daemon that is gone, refuses, closes or stops answering takes the link down
// with linkDown(), so a stalled rig never freezes the caller and is noticed within 2 s.
#include "radio/rig_control.h"
#include "radio/rigctld_reply.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QStringList>
#include <QTimer>
#include <deque>

class QTcpSocket;

namespace zvk {

class RigctldClient : public RigControl
{
    Q_OBJECT
public:
    static constexpr int kDefaultReplyTimeoutMs = 1500;
    static constexpr int kMinProtocol = 0;
    static constexpr int kMaxProtocol = 1;

    explicit RigctldClient(QObject *parent = nullptr);
    ~RigctldClient() override;

    void setEndpoint(const QString &host, quint16 port);
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    void setReplyTimeout(int ms) { m_replyTimeoutMs = ms; }
    // While opening, a refused connection is tried again every 100 ms for this long (for a
    // daemon the program has just started). 0: no retry.
    void setConnectRetryWindow(int ms) { m_retryWindowMs = ms; }

    void open() override;
    void close() override;
    State state() const override { return m_state; }

    void poll() override;
    void setSimplexMode(qint64 hz) override;
    void setMode(quint32 bits) override;
    void setTx(quint32 value) override;
    void readTx() override;

    // Requests waiting or in flight (for tests and the benchmark).
    int pending() const { return int(m_queue.size()) + (m_inFlight ? 1 : 0); }

private:
    enum class Kind { Version, ReadFreq, ReadMode, WriteFreq, WriteMode, WritePtt, ReadPtt };
    struct Request
    {
        Kind kind;
        QByteArray line;
        int priority; // lower goes first
    };

    void enqueue(Kind kind, QByteArray line);
    void sendNext();
    void onConnected();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onDeadline();
    void handle(const Request &req, const rigctld::Reply &reply);
    void fail(const QString &reason);
    void resetSocket();

    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port = 4532;
    int m_replyTimeoutMs = kDefaultReplyTimeoutMs;
    int m_retryWindowMs = 0;
    qint64 m_retryUntil = 0;
    State m_state = State::Down;
    QTcpSocket *m_socket = nullptr;
    QTimer m_deadline;
    QTimer m_retry;
    std::deque<Request> m_queue;
    bool m_inFlight = false;
    Request m_current{};
    rigctld::ReplyReader m_replies;
    bool m_pollPending = false;
    qint64 m_polledHz = 0;
    bool m_polledHzValid = false;
};

} // namespace zvk
