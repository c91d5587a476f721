// The station link's FTP server.
//
//   zvk-tool ftp-serve DATADIR [--port P] [--data-port Q] [--user U] [--password W] [--seconds S]
//       Serves DATADIR/logs on 127.0.0.1 as a master does (read-only, the log books only)
//       for S seconds (default 60), then exits 0. Prints "ftp-serve port=P data-port=Q" once
//       listening (port 0 lets the system choose); the account defaults to the link's.
#include "platform/numbers.h"
#include "services/ftp_server.h"
#include "services/station_ftp_settings.h"
#include "tool_command.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

using namespace zvktool;
using namespace zvk::services;

namespace {

int ftpServe(const QStringList &args)
{
    const QString usage = QStringLiteral(
        "usage: zvk-tool ftp-serve DATADIR [--port P] [--data-port Q] [--user U] [--password W] [--seconds S]");
    StationFtpSettings settings = StationFtpSettings::defaults();
    qint64 seconds = 60;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool takesValue = a == QLatin1String("--port") || a == QLatin1String("--data-port")
                                || a == QLatin1String("--user") || a == QLatin1String("--password")
                                || a == QLatin1String("--seconds");
        if (!takesValue) {
            rest << a;
            continue;
        }
        if (i + 1 >= args.size()) {
            err(usage);
            return 2;
        }
        const QString v = args[++i];
        if (a == QLatin1String("--user")) {
            settings.user = v;
        } else if (a == QLatin1String("--password")) {
            settings.password = v;
        } else {
            const auto n = zvk::toWholeNumber(v);
            const bool isPort = a != QLatin1String("--seconds");
            if (!n || *n < 0 || (isPort && *n > 65535) || (!isPort && (*n <= 0 || *n > 86400))) {
                err(QStringLiteral("bad value for %1: %2").arg(a, v));
                return 2;
            }
            if (a == QLatin1String("--port"))
                settings.port = quint16(*n);
            else if (a == QLatin1String("--data-port"))
                settings.dataPort = quint16(*n);
            else
                seconds = *n;
        }
    }
    if (rest.size() != 1 || settings.user.isEmpty() || settings.password.isEmpty()) {
        err(usage);
        return 2;
    }
    const QString logs = QDir(rest[0]).filePath(QStringLiteral("logs"));
    FtpServer server;
    server.setAccount(settings.user, settings.password);
    server.setDataPort(settings.dataPort);
    if (!server.open(logs, QHostAddress(QHostAddress::LocalHost), settings.port)) {
        err(QStringLiteral("cannot serve %1: %2").arg(logs, server.error()));
        return 1;
    }
    out(QStringLiteral("ftp-serve port=%1 data-port=%2").arg(server.port()).arg(server.dataPort()));
    std::fflush(stdout);
    QEventLoop loop;
    QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
    loop.exec();
    server.close();
    return 0;
}

} // namespace

ZVK_TOOL_COMMAND("ftp-serve", "DATADIR [--port P] [--data-port Q] [--user U] [--password W] [--seconds S]", ftpServe);
