// Link commands.
//
//   zvk-tool pskreporter-packet OWNCALL OWNLOC CALL,MODE,FREQ_HZ,LOC [...] OUT.bin
//       Writes the PSK Reporter message the encoder would send for those reports (one
//       message, sequence 0, observation domain 0, export time now). Prints nothing on
//       success.
//
//   zvk-tool receive LOG.zde --udp PORT --tcp PORT --seconds S [--records N] [--verbose]
//       Opens the log book, listens on 127.0.0.1 (TCP and UDP, the external-program
//       interface) for S seconds, adds every accepted record through the add road, saves
//       the grid file and prints "added=N refused=M". With --records it stops as soon as
//       that many records have been taken (added or refused), S being then only the longest
//       it waits. A port of 0 takes a free one, and the ports taken are then told on
//       standard error ("listening tcp=T udp=U"). --verbose tells each refusal on standard
//       error.
#include "core/logbook.h"
#include "services/external_receiver.h"
#include "services/psk_reporter.h"
#include "tool_command.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

using namespace zvktool;
using namespace zvk::services;

namespace {

int pskreporterPacket(const QStringList &a)
{
    if (a.size() < 4) {
        err(QStringLiteral("usage: pskreporter-packet OWNCALL OWNLOC CALL,MODE,FREQ_HZ,LOC [...] OUT.bin"));
        return 2;
    }
    ipfix::Receiver rx{a[0], a[1], QStringLiteral("ZVKDesktop"), QString()};
    QList<ipfix::Sender> senders;
    const quint32 now = quint32(QDateTime::currentSecsSinceEpoch());
    for (qsizetype i = 2; i + 1 < a.size(); ++i) {
        const QStringList p = a[i].split(QLatin1Char(','));
        if (p.size() != 4) {
            err(QStringLiteral("bad report: %1").arg(a[i]));
            return 2;
        }
        senders.append({p[0], ipfix::frequencyHz(p[2]), p[1], p[3], 1, now});
    }
    QFile f(a.last());
    if (!f.open(QIODevice::WriteOnly) || f.write(ipfix::message(rx, senders, now, 0, 0)) < 0) {
        err(QStringLiteral("cannot write %1").arg(a.last()));
        return 1;
    }
    return 0;
}

int receive(const QStringList &a)
{
    const QString usage =
        QStringLiteral("usage: receive LOG.zde --udp PORT --tcp PORT --seconds S [--records N] [--verbose]");
    if (a.isEmpty()) {
        err(usage);
        return 2;
    }
    const QString zde = a.first();
    std::optional<quint16> udp, tcp;
    std::optional<double> seconds;
    std::optional<int> records;
    bool verbose = false;
    for (qsizetype i = 1; i < a.size(); ++i) {
        const QString &o = a.at(i);
        if (o == QLatin1String("--verbose")) {
            verbose = true;
            continue;
        }
        if (i + 1 >= a.size()) {
            err(usage);
            return 2;
        }
        const QString v = a.at(++i);
        bool ok = false;
        if (o == QLatin1String("--udp") || o == QLatin1String("--tcp")) {
            const uint p = v.toUInt(&ok);
            if (!ok || p > 65535) {
                err(QStringLiteral("bad port: %1").arg(v));
                return 2;
            }
            (o == QLatin1String("--udp") ? udp : tcp) = quint16(p);
        } else if (o == QLatin1String("--seconds")) {
            const double s = v.toDouble(&ok);
            if (!ok || s < 0 || s > 86400 * 365) {
                err(QStringLiteral("bad seconds: %1").arg(v));
                return 2;
            }
            seconds = s;
        } else if (o == QLatin1String("--records")) {
            const int n = v.toInt(&ok);
            if (!ok || n < 1) {
                err(QStringLiteral("bad records: %1").arg(v));
                return 2;
            }
            records = n;
        } else {
            err(usage);
            return 2;
        }
    }
    if (!udp || !tcp || !seconds) {
        err(usage);
        return 2;
    }

    zvk::LogBook book;
    const zvk::logbook::LoadResult loaded = book.open(zde);
    if (!loaded.log) {
        err(QStringLiteral("cannot open %1: %2").arg(zde, loaded.error));
        return 1;
    }
    if (const auto bad = book.settle()) {
        err(QStringLiteral("contact number of row %1 is not a whole number").arg(*bad));
        return 1;
    }
    QString why;
    if (!book.tables().loadPrefixes(prefixFile(zde), &why))
        err(QStringLiteral("no prefix table (%1): entities stay empty").arg(why));

    ExternalReceiver receiver(book);
    if (verbose)
        QObject::connect(&receiver, &ExternalReceiver::counted, &receiver,
                         [&receiver, last = 0](int, int refused) mutable {
                             if (refused != last)
                                 err(receiver.lastRefusal());
                             last = refused;
                         });
    QObject::connect(&receiver, &ExternalReceiver::saveFailed, &receiver,
                     [&](const QString &e) { err(QStringLiteral("cannot save: %1").arg(e)); });
    if (!receiver.api().open(QHostAddress::LocalHost, *tcp, *udp)) {
        err(QStringLiteral("cannot listen: %1").arg(receiver.api().error()));
        return 1;
    }
    if (*tcp == 0 || *udp == 0)
        err(QStringLiteral("listening tcp=%1 udp=%2").arg(receiver.api().tcpPort()).arg(receiver.api().udpPort()));

    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(qint64(*seconds * 1000)), &loop, &QEventLoop::quit);
    if (records)
        QObject::connect(&receiver, &ExternalReceiver::counted, &loop, [&loop, n = *records](int added, int refused) {
            if (added + refused >= n)
                loop.quit();
        });
    loop.exec();
    // What already arrived is taken before the listeners close.
    QCoreApplication::processEvents();
    receiver.api().close();
    if (!receiver.saveNow(&why)) {
        err(QStringLiteral("cannot save %1: %2").arg(book.rutazvd, why));
        return 1;
    }
    out(QStringLiteral("added=%1 refused=%2").arg(receiver.added()).arg(receiver.refused()));
    return 0;
}

} // namespace

ZVK_TOOL_COMMAND("receive", "LOG.zde --udp PORT --tcp PORT --seconds S [--records N] [--verbose]", receive);
ZVK_TOOL_COMMAND("pskreporter-packet", "OWNCALL OWNLOC CALL,MODE,FREQ_HZ,LOC [...] OUT.bin", pskreporterPacket);
