// Rescoring a generated 20,000-contact contest log (every scoring rule switched on).
#include "bench_util.h"
#include "core/contest_scoring.h"
#include "core/log_columns.h"
#include "core/reference_tables.h"

#include <QCoreApplication>
#include <QRandomGenerator>

using namespace zvk;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kContacts = 20000;

    ReferenceTables prefixes;
    QStringList prefixLines;
    const char *lines[] = {"Spain:14:37:EU:40.4:3.7:-1:EA:EA;", "Spain:14:37:EU:40.4:3.7:-1:EA:EB;",
                           "Canary:33:36:AF:28.3:15.8:0:EA8:EA8;", "USA:5:8:NA:37:91:5:K:W;",
                           "USA:5:8:NA:37:91:5:K:K;", "Germany:14:28:EU:51:-10:-1:DL:DL;",
                           "Australia:30:59:OC:-25:-135:-10:VK:VK;", "Japan:25:45:AS:36:-138:-9:JA:JA;",
                           "France:14:27:EU:46:-2:-1:F:F;", "Italy:15:28:EU:42:-12:-1:I:I;"};
    for (const char *l : lines)
        prefixLines << QString::fromLatin1(l);
    prefixes.setPrefixLines(prefixLines);

    const QStringList pre = {"EA1", "EA4", "EB7", "EA8", "W1", "W6", "K2", "DL", "VK2", "JA1", "F", "I"};
    const QStringList bands = {"160M", "80M", "40M", "20M", "15M", "10M"};
    const QStringList provinces = {"MU", "BA", "M", "B", "V", "SE", "O", "LU", "PO", "Z"};
    StringGrid log(logcol::kCount, kContacts + 2);
    QRandomGenerator rng(2026);
    for (int r = 1; r <= kContacts; ++r) {
        QString call = pre.at(rng.bounded(pre.size()));
        for (int k = 0; k < 3; ++k)
            call += QChar(u'A' + rng.bounded(26));
        log.setCell(logcol::Numeral, r, QStringLiteral("%1").arg(r, 5, 10, QLatin1Char('0')));
        log.setCell(logcol::Distintivo, r, call);
        log.setCell(logcol::Fecha, r, QStringLiteral("2026/05/0%1").arg(1 + rng.bounded(2)));
        log.setCell(logcol::Banda, r, StringGrid::intern(bands.at(rng.bounded(bands.size()))));
        log.setCell(logcol::RstR, r, QStringLiteral("59 ") + provinces.at(rng.bounded(provinces.size())));
        log.setCell(logcol::DXCC, r, prefixes.damedatosindi(call).dxcc);
    }
    log.setCell(0, kContacts + 1, QStringLiteral(">>"));

    scoring::Settings s;
    s.puntosea = QStringLiteral("1");
    s.puntosdx = QStringLiteral("3");
    s.multidx = QStringLiteral("1");
    s.multimatricula = QStringLiteral("1");
    s.multiea = QStringLiteral("1");
    s.distritos = 1;
    s.distritosea = 1;
    const scoring::DxccLookup lookup = [&](const QString &c) { return prefixes.damedatosindi(c).dxcc; };

    QString label;
    const double ms = zvkbench::bestMs(5, [&] {
        scoring::ScoreTable t;
        label = *scoring::rescore(log, t, s, lookup).label;
    });
    zvkbench::report("rescore_20k_ms", ms, "ms");
    std::fprintf(stderr, "%s\n", qPrintable(label));
    return 0;
}
