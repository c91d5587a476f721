/*
 * Runs rigctld as a single child process with the argument list from RigSettings. start blocks up
 * to 3 s waiting for the process to start. stop asks the process to end and waits up to 2 s, then
 * kills it and waits again.
 */
#include "radio/rigctld_launcher.h"

#include "platform/error_texts.h"

namespace zvk {

namespace {
constexpr int kStartMs = 3000;
constexpr int kStopMs = 2000;
} // namespace

RigctldLauncher::RigctldLauncher(QObject *parent) : QObject(parent) {}

RigctldLauncher::~RigctldLauncher() { stop(); }

bool RigctldLauncher::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool RigctldLauncher::start(const RigSettings &settings, QString *error)
{
    const QStringList args = settings.daemonArguments();
    if (args.isEmpty()) {
        if (error)
            *error = QStringLiteral("Modelo o puerto de rigctld no válido");
        return false;
    }
    // A process still running with the same arguments is kept; otherwise the old one is stopped
    // first.
    if (isRunning() && args == m_args)
        return true;
    stop();
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is discarded, and standard error goes to the program's own.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_args = args;
    m_process->start(m_program, args);
    if (!m_process->waitForStarted(kStartMs)) {
        if (error)
            *error = processErrorText(*m_process);
        stop();
        return false;
    }
    return true;
}

void RigctldLauncher::stop()
{
    if (!m_process)
        return;
    QProcess *p = m_process;
    // Cleared before waiting, so isRunning is already false while the process is being stopped.
    m_process = nullptr;
    m_args.clear();
    if (p->state() != QProcess::NotRunning) {
        p->terminate();
        // terminate and kill each wait up to kStopMs, so stop can block for about 4 s.
        if (!p->waitForFinished(kStopMs)) {
            p->kill();
            p->waitForFinished(kStopMs);
        }
    }
    delete p;
}

} // namespace zvk
