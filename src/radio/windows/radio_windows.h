#pragma once
// The radio windows of the program: the transceiver link dialog, the CAT panel, the DX
// cluster window and the memory dialog, created once into the window registry and hooked
// to the main window's menu items, its transceiver button, its entry panel and its close.
namespace zvk {
struct Forms;
namespace radio {

void createWindows(Forms &forms);

} // namespace radio
} // namespace zvk
