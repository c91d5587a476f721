// Radio commands: cluster spot lines and the rig through rigctld.
//
//   zvk-tool cluster-parse
//       Reads node lines on standard input (CR, LF or CR LF) and prints one line per
//       input line: "spot<TAB>SPOTTER<TAB>FREQ_KHZ<TAB>CALL<TAB>COMMENT<TAB>HHMMZ<TAB>BAND"
//       for a spot (BAND "--" when no band holds it), "other" for anything else.
//   zvk-tool rig --host H --port P get
//       Prints "freq=HZ" and "mode=TEXT" (the CAT panel's mode text).
//   zvk-tool rig --host H --port P set HZ [MODE]
//       Tunes the rig (and writes MODE: CW, USB, LSB, DIG/U, DIG/L, AM, FM) and exits 0.
//       HZ must lie between 1 and 999999999999 (exit 2 otherwise; nothing is sent). A
//       request the rig refuses or a reply that cannot be read exits 1 without waiting on.
#include "platform/numbers.h"
#include "radio/cluster_lines.h"
#include "radio/rig_modes.h"
#include "radio/rigctld_client.h"
#include "radio/rigctld_reply.h"
#include "radio/spot_parser.h"
#include "tool_command.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace zvktool;

namespace {

QString describe(const QString &line)
{
    const auto spot = zvk::parseSpot(line);
    if (!spot)
        return QStringLiteral("other");
    QString band = zvk::clusterbands::bandafrecuencia(spot->khz);
    if (band.isEmpty())
        band = QStringLiteral("--");
    return QStringList{QStringLiteral("spot"), spot->spotter, spot->frequency, spot->call,
                       spot->comment, spot->time, band}
        .join(QLatin1Char('\t'));
}

int clusterParse(const QStringList &args)
{
    if (!args.isEmpty()) {
        err(QStringLiteral("usage: zvk-tool cluster-parse < lines"));
        return 2;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        err(QStringLiteral("cannot read standard input"));
        return 1;
    }
    zvk::ClusterLineSplitter splitter;
    for (;;) {
        const QByteArray chunk = in.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        // Lines are counted by their ends only: a prompt without a line end is still
        // one line here.
        for (const QString &line : splitter.feed(chunk))
            out(describe(line));
    }
    const QString rest = splitter.flush();
    if (!rest.isEmpty())
        out(describe(rest));
    return 0;
}

int rig(const QStringList &args)
{
    const QString usage = QStringLiteral("usage: zvk-tool rig --host H --port P get|set HZ [MODE]");
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 4532;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if ((args[i] == QLatin1String("--host") || args[i] == QLatin1String("--port"))
            && i + 1 < args.size()) {
            if (args[i] == QLatin1String("--host")) {
                host = args[++i];
            } else {
                const auto p = zvk::toWholeNumber(args[++i]);
                if (!p || *p <= 0 || *p > 65535) {
                    err(usage);
                    return 2;
                }
                port = quint16(*p);
            }
        } else {
            rest << args[i];
        }
    }
    const bool get = rest.size() == 1 && rest[0] == QLatin1String("get");
    const bool set = (rest.size() == 2 || rest.size() == 3) && rest[0] == QLatin1String("set");
    if (!get && !set) {
        err(usage);
        return 2;
    }
    qint64 hz = 0;
    std::optional<quint32> mode;
    if (set) {
        const auto f = zvk::toWholeNumber(rest[1]);
        if (!f || !zvk::rigctld::tunable(*f)) {
            err(QStringLiteral("not a frequency in hertz a rig can take (1 to %1): %2")
                    .arg(zvk::rigctld::kMaxTunableHz)
                    .arg(rest[1]));
            return 2;
        }
        hz = *f;
        if (rest.size() == 3) {
            mode = zvk::rigmode::bitForButton(rest[2].toUpper());
            if (!mode) {
                err(QStringLiteral("unknown mode: %1").arg(rest[2]));
                return 2;
            }
        }
    }

    zvk::RigctldClient client;
    client.setEndpoint(host, port);
    QEventLoop loop;
    int code = 0;
    QObject::connect(&client, &zvk::RigControl::linkDown, &loop, [&](const QString &why) {
        err(QStringLiteral("rigctld %1:%2: %3").arg(host).arg(port).arg(why));
        code = 1;
        loop.quit();
    });
    // A read that fails ends the poll: there is nothing more to wait for.
    QObject::connect(&client, &zvk::RigControl::requestFailed, &loop,
                     [&](const QString &what, const QString &why) {
                         err(QStringLiteral("%1 failed: %2").arg(what, why));
                         code = 1;
                         if (what.startsWith(QLatin1String("get_")))
                             loop.quit();
                     });
    QObject::connect(&client, &zvk::RigControl::linkUp, &loop, [&] {
        if (set) {
            client.setSimplexMode(hz);
            if (mode)
                client.setMode(*mode);
        }
        client.poll(); // answered after the writes
    });
    QObject::connect(&client, &zvk::RigControl::polled, &loop, [&](qint64 f, quint32 bits) {
        if (get) {
            out(QStringLiteral("freq=%1").arg(f));
            out(QStringLiteral("mode=%1").arg(zvk::rigmode::nombremodo(bits)));
        }
        loop.quit();
    });
    // Every request has its reply deadline, past which the link goes down; this is only a
    // last guard (the version check and at most four requests).
    QTimer::singleShot(6 * zvk::RigctldClient::kDefaultReplyTimeoutMs, &loop, [&] {
        err(QStringLiteral("rigctld %1:%2 did not answer").arg(host).arg(port));
        code = 1;
        loop.quit();
    });
    client.open();
    loop.exec();
    client.close();
    return code;
}

} // namespace

ZVK_TOOL_COMMAND("cluster-parse", "< node lines", clusterParse);
ZVK_TOOL_COMMAND("rig", "--host H --port P get|set HZ [MODE]", rig);
