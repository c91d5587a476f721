#pragma once
// Peers for rig-control tests, on 127.0.0.1 only:
//   RigctldPeer   a real Hamlib rigctld (model 1, the dummy rig) on a free port;
//   ScriptedRig   a QTcpServer that answers rigctld's extended protocol from a script,
//                 records the requests and can be told to stop answering.
#include "radio/rig_modes.h"
#include "radio/rigctld_client.h"
#include "support/child_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace zvktest {

// A reply deadline for tests that do not test the deadline itself: wide enough that a
// loaded machine never takes a slow answer for a stalled daemon.
constexpr int kPatientReplyMs = 5000;

inline std::unique_ptr<zvk::RigctldClient> patientClient()
{
    auto c = std::make_unique<zvk::RigctldClient>();
    c->setReplyTimeout(kPatientReplyMs);
    return c;
}

inline quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// True when process `pid` itself listens on TCP port `port` (so a listener that another
// test started on the same port in the meantime is not taken for it).
inline bool processListensOn(qint64 pid, quint16 port)
{
    if (pid <= 0)
        return false;
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return false;
    QStringList inodes;
    const QString local = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray &raw : tcp.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(raw).simplified().split(QLatin1Char(' '));
        if (f.size() > 9 && f[1].endsWith(local) && f[3] == QLatin1String("0A")) // LISTEN
            inodes << QStringLiteral("socket:[%1]").arg(f[9]);
    }
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (inodes.contains(fd.symLinkTarget().section(QLatin1Char('/'), -1))
            || inodes.contains(QFile::symLinkTarget(fd.filePath())))
            return true;
    return false;
}

// Opens a second client on the rig on 127.0.0.1:port, as the operator's hand on the
// radio's dial would be; true once its link is up.
inline bool openDial(zvk::RigctldClient &dial, quint16 port)
{
    dial.setReplyTimeout(kPatientReplyMs);
    dial.setEndpoint(QStringLiteral("127.0.0.1"), port);
    QSignalSpy up(&dial, &zvk::RigControl::linkUp);
    dial.open();
    return up.wait(10000);
}

class RigctldPeer
{
public:
    // extra: more rigctld arguments ("-P", "RIG" gives the dummy rig a PTT).
    explicit RigctldPeer(QStringList extra = {"-P", "RIG"})
    {
        for (int attempt = 0; attempt < 3 && !m_ready; ++attempt) {
            m_port = freeTcpPort();
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            dieWithTest(m_process);
            m_process.start(QStringLiteral("rigctld"),
                            QStringList{"-m", "1", "-T", "127.0.0.1", "-t", QString::number(m_port)}
                                + extra);
            // Readiness is read from /proc, never by connecting: rigctld closes a leaving
            // client's descriptor more than once, so a probe that connects and leaves can
            // take with it the socket of the next client accepted in that instant. A port
            // another test's daemon took in the meantime makes this one exit at once: only
            // this daemon listening counts.
            m_ready = m_process.waitForStarted(30000)
                      && QTest::qWaitFor(
                          [this] {
                              return m_process.state() != QProcess::Running
                                     || processListensOn(m_process.processId(), m_port);
                          },
                          30000)
                      && processListensOn(m_process.processId(), m_port);
            if (!m_ready)
                stop();
        }
        m_idleThreads = threads();
    }
    ~RigctldPeer() { stop(); }
    bool ready() const { return m_ready; }
    quint16 port() const { return m_port; }
    // The daemon's threads: one, and one more for each client it serves.
    int threads() const
    {
        const qint64 pid = m_process.processId();
        if (pid <= 0)
            return 0;
        return int(QDir(QStringLiteral("/proc/%1/task").arg(pid))
                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                       .size());
    }
    // True once every client that left is gone from the daemon (its thread has ended, so
    // its last close is done) and `connected` clients remain: a client connected after
    // that cannot lose its socket to one that left.
    bool clientsGone(int connected = 0, int ms = 30000) const
    {
        return QTest::qWaitFor([this, connected] { return threads() <= m_idleThreads + connected; }, ms);
    }
    void pause() { signal(SIGSTOP); }
    void resume() { signal(SIGCONT); }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        resume();
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    // Never pid 0 or below: that would reach the test's own process group.
    void signal(int sig)
    {
        const qint64 pid = m_process.processId();
        if (pid > 0 && m_process.state() == QProcess::Running)
            ::kill(pid_t(pid), sig);
    }

    QProcess m_process;
    quint16 m_port = 0;
    bool m_ready = false;
    int m_idleThreads = 1;
};

class ScriptedRig : public QObject
{
public:
    ScriptedRig()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                m_client = s;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
        replies["+\\dump_state"] = "dump_state:\n1\n1\n0\nRPRT 0\n";
        replies["+f"] = "get_freq:\nFrequency: 14074000\nRPRT 0\n";
        replies["+m"] = "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n";
        replies["+t"] = "get_ptt:\nPTT: 0\nRPRT 0\n";
    }
    quint16 port() const { return m_server.serverPort(); }
    // The rig's end of the client's connection (null before it connects).
    QTcpSocket *connection() const { return m_client; }

    QHash<QByteArray, QByteArray> replies; // request line (no '\n') -> reply bytes
    QList<QByteArray> requests;            // in arrival order
    qint64 receivedBytes = 0;              // all that has arrived, whole lines or not
    bool answering = true;                 // false: requests are recorded, never answered
    bool hold = false;                     // true: answers wait until release()

    void release()
    {
        hold = false;
        flushHeld();
    }

private:
    void onRead(QTcpSocket *s)
    {
        const QByteArray bytes = s->readAll();
        receivedBytes += bytes.size();
        m_buffer += bytes;
        qsizetype nl;
        while ((nl = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(nl);
            m_buffer.remove(0, nl + 1);
            requests << line;
            if (!answering)
                continue;
            QByteArray reply = replies.value(line);
            if (reply.isEmpty())
                reply = line.mid(1) + ":\nRPRT 0\n";
            m_held << reply;
        }
        flushHeld();
    }
    void flushHeld()
    {
        if (hold || !m_client)
            return;
        for (const QByteArray &r : m_held)
            m_client->write(r);
        m_held.clear();
    }

    QTcpServer m_server;
    QTcpSocket *m_client = nullptr;
    QByteArray m_buffer;
    QList<QByteArray> m_held;
};

// Whether the rig transmits, read through a client of its own (nullopt: no answer).
inline std::optional<bool> readPtt(zvk::RigctldClient &dial)
{
    QSignalSpy read(&dial, &zvk::RigControl::txRead);
    dial.readTx();
    if (!read.wait(10000))
        return std::nullopt;
    return read.first()[0].toUInt() == zvk::rigmode::kTx;
}

// Opens `c` on the peer's rig. A link lost on the way (see clientsGone) is printed and
// opened again once the daemon is done with the attempt.
inline bool openRig(zvk::RigctldClient &c, const RigctldPeer &peer)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int before = peer.threads();
        QSignalSpy down(&c, &zvk::RigControl::linkDown);
        if (openDial(c, peer.port()))
            return true;
        std::fprintf(stderr, "rigctld link attempt %d: %s\n", attempt + 1,
                     down.isEmpty() ? "no answer" : qPrintable(down.first()[0].toString()));
        c.close();
        if (!QTest::qWaitFor([&] { return peer.threads() <= before; }, 30000))
            return false; // the daemon never let the attempt go
    }
    return false;
}

} // namespace zvktest
