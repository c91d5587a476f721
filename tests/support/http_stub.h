#pragma once
// A small HTTP server for tests, on 127.0.0.1 and a free port: it answers each GET from a
// handler given the request's path and decoded query, and records the requests. A
// handler may answer nothing (the connection stays open, to test time-outs).
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zvktest {

struct HttpRequest
{
    QString path;
    QUrlQuery query;
    QByteArray rawTarget; // the request target as sent
};

struct HttpAnswer
{
    HttpAnswer(int status_ = 200, QByteArray body_ = {}, QByteArray contentType_ = "text/xml; charset=utf-8",
               QByteArray headers_ = {})
        : status(status_), body(std::move(body_)), contentType(std::move(contentType_)), headers(std::move(headers_))
    {
    }
    int status;
    QByteArray body;
    QByteArray contentType;
    QByteArray headers;         // further header lines, each ending in "\r\n" ("Location: ...\r\n")
    bool announceLength = true; // false: no Content-Length, the body ends when the connection closes
    int delayMs = 0;            // the answer is written only after this long
    bool held = false;          // the answer waits until releaseHeld()
};

class HttpStub : public QObject
{
public:
    // nullopt: never answer.
    using Handler = std::function<std::optional<HttpAnswer>(const HttpRequest &)>;

    explicit HttpStub(Handler handler = {}) : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
    }

    void setHandler(Handler h) { m_handler = std::move(h); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    quint16 port() const { return m_server.serverPort(); }
    QList<HttpRequest> requests;

    // Writes the answers kept back (HttpAnswer::held); how many.
    int releaseHeld()
    {
        const auto held = std::exchange(m_held, {});
        for (const auto &[socket, out] : held)
            if (socket)
                answer(socket, out);
        return int(held.size());
    }
    int heldCount() const { return int(m_held.size()); }

private:
    void onRead(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buf.left(end);
        buf.remove(0, end + 4);
        const QList<QByteArray> line = head.split('\n').first().trimmed().split(' ');
        if (line.size() < 2)
            return;
        HttpRequest req;
        req.rawTarget = line[1];
        const QUrl url(QString::fromLatin1(line[1]), QUrl::StrictMode);
        req.path = url.path();
        req.query = QUrlQuery(url);
        requests.append(req);
        const std::optional<HttpAnswer> a = m_handler ? m_handler(req) : std::optional<HttpAnswer>(HttpAnswer{404, "", "text/plain"});
        if (!a)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a->status) + " X\r\nContent-Type: " + a->contentType + "\r\n";
        if (a->announceLength)
            out += "Content-Length: " + QByteArray::number(a->body.size()) + "\r\n";
        out += a->headers + "Connection: close\r\n\r\n" + a->body;
        if (a->held) {
            m_held.push_back({QPointer<QTcpSocket>(s), out});
            return;
        }
        if (a->delayMs <= 0) {
            answer(s, out);
            return;
        }
        QTimer::singleShot(a->delayMs, s, [s, out] { answer(s, out); });
    }
    static void answer(QTcpSocket *s, const QByteArray &out)
    {
        s->write(out);
        s->disconnectFromHost();
    }

    Handler m_handler;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

} // namespace zvktest
