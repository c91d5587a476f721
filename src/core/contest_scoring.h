#pragma once
// Contest scoring. The score table has 3 rows and 10 columns: column 0 the row titles
// "B" (bands), "P" (points), "M" (multipliers); columns 1..7 one band each; column 8 the
// totals ("T"); column 9 takes an eighth band. A contact earns points or a multiplier
// only when no later row of the log grid (the entry row included) repeats it on the same
// band, so each repeated item counts once, at its last occurrence:
//
//   DX multiplier        multidx != "0": (entity of the call, band) not in a later row's
//                        (column 8, column 4)
//   province multiplier  multimatricula != "0": Spanish contacts only; (received exchange,
//                        band) not repeated later
//   points               always: (call, date, band) not repeated later; puntosea for a
//                        Spanish contact, puntosdx otherwise
//   call-area districts  distritos == 1: "W" + digit, or "VK"/"VE"/"JA" + digit, worth
//                        multidx, unless a later call on the band begins the same way
//   Spanish districts    distritosea == 1: EA/EB/EC/EH/EG/ED/AO/AM + digit 1-9, worth
//                        multiea, unless a later Spanish-district call on the band has
//                        the same digit
//
// A value goes to the column of its band (a new band takes the first free column of
// 1..9; with none free, or for a contact without a band, it has no column). The totals
// count every band: columns 1..7, the eighth band's column 9 and the values left without
// a column. The score is points total x multiplier total.
//
// The rescore is linear in the number of contacts: one backward pass finds which rows are
// repeated later, one forward pass places the values in grid order.
#include "core/logbook_config.h"
#include "platform/string_grid.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>

namespace zvk::scoring {

// The received exchange of a column-7 text (report, blank, exchange): from the 5th
// character when the first three read as a whole number, else from the 4th.
QString damematri(const QString &dato);

// "EA", "EA6", "EA8" and "EA9" are the Spanish entities.
bool isSpanish(const QString &dxcc);

// Call-area forms.
bool isWDistrict(QStringView call);   // "W" + digit 0-9
bool isVkDistrict(QStringView call);  // "VK", "VE" or "JA" + digit 0-9
bool isEaDistrict(QStringView call);  // EA EB EC EH EG ED AO AM + digit 1-9

// The entity (dxcc value) of a call.
using DxccLookup = std::function<QString(const QString &call)>;

// The scoring reads the contest state of the open log.
using Settings = ContestState;

// The score table as text cells, plus the amounts of bands that found no column.
class ScoreTable
{
public:
    static constexpr int kCols = 10;
    static constexpr int kTotal = 8;
    static constexpr int kOverflow = 9;

    ScoreTable();
    const QString &cell(int c, int r) const { return m_cells[size_t(c)][size_t(r)]; }
    void setCell(int c, int r, const QString &t) { m_cells[size_t(c)][size_t(r)] = t; }
    qint64 unplaced(int r) const { return m_unplaced[size_t(r)]; }
    void setUnplaced(int r, qint64 v) { m_unplaced[size_t(r)] = v; }

    // A new log's table: columns 1..7 empty, titles "B", "P", "M" and "T", totals "0".
    void reset();
    // Rescore start: every column with a band, and the totals, back to "0".
    void zero();
    // The sum of row r (1 or 2) over columns 1..7 and 9 (a cell that is not a whole
    // number counts 0) and the amounts without a column.
    qint64 sum(int r) const;
    // "PUNTOS: " + total points x total multipliers (column 8 read as whole numbers, 0
    // when not).
    QString label() const;

    static ScoreTable fromGrid(const StringGrid &g);
    // Writes the cells (3 rows x 10 columns) into the grid.
    void toGrid(StringGrid &g) const;

private:
    std::array<std::array<QString, 3>, kCols> m_cells;
    std::array<qint64, 3> m_unplaced{};
};

// What a rescore leaves.
struct RescoreResult
{
    bool complete = true;               // every row was scored
    int failedRow = -1;                 // the first row whose scoring failed
    std::optional<QString> label;       // the score label; nullopt leaves it as it was
};

enum class OnFailure {
    Stop,   // a value that is not a number ends the rescore at that row
    SkipRow // the row is left and the next one scored (opening a log)
};

// Zeroes the table and scores every contact row (1..rowCount-2) in grid order.
RescoreResult rescore(const StringGrid &log, ScoreTable &table, const Settings &settings,
                      const DxccLookup &lookup, OnFailure onFailure = OnFailure::Stop);
// The same over a grid model holding the table (3 rows x 10 columns).
RescoreResult rescore(const StringGrid &log, StringGrid &table, const Settings &settings,
                      const DxccLookup &lookup, OnFailure onFailure = OnFailure::Stop);

// Scores the one contact of row `inicio` (call, band, date, exchange given) into the
// table; false when a value that is not a number ended it (what was placed stays).
bool recalcula(const StringGrid &log, ScoreTable &table, const Settings &settings,
               const DxccLookup &lookup, const QString &indi, const QString &banda,
               const QString &fecha, const QString &matricula, int inicio);


} // namespace zvk::scoring
