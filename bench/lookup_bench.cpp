// Entity look-ups per second over the shipped prefix table, with calls drawn from the
// table's own prefixes plus suffixes (and some calls that match nothing).
#include "bench_util.h"

#include "core/reference_tables.h"
#include "support/source_paths.h"

#include <QCoreApplication>
#include <QString>
#include <random>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zvk::ReferenceTables tables;
    const QStringList missing = tables.loadFolder(zvktest::sourceData());
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(missing.join(u' ')));
        return 1;
    }

    std::mt19937 rng(42);
    const int rows = tables.prefixes().rowCount() - 1;
    std::uniform_int_distribution<int> row(0, rows - 1), digit(0, 9), letter(0, 25);
    std::vector<QString> calls;
    calls.reserve(4096);
    for (int i = 0; i < 4096; ++i) {
        QString call = tables.prefixes().cell(8, row(rng));
        if (i % 10 == 0)
            call = QStringLiteral("Q"); // no entity
        call += QChar(u'0' + digit(rng));
        for (int k = 0; k < 3; ++k)
            call += QChar(u'A' + letter(rng));
        calls.push_back(call);
    }

    const int n = 4'000'000;
    std::size_t sink = 0;
    const double ms = zvkbench::bestMs(3, [&] {
        for (int i = 0; i < n; ++i)
            sink += std::size_t(tables.damedatosindi(calls[std::size_t(i) & 4095]).prefijo.size());
    });
    zvkbench::report("lookups_per_second", n / (ms / 1000.0), "1/s");

    // The same with a copy of the answer, as a caller that keeps it pays.
    const double msCopy = zvkbench::bestMs(3, [&] {
        for (int i = 0; i < n; ++i) {
            const zvk::datosindi d = tables.damedatosindi(calls[std::size_t(i) & 4095]);
            sink += std::size_t(d.dxcc.size());
        }
    });
    zvkbench::report("lookups_with_copy_per_second", n / (msCopy / 1000.0), "1/s");
    if (sink == 42)
        std::puts("");
    return 0;
}
