#pragma once
// Runs the developer's driver (path in $ZVK_TOOL) and returns its exit code and output.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zvktest {

struct ToolResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolResult runTool(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("ZVK_TOOL"), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace zvktest
