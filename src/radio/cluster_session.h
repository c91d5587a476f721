#pragma once
// One connection to a DX Spider cluster node (telnet-style text over TCP).
//
// The node's stream is cut into lines (cluster_lines.h). The log-in is answered only when
// the node asks: the call after "login:" or "Please enter your call:", the password after
// "password:" (once, and only after the call was sent). What is sent is never echoed to
// the received lines, so the password is not shown. A flood is read in slices of at most
// kReadSliceMs, the window answering between them; what is not read yet waits in the
// socket (at most kReadBuffer of it in the program).
#include "radio/cluster_lines.h"
#include "radio/spot_parser.h"

#include <QAbstractSocket>
#include <QObject>

class QTcpSocket;

namespace zvk {

class ClusterSession : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 8000;
    static constexpr qint64 kReadPiece = 16 * 1024;
    static constexpr qint64 kReadBuffer = 256 * 1024;
    static constexpr int kReadSliceMs = 50;

    explicit ClusterSession(QObject *parent = nullptr);
    ~ClusterSession() override;

    // Starts a connection (an open one is closed first). connecting() is sent at once.
    void open(const QString &host, quint16 port, const QString &call, const QString &password);
    // Closes; closed() follows once the connection is gone.
    void close();
    bool isOpen() const;

    // "host", "host:port" or "host port" of a node line; port 8000 unless it names one.
    struct Node
    {
        QString host;
        quint16 port = kDefaultPort;
    };
    static std::optional<Node> parseNode(const QString &text);

signals:
    void connecting();
    void connected();
    // The connection ended, by the node, by the network or by close().
    void closed();
    // The attempt could not start or failed before it was up.
    void failed(const QString &reason);
    // Every received line (a spot line too), in order.
    void lineReceived(const QString &line);
    void spotReceived(const zvk::Spot &spot);

private:
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError);
    void takeLine(const QString &line);
    void send(const QString &text);

    QTcpSocket *m_socket = nullptr;
    ClusterLineSplitter m_splitter;
    QString m_call;
    QString m_password;
    bool m_callSent = false;
    bool m_passwordSent = false;
    bool m_wasConnected = false;
    bool m_readScheduled = false;
};

} // namespace zvk
