#pragma once
// Holding the save worker's saves (Tguardando, core/grid_file.h) during a burst of
// contacts: while a hold lives, saves asked for are kept (folded by grid and path) and are
// handed to the event queue when the last hold ends, so a short burst is saved once. A
// long burst is not held without end: once the first kept save has waited kMaxHoldMs the
// kept saves go to the event queue (a timer keeps that bound when no further save is asked
// for: a burst whose adds wait for another road), so the file on disk is never more than a
// few seconds behind the log shown.
#include <QtGlobal>
#include <functional>

namespace zvk {

class GridSaveHold
{
public:
    static constexpr qint64 kMaxHoldMs = 3000;

    GridSaveHold();
    ~GridSaveHold();
    GridSaveHold(const GridSaveHold &) = delete;
    GridSaveHold &operator=(const GridSaveHold &) = delete;

    // The clock the hold measures its waits with (milliseconds, never going back); an
    // empty function restores the steady clock. For tests: the bound's timer, when it
    // fires, lets the saves go only once this clock says the bound has passed.
    static void setClock(std::function<qint64()> clock);
};

// Saves the save worker has run so far (for tests).
int gridSavesRun();

} // namespace zvk
