#pragma once
// A pair of connected pseudo-terminals for serial-port tests: the program opens `port`,
// the test watches the other end. Made by socat when it is installed
// (`socat -d -d pty,raw,echo=0 pty,raw,echo=0`, the two /dev/pts paths read from its
// stderr), else by the system's own pseudo-terminal pair (the program opens the slave, the
// test holds the master).
//
// Pseudo-terminals usually carry no modem-control lines: modemLines() says whether the
// other end reports DTR and RTS (TIOCMGET); when it does not, tests check the lines
// through the serial layer's line setter instead.
#include "support/child_process.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zvktest {

class PtyPair
{
public:
    PtyPair()
    {
        if (!startSocat())
            startOwnPair();
    }
    ~PtyPair()
    {
        if (m_otherFd >= 0)
            ::close(m_otherFd);
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.kill();
            m_socat.waitForFinished(5000);
        }
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool ready() const { return !m_port.isEmpty() && m_otherFd >= 0; }
    bool viaSocat() const { return m_viaSocat; }
    // The device the program opens.
    QString port() const { return m_port; }
    // The DTR and RTS bits as the other end sees them; nullopt when it cannot tell.
    std::optional<int> modemLines() const
    {
        int bits = 0;
        if (m_otherFd < 0 || ::ioctl(m_otherFd, TIOCMGET, &bits) != 0)
            return std::nullopt;
        return bits & (TIOCM_DTR | TIOCM_RTS);
    }
    // The line settings of the program's end, where the test can read them (the system's
    // own pair shares them between its two ends).
    std::optional<termios> portSettings() const
    {
        termios t{};
        if (m_viaSocat || m_otherFd < 0 || ::tcgetattr(m_otherFd, &t) != 0)
            return std::nullopt;
        return t;
    }

private:
    bool startSocat()
    {
        m_socat.setReadChannel(QProcess::StandardError);
        dieWithTest(m_socat);
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                                QStringLiteral("pty,raw,echo=0"),
                                                QStringLiteral("pty,raw,echo=0")});
        if (!m_socat.waitForStarted(30000))
            return false;
        QStringList paths;
        QByteArray err;
        const QRegularExpression pty(QStringLiteral("PTY is (/dev/pts/\\d+)"));
        // Read as socat tells its two ends (a generous deadline for a loaded machine).
        const QDeadlineTimer deadline(30000);
        while (paths.size() < 2 && m_socat.state() == QProcess::Running && !deadline.hasExpired()) {
            m_socat.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            err += m_socat.readAllStandardError();
            paths.clear();
            auto it = pty.globalMatch(QString::fromLocal8Bit(err));
            while (it.hasNext())
                paths << it.next().captured(1);
        }
        if (paths.size() < 2) {
            m_socat.kill();
            m_socat.waitForFinished(5000);
            return false;
        }
        // socat says it is ready once it has both ends open.
        m_port = paths[0];
        m_otherFd = ::open(paths[1].toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        m_viaSocat = m_otherFd >= 0;
        return m_viaSocat;
    }
    void startOwnPair()
    {
        m_otherFd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_otherFd < 0 || ::grantpt(m_otherFd) != 0 || ::unlockpt(m_otherFd) != 0)
            return;
        if (const char *name = ::ptsname(m_otherFd))
            m_port = QString::fromLocal8Bit(name);
    }

    QProcess m_socat;
    QString m_port;
    int m_otherFd = -1;
    bool m_viaSocat = false;
};

} // namespace zvktest
