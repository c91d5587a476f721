#pragma once
// Hooks the digital-modes window's contact group to the main window: the call and
// exchange fields, the duplicate mark, the add road (with the window's fields) and the
// callbook look-up registered with the log book.
class TForm1;
class TForm11;

namespace zvk::radio {

void conectaDatosDigitales(TForm11 *digi, TForm1 *main);

} // namespace zvk::radio
