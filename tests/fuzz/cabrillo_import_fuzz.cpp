// The Cabrillo reader over any bytes: the preview is a well-formed grid with one row per
// accepted "QSO:" line and an empty last row; every "QSO:" line is accepted or rejected
// with its line number, an accepted row always has a call of call-sign characters, and no
// cell holds a control character.
#include "exchange/cabrillo_import.h"
#include "exchange/field_text.h"
#include "fuzz/fuzz_support.h"

using namespace zvk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const cabrilloimport::ReadResult r = cabrilloimport::read(raw);
    const GridData &g = r.preview;
    FUZZ_CHECK(g.rows >= 2 && g.cols == cabrilloimport::kPreviewCols);
    FUZZ_CHECK(g.cells.size() == size_t(g.rows));
    for (const auto &row : g.cells)
        FUZZ_CHECK(row.size() == size_t(g.cols));
    FUZZ_CHECK_MSG(r.accepted() + int(r.rejected.size()) == r.qsoLines,
                   QStringLiteral("%1 accepted, %2 rejected, %3 lines")
                       .arg(r.accepted()).arg(r.rejected.size()).arg(r.qsoLines));
    const int lines = int(raw.count('\n')) + int(raw.count('\r')) + 1;
    for (const auto &rej : r.rejected)
        FUZZ_CHECK(rej.line >= 1 && rej.line <= lines);
    for (int row = 1; row < g.rows - 1; ++row) {
        FUZZ_CHECK_MSG(fieldtext::isCallSignText(g.cells[size_t(row)][1]), g.cells[size_t(row)][1]);
        for (const QString &cell : g.cells[size_t(row)])
            FUZZ_CHECK_MSG(!fieldtext::hasControls(cell), cell);
    }
    for (const QString &cell : g.cells.back())
        FUZZ_CHECK(cell.isEmpty());
    return 0;
}
