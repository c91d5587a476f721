#pragma once
// A peer the test starts as a Python script on 127.0.0.1 (Debian's python3 and its
// packages): it prints "PORT n" once listening and ends when its standard input closes.
#include "support/child_process.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace zvktest {

inline const QString kPython = QStringLiteral("/usr/bin/python3");

class PythonPeer
{
public:
    PythonPeer() = default;
    PythonPeer(const PythonPeer &) = delete;
    PythonPeer &operator=(const PythonPeer &) = delete;
    ~PythonPeer()
    {
        m_server.closeWriteChannel();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    // Starts `script` with `args` and waits for its port (0 when it never came).
    void start(const QString &script, const QStringList &args)
    {
        dieWithTest(m_server);
        m_server.start(kPython, QStringList{script} + args);
        if (!m_server.waitForStarted(30000))
            return;
        QByteArray line;
        while (!line.contains('\n') && m_server.waitForReadyRead(30000))
            line += m_server.readAllStandardOutput();
        const auto m = QRegularExpression(QStringLiteral("PORT (\\d+)")).match(QString::fromLatin1(line));
        if (m.hasMatch())
            m_port = m.captured(1).toInt();
    }
    int port() const { return m_port; }

private:
    QProcess m_server;
    int m_port = 0;
};

} // namespace zvktest
