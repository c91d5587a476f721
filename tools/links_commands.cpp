// Link commands.
//
//   zvk-tool pskreporter-packet OWNCALL OWNLOC CALL,MODE,FREQ_HZ,LOC [...] OUT.bin
//       Writes the PSK Reporter message the encoder would send for those reports (one
//       message, sequence 0, observation domain 0, export time now). Prints nothing on
//       success.
#include "services/psk_reporter.h"
#include "tool_command.h"

#include <QDateTime>
#include <QFile>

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

} // namespace

ZVK_TOOL_COMMAND("pskreporter-packet", "OWNCALL OWNLOC CALL,MODE,FREQ_HZ,LOC [...] OUT.bin", pskreporterPacket);
