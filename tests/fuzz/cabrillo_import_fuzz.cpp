// The Cabrillo reader over any bytes: the preview is a well-formed grid with one row per
// accepted "QSO:" line and an empty last row; every "QSO:" line is accepted or rejected
// with its line number, and an accepted row always has a call.
#include "exchange/cabrillo_import.h"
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
        FUZZ_CHECK(!g.cells[size_t(row)][1].trimmed().isEmpty());
        for (const QString &cell : g.cells[size_t(row)])
            FUZZ_CHECK(!cell.contains(u'\r') && !cell.contains(u'\n'));
    }
    for (const QString &cell : g.cells.back())
        FUZZ_CHECK(cell.isEmpty());
    return 0;
}
