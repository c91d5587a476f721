#pragma once
// The digital-modes window's part in the entry panel: each show of the window puts "599"
// into the entry panel's reports. The contact group itself reads and writes the
// program's entry panel model (core/entry_panel_model.h).
class TForm11;

namespace zvk::radio {

void conectaDatosDigitales(TForm11 *digi);

} // namespace zvk::radio
