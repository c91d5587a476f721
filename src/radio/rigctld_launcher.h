#pragma once
// Starts and stops a rigctld of the program's own (when the settings name a rig model):
// the program and its arguments are passed as a list, never through a shell. The daemon
// is stopped when the link is released and when this object goes.
#include "radio/rig_settings.h"

#include <QObject>
#include <QProcess>

namespace zvk {

class RigctldLauncher : public QObject
{
    Q_OBJECT
public:
    explicit RigctldLauncher(QObject *parent = nullptr);
    ~RigctldLauncher() override;

    // The program to run (default "rigctld", found on the PATH).
    void setProgram(const QString &program) { m_program = program; }

    // Starts the daemon for the settings; false with a reason when it cannot start.
    // A daemon already running for the same arguments is kept.
    bool start(const RigSettings &settings, QString *error = nullptr);
    void stop();
    bool isRunning() const;

private:
    QString m_program = QStringLiteral("rigctld");
    QProcess *m_process = nullptr;
    QStringList m_args;
};

} // namespace zvk
