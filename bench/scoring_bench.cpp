// Rescoring a generated 20,000-contact contest log (every scoring rule switched on).
#include "bench_logs.h"
#include "bench_util.h"
#include "core/contest_scoring.h"
#include "core/log_columns.h"
#include "core/reference_tables.h"

#include <QCoreApplication>

using namespace zvk;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kContacts = 20000;

    ReferenceTables prefixes;
    // The same prefix lines both generate the contest log and serve the DXCC lookup, so the
    // generated calls resolve.
    prefixes.setPrefixLines(zvkbench::contestPrefixLines());
    StringGrid log;
    zvkbench::fillContestLog(log, kContacts, prefixes);

    scoring::Settings s;
    s.puntosea = QStringLiteral("1");
    s.puntosdx = QStringLiteral("3");
    s.multidx = QStringLiteral("1");
    s.multimatricula = QStringLiteral("1");
    s.multiea = QStringLiteral("1");
    s.distritos = 1;
    s.distritosea = 1;
    // The lookup holds prefixes by reference, so it must not outlive main's prefixes.
    const scoring::DxccLookup lookup = [&](const QString &c) { return prefixes.damedatosindi(c).dxcc; };

    QString label;
    const double ms = zvkbench::bestMs(5, [&] {
        // A fresh table each run keeps any run from starting on a previous tally. The label from
        // the last run is printed so the result can be checked.
        scoring::ScoreTable t;
        label = *scoring::rescore(log, t, s, lookup).label;
    });
    zvkbench::report("rescore_20k_ms", ms, "ms");
    std::fprintf(stderr, "%s\n", qPrintable(label));
    return 0;
}
