#pragma once
// The QSL card windows in the program: the designer TForm44 and the canvas TForm45
// (opened by "Confirmar/PrintQSL" and the grid's "Confirmar/Imprimir QSL"), the mail
// settings TForm55 ("&Correo") and the custom-field note TForm52.
namespace zvk {
struct Forms;
class WindowFactories;

namespace qsl {
void creaForm44(Forms &f);
void creaForm45(Forms &f);
void creaForm52(Forms &f);
void creaForm55(Forms &f);
// Adds the four to the program's windows.
void registerWindows(WindowFactories &factories);
} // namespace qsl

} // namespace zvk
