#pragma once
// The main window's contest panel: the score grid `StringGrid2` (rows "B", "P", "M"; band
// columns 1..7, totals "T" in column 8, an eighth band in column 9) inside `Panel11`, the
// score label `Label67` ("PUNTOS: " + score) and the rescore of the menu entry
// "Recalcular Puntos" (`RecalcularPuntos1Click`).
#include "core/contest_scoring.h"

class QLabel;
class QWidget;

namespace zvk {
class StringGrid;
class StringGridView;

namespace contestpanel {

inline constexpr const char *kStartLabel = "PUNTOS: 000";

struct Widgets
{
    QWidget *Panel11 = nullptr;
    StringGridView *view = nullptr;
    QLabel *Label67 = nullptr;
    QLabel *Label68 = nullptr;
};
// Builds the panel over the score grid (which gets its 3 x 10 shape and titles), hidden.
Widgets build(StringGrid *scoreGrid, QWidget *parent = nullptr);

// A new log's table: columns 1..7 and 9 empty, totals "0".
void resetScores();
// Sets the open log's contest mode and shows or hides the panel and both labels with it
// (MainView::contestShown); the menu entry is enabled with them.
void showContest(bool contest);
// The open log's contest mode.
bool isShown();

// The entity of a call: the open log book's tables, else (before they are loaded) the
// prefix table of the program's folder ("dxfile.dat").
QString dxccOf(const QString &call);

// Stores the score grid into the open log's configuration (lines 26..50) and saves it;
// false (and a message) when it cannot be written.
bool guardaPuntuacion();

// The rescore of "Recalcular Puntos": nothing unless the panel is shown; otherwise every
// contact scored in grid order into the score grid and the label set. Opening a log skips
// a row whose scoring fails; the menu entry stops there.
scoring::RescoreResult RecalcularPuntos1Click(scoring::OnFailure onFailure = scoring::OnFailure::Stop);

} // namespace contestpanel
} // namespace zvk
