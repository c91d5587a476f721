#pragma once
// The label and log-printing windows in the start-up sequence, and their entries in the
// main window's menus.
namespace zvk {
class WindowFactories;
namespace printing {
// Adds TForm18 (log printout), TForm24 (the opener), TForm28 (label queue) and TForm29
// (label document); creating TForm29, the last of them, hooks the main window's entries.
void registerWindows(WindowFactories &factories);
} // namespace printing
} // namespace zvk
