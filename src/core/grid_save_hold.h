#pragma once
// Holding the save worker's saves (Tguardando, core/grid_file.h) during a burst of
// contacts: while a hold lives, saves asked for are kept (folded by grid and path) and are
// handed to the event queue when the last hold ends, so the burst is saved once.
namespace zvk {

class GridSaveHold
{
public:
    GridSaveHold();
    ~GridSaveHold();
    GridSaveHold(const GridSaveHold &) = delete;
    GridSaveHold &operator=(const GridSaveHold &) = delete;
};

// Saves the save worker has run so far (for tests).
int gridSavesRun();

} // namespace zvk
