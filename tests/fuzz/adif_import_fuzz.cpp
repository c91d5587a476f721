// The ADIF import reader over any bytes: the preview is a well-formed grid (titles, one row
// per accepted record, one empty row), every record found is either accepted or rejected,
// no cell holds a control character, and every accepted call is of call-sign characters.
#include "exchange/adif_import.h"
#include "exchange/field_text.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>

using namespace zvk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const adifimport::ReadResult r = adifimport::read(raw);
    const GridData &g = r.preview;
    FUZZ_CHECK(g.rows >= 2 && g.cols == adifimport::previewTitles().size());
    FUZZ_CHECK(g.cells.size() == size_t(g.rows));
    for (const auto &row : g.cells)
        FUZZ_CHECK(row.size() == size_t(g.cols));
    FUZZ_CHECK_MSG(r.accepted() + r.rejectedCount == r.records,
                   QStringLiteral("%1 accepted, %2 rejected, %3 found")
                       .arg(r.accepted()).arg(r.rejectedCount).arg(r.records));
    FUZZ_CHECK(r.rejected.size() == size_t(std::min(r.rejectedCount, adifimport::kKeptRejections)));
    for (const auto &row : g.cells)
        for (const QString &cell : row)
            FUZZ_CHECK_MSG(!fieldtext::hasControls(cell), cell);
    for (size_t i = 1; i + 1 < g.cells.size(); ++i)
        FUZZ_CHECK_MSG(fieldtext::isCallSignText(g.cells[i][1]), g.cells[i][1]);
    for (const QString &cell : g.cells.back())
        FUZZ_CHECK(cell.isEmpty());
    return 0;
}
