// Opening a log book: the configuration NAME.zde and the grid file NAME.zvd (the input is
// the .zde bytes, a NUL, the .zvd bytes). A log either opens or is refused with a reason;
// one that opens has its title row, entry row and fixed column, its operators as line 4
// counts them (at most 10), and a next contact number no contact holds. Its contest state, band list,
// score table and a rescoring of its contacts are then read as opening it does.
#include "core/contest_scoring.h"
#include "core/logbook_files.h"
#include "core/reference_tables.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/shipped_tables.h"
#include "platform/numbers.h"
#include "platform/text_file.h"

#include <cmath>

using namespace zvk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto in = fuzz::parts(fuzz::bytesOf(data, size), 2);
    const logbook::LoadResult res =
        logbook::loadFromBytes(QStringLiteral("/logs/FUZZ.zde"), in[0], in[1]);
    if (!res.log) {
        FUZZ_CHECK(!res.error.isEmpty());
        return 0;
    }
    const logbook::LoadedLogBook &log = *res.log;
    FUZZ_CHECK(log.grid.cols >= 2 && log.grid.rows >= 2);
    // The configuration's lines are the file's, but for a count of operators above what the
    // file has room for, which opens as that room.
    QStringList expected = textfile::splitLines(cp1252::decodeAuto(in[0]));
    if (const auto declared = toInt32(expected.value(zde::NumOperadores));
        declared && *declared > zde::kMaxOperators)
        expected[zde::NumOperadores] = QString::number(zde::kMaxOperators);
    FUZZ_CHECK(log.config.lines() == expected);
    const auto operators = toInt32(log.config.line(zde::NumOperadores));
    FUZZ_CHECK(operators && *operators >= 0 && *operators <= zde::kMaxOperators);
    FUZZ_CHECK(log.operadores.size() == *operators);
    FUZZ_CHECK(log.progresivo >= 1);
    for (int r = 1; r <= log.grid.rows - 2; ++r)
        FUZZ_CHECK_MSG(toWholeNumber(log.grid.cells[size_t(r)][0]) != log.progresivo,
                       QStringLiteral("row %1 already holds %2").arg(r).arg(log.progresivo));

    FUZZ_CHECK(std::isfinite(log.config.correctionFactor()));
    for (const QString &band : log.config.bandList())
        FUZZ_CHECK(band != QLatin1String(zde::kEmpty));
    const ContestState state = log.config.contestState();

    StringGrid grid(30, 2);
    grid.replaceAll(log.grid);
    StringGrid table(scoring::ScoreTable::kCols, 3);
    scoring::ScoreTable().toGrid(table);
    logbook::restoreScoreTable(log.config, table);
    if (log.config.isContest()) {
        const ReferenceTables &t = fuzz::shippedTables();
        scoring::rescore(
            grid, table, state, [&](const QString &call) { return t.damedatosindi(call).dxcc; },
            scoring::OnFailure::SkipRow);
    }
    return 0;
}
