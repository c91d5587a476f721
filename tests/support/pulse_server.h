#pragma once
// A PulseAudio daemon of the test's own, with one null sink ("zvk_air"). What is played into
// the sink comes back through its monitor, remapped as the source "zvk_in" (Qt lists no
// monitor as a capture device), the capture a sound card opens by default; so a file
// played there is "on the air" for the modem.
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace zvktest {

// The daemon, its socket in a folder of the test's own; every client of this process
// (Qt Multimedia included) talks to it through PULSE_SERVER.
class PulseServer
{
public:
    // Empty when the daemon runs; otherwise why it could not start.
    QString start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            return QStringLiteral("pulseaudio or pactl is not installed");
        m_socket = m_folder.file(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_folder.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.file(QStringLiteral("config")));
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        zvktest::dieWithTest(m_daemon);
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                        "--disable-shm=yes",
                        QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(m_socket),
                        "--load=module-null-sink sink_name=zvk_air rate=48000 channels=1",
                        // Qt lists no monitor as a capture device: the monitor through a source of its own.
                        "--load=module-remap-source source_name=zvk_in master=zvk_air.monitor"});
        if (!m_daemon.waitForStarted(10000))
            return QStringLiteral("pulseaudio did not start: ") + m_daemon.errorString();
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toUtf8());
        // Up once the server answers on its socket.
        QDeadlineTimer deadline(60000);
        while (pactl({"info"}).isEmpty()) {
            if (m_daemon.waitForFinished(100))
                return QStringLiteral("pulseaudio stopped: ") + QString::fromUtf8(m_daemon.readAll()).trimmed();
            if (deadline.hasExpired())
                return QStringLiteral("pulseaudio does not answer on its socket");
        }
        pactl({"set-default-sink", "zvk_air"});
        pactl({"set-default-source", "zvk_in"});
        return {};
    }

    ~PulseServer()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(10000))
                m_daemon.kill();
        }
    }

    // pactl's output ("" when it fails).
    static QString pactl(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return {};
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        return out.isEmpty() ? QStringLiteral(" ") : out;
    }

    // The capture streams the server holds for clients (the remapped source's own is not one).
    static int captureStreams()
    {
        const QStringList lines = pactl({"list", "short", "source-outputs"}).split(QLatin1Char('\n'));
        return int(std::count_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains("protocol-native"); }));
    }

    // The sources the clients' capture streams read from, by name.
    static QStringList captureSources()
    {
        QMap<QString, QString> names;   // index -> name
        for (const QString &l : pactl({"list", "short", "sources"}).split(QLatin1Char('\n'))) {
            const QStringList f = l.split(QLatin1Char('\t'));
            if (f.size() > 1)
                names.insert(f[0], f[1]);
        }
        QStringList out;
        for (const QString &l : pactl({"list", "short", "source-outputs"}).split(QLatin1Char('\n'))) {
            const QStringList f = l.split(QLatin1Char('\t'));
            if (f.size() > 3 && f[3].contains("protocol-native"))
                out << names.value(f[1]);
        }
        return out;
    }

    // Adds a card as one plugged in while the program runs: a null sink `name` whose monitor
    // is the source `name`_in, made the system's default source.
    static bool plugIn(const QString &name)
    {
        return !pactl({"load-module", "module-null-sink", "sink_name=" + name, "rate=48000", "channels=1"}).isEmpty() &&
               !pactl({"load-module", "module-remap-source", "source_name=" + name + "_in",
                       "master=" + name + ".monitor"}).isEmpty() &&
               !pactl({"set-default-source", name + "_in"}).isEmpty();
    }

    // Plays a file into a null sink (returns when it has been played).
    bool play(const QString &wav, const QString &sink = QStringLiteral("zvk_air")) const
    {
        return QProcess::execute(QStringLiteral("paplay"), {"--device=" + sink, wav}) == 0;
    }

    QString file(const QString &name) const { return m_folder.file(name); }

private:
    zvktest::TempFolder m_folder;
    QString m_socket;
    QProcess m_daemon;
};

} // namespace zvktest
