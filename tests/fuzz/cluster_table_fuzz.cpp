// The DX cluster node list "dxclist.qdx": any bytes load into a table of one row per line
// plus an empty one, each row holding the line's first three ';'-closed fields.
#include "core/reference_tables.h"
#include "fuzz/fuzz_support.h"
#include "platform/text_file.h"

using namespace zvk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = textfile::splitLines(cp1252::decodeAuto(fuzz::bytesOf(data, size)));
    ReferenceTables tables;
    tables.setClusterLines(lines);
    const StringGrid &t = tables.clusters();
    FUZZ_CHECK(t.colCount() == 3 && t.rowCount() == lines.size() + 1);
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QStringList fields = lines[r].split(u';');
        for (int k = 0; k < 3; ++k) {
            const QString expected = k < fields.size() - 1 ? fields[k] : QString();
            FUZZ_CHECK_MSG(t.cell(k, int(r)) == expected,
                           QStringLiteral("line %1 field %2: '%3'").arg(r).arg(k).arg(t.cell(k, int(r))));
        }
    }
    for (int k = 0; k < 3; ++k)
        FUZZ_CHECK(t.cell(k, t.rowCount() - 1).isEmpty());
    return 0;
}
