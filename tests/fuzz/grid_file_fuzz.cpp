// The grid file reader (NAME.zvd, label queues): any bytes either load or are refused with
// a reason; a grid that loads saves to a file that loads to the same grid (characters the
// code page cannot hold coming back as '?'), and saving that again gives the same bytes;
// empty lines after the last cell change nothing, other text there is refused.
#include "core/grid_file.h"
#include "fuzz/fuzz_support.h"

using namespace zvk;

namespace {

void checkShape(const GridData &g)
{
    FUZZ_CHECK(g.cols >= 0 && g.rows >= 0);
    FUZZ_CHECK(g.widths.size() == size_t(g.cols));
    FUZZ_CHECK(g.cells.size() == size_t(g.rows));
    for (const auto &row : g.cells)
        FUZZ_CHECK(row.size() == size_t(g.cols));
}

QString throughCodePage(const QString &s)
{
    return cp1252::decode(cp1252::encode(s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    GridData first;
    const GridLoadResult r = gridfile::parse(fuzz::bytesOf(data, size), first);
    if (!r.ok()) {
        FUZZ_CHECK(!r.error.isEmpty());
        return 0;
    }
    checkShape(first);
    FUZZ_CHECK((r.status == GridLoadResult::FixedRefused) == (first.cols < 2 || first.rows < 2));
    for (const auto &row : first.cells)
        for (const QString &cell : row)
            FUZZ_CHECK(!cell.contains(u'\r') && !cell.contains(u'\n'));

    StringGrid grid;
    grid.replaceAll(first);
    const QByteArray saved = gridfile::serialize(grid);

    GridData second;
    const GridLoadResult r2 = gridfile::parse(saved, second);
    FUZZ_CHECK_MSG(r2.status == r.status, r2.error);
    checkShape(second);
    FUZZ_CHECK(second.cols == first.cols && second.rows == first.rows);
    FUZZ_CHECK(second.widths == first.widths);
    for (int row = 0; row < first.rows; ++row)
        for (int c = 0; c < first.cols; ++c) {
            const QString &a = first.cells[size_t(row)][size_t(c)];
            const QString &b = second.cells[size_t(row)][size_t(c)];
            FUZZ_CHECK_MSG(throughCodePage(a) == b,
                           QStringLiteral("cell %1,%2: '%3' came back as '%4'").arg(c).arg(row).arg(a, b));
        }

    StringGrid again;
    again.replaceAll(std::move(second));
    FUZZ_CHECK(gridfile::serialize(again) == saved);

    // Reading stops after the declared cells: empty lines after them change nothing, any
    // other text there is refused.
    GridData blankTail;
    const GridLoadResult r3 = gridfile::parse(saved + "\r\n\n\r", blankTail);
    FUZZ_CHECK_MSG(r3.status == r.status, r3.error);
    StringGrid third;
    third.replaceAll(std::move(blankTail));
    FUZZ_CHECK(gridfile::serialize(third) == saved);
    GridData textTail;
    FUZZ_CHECK(!gridfile::parse(saved + "\r\nx", textTail).ok());
    return 0;
}
