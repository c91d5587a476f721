#pragma once
// The promotion screen and its control panel in the program: created at their place in
// the start-up sequence and opened from the main window's menu "Zorevevir Urori".
namespace zvk {
struct Forms;
class WindowFactories;

namespace promotion {
// TForm7: the screen, shown by "&Pantalla".
void creaForm7(Forms &f);
// TForm8: the control panel, shown by "&Control"; its phrases read the log's call sign,
// the entry panel's call and operator, and the menu's choice of alphabet.
void creaForm8(Forms &f);
// Adds both to the program's windows.
void registerWindows(WindowFactories &factories);
} // namespace promotion

} // namespace zvk
