#pragma once
// Creation of the reference-table holder, the station window and the locator calculator
// in the start-up sequence, and their ties to the main window.
#include <functional>

class QDialog;

namespace zvk {
struct Forms;

// TForm2: created and loaded (its creation step); the main window's call field then
// fills the contact panel.
void creaForm2(Forms &f);
// TForm3: created, tied to the main window's menu, button and kept-comment switch, then
// its start-up check runs. `showModal` shows a dialog modally (exec() when unset).
void creaForm3(Forms &f, const std::function<void(QDialog *)> &showModal);
// TForm54: created and opened by the main window's "Locator Calculator" menu item.
void creaForm54(Forms &f);

} // namespace zvk
