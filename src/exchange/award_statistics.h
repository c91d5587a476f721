#pragma once
// Award statistics over the log grid: the DXCC matrix of one entity (16 bands by 5 mode
// groups: not worked, worked, confirmed) and the state of every 27 MHz division. A
// contact is confirmed when its QSL-received (15) or eQSL-received (18) column is "Y".
// Each evaluation is one pass over the contacts.
#include "platform/string_grid.h"

#include <QString>
#include <QStringList>
#include <array>

namespace zvk::awards {

inline constexpr int kBands = 16;
inline constexpr int kModes = 5;
enum class Cell { NotWorked, Worked, Confirmed };
using Matrix = std::array<std::array<Cell, kModes>, kBands>; // [band column][mode row]

// The band columns' headings ("160" ... "13") and the bands that fill them.
const QStringList &bandHeadings();
const QStringList &matrixBands();
// The mode rows: "AM", "FM", "SSB", "CW", "MGM".
const QStringList &modeRows();
// Band column of a band text (-1 when it has none); mode row of a mode text.
int bandColumn(const QString &band);
int modeRow(const QString &mode);

bool confirmed(const std::vector<QString> &row);

// The entity list: DXCC number + " - " + name for every prefix-table row but the last,
// each text once, in table order.
QStringList entityItems(const StringGrid &prefixTable);
// The number of an entity item (its text before the first blank).
QString entityNumber(const QString &item);

// The matrix of the contacts whose DXCC column equals `entity` exactly.
Matrix dxccMatrix(const StringGrid &log, const QString &entity);

struct DivisionRow
{
    QString number, name, state; // state "", "Trabajada" or "Confirmada"
};
struct DivisionStats
{
    std::vector<DivisionRow> rows; // one per division-table row but the last
    int worked = 0;
    int confirmed = 0;
};
// Every division with its state; contacts whose division is not in the table are skipped.
DivisionStats divisions(const StringGrid &log, const StringGrid &divisionTable);
// "Estadísticas del log:", "Entidades Trabajadas:  " + worked and
// "Entidades Confirmadas: " + confirmed, one per line.
QString divisionSummary(const DivisionStats &s);

} // namespace zvk::awards
