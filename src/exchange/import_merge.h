#pragma once
// The last stage of an import: the contacts ticked in a preview grid appended to the log
// grid. Each preview row is mapped onto the 30 log columns, numbered so that no number
// repeats one the log holds, looked up for its entity, given its UNIX time, and skipped
// when the log already holds a contact with the same call, date, band and mode
// ("No Importar"). Duplicates are found through a hash of the log's contacts and the rows
// are appended in one step, so the merge is linear in the size of log and file.
//
// Preview grids: row 0 the titles, one contact per row from row 1, column 0 "SI" (take
// it) or "NO", the last row empty.
#include "core/reference_tables.h"
#include "platform/string_grid.h"

#include <QDateTime>
#include <QString>
#include <utility>
#include <vector>

namespace zvk::importmerge {

inline constexpr const char *kTake = "SI";
inline constexpr const char *kSkip = "NO";

// Where a preview keeps what the merge needs, and which preview column fills which log
// column.
struct PreviewLayout
{
    int call, date, time, band, mode;
    std::vector<std::pair<int, int>> toLog; // (log column, preview column)
    // ADIF: dates and times out of range are kept, their UNIX time brought into range
    // (contactUnixTime); otherwise a row whose date and time make no moment is skipped.
    bool clampDates = false;
};
const PreviewLayout &adifLayout();
const PreviewLayout &cabrilloLayout();

struct MergeResult
{
    int imported = 0;   // rows appended to the log
    int duplicates = 0; // ticked rows skipped as duplicates
    int invalid = 0;    // ticked rows whose date or time cannot be read, skipped
    int firstRow = -1;  // log row of the first appended contact
    int lastRow = -1;
};

// The UNIX time of a preview date "yyyy/mm/dd" and time "hh:nn" taken as UTC; nullopt
// when they cannot be read or, without `clampDates`, form no date and time.
std::optional<qint64> unixTime(const QString &date, const QString &time, bool clampDates, const QDateTime &nowUtc);

// How many preview rows are ticked.
int countTicked(const StringGrid &preview);

// Appends the ticked rows of `preview` to `log` (before its entry row, which stays the
// last row with ">>" in column 0) and selects the last appended contact. Nothing is
// saved or rescored here: the caller does both once.
MergeResult merge(StringGrid &log, const StringGrid &preview, const PreviewLayout &layout, bool skipDuplicates,
                  const ReferenceTables &tables, const QDateTime &nowUtc = QDateTime::currentDateTimeUtc());

} // namespace zvk::importmerge
