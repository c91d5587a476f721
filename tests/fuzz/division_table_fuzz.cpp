// The CB division table "divisiones.csv" and the division look-up of an "11M" call. Any
// bytes load into a table of one row per line plus an empty one; the look-up names the
// number the call begins with and, when the table holds it, the last row with that number;
// its position is a finite one or none.
#include "core/reference_tables.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/shipped_tables.h"
#include "platform/numbers.h"
#include "platform/text_file.h"

#include <cmath>

using namespace zvk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = textfile::splitLines(cp1252::decodeAuto(fuzz::bytesOf(data, size)));
    ReferenceTables &t = fuzz::shippedTables();
    t.setDivisionLines(lines);
    const StringGrid &d = t.divisions();
    FUZZ_CHECK(d.colCount() == 4 && d.rowCount() == lines.size() + 1);
    for (int r = 0; r < d.rowCount(); ++r)
        FUZZ_CHECK(!d.cell(0, r).contains(u' ') && d.cell(3, r).size() <= 6);

    QStringList calls;
    for (int r = 0; r < std::min(d.rowCount(), 40); ++r)
        calls << d.cell(0, r) + QStringLiteral("AT123") << d.cell(0, r);
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 20); ++i)
        calls << lines[i].left(8);

    for (const QString &call : calls) {
        const datosindi a = t.datosdivision(call);
        const QString n = QString::number(damedivision(call));
        FUZZ_CHECK(a.prefijo == n && a.dxcc == n);
        int last = -1;
        for (int r = 0; r < d.rowCount(); ++r)
            if (d.cell(0, r) == n)
                last = r;
        if (last >= 0)
            FUZZ_CHECK(a.nombre == d.cell(1, last) && a.conti == d.cell(2, last) && a.locator == d.cell(3, last));
        else
            FUZZ_CHECK(a.nombre == QLatin1String("N/A") && a.locator.isEmpty());
        if (!a.lati.isEmpty()) {
            const auto la = toReal(a.lati);
            const auto lo = toReal(a.longi);
            FUZZ_CHECK(la && lo && std::isfinite(*la) && std::isfinite(*lo));
        }
    }
    return 0;
}
