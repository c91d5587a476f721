#pragma once
// The radio windows of the program: the transceiver link dialog, the CAT panel, the DX
// cluster window and the memory dialog. registerWindows() adds how the start-up creates
// each of them; creating them also hooks them to the main window (its CAT menu item, its
// transceiver button, its cluster menu item and its close) and installs the CAT panel as
// the open log book's rig link.
class TForm11;

namespace zvk {
class WindowFactories;
namespace radio {

void registerWindows(WindowFactories &factories);

} // namespace radio
} // namespace zvk
