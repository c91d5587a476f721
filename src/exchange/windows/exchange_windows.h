#pragma once
// The log-exchange windows in the program: how each is created at start-up, and the main
// window's menu entries that show them ("Importar &ADIF", "I&mportar Cabrillo",
// "&Exportar Log", "Control de Entidades DXCC", "Control de Divisiones CB").
#include <QString>
#include <functional>

class TForm1;

namespace zvk {
struct Forms;

namespace exchangeui {

using AddWindow = std::function<void(const QString &className, std::function<void(Forms &)> create)>;
// Adds the creation of TForm38, TForm40, TForm6, TForm9, TForm10, TForm34 and TForm35.
void registerWindows(const AddWindow &add);

// Connects the menu entries of the main window to the windows (once, after it exists).
void conectaMenus(TForm1 *f);

// The menu handlers.
void ImportarADIF1Click();
void ImportarCabrillo1Click();
void ExportarLog1Click();
void ControldeEntidadesDXCC1Click();
void ControldeDivisionesCB1Click();

} // namespace exchangeui
} // namespace zvk
