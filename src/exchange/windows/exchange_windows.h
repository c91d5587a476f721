#pragma once
// The log-exchange windows in the program: how each is created at start-up, and the main
// window's menu entries that show them ("Importar &ADIF", "I&mportar Cabrillo",
// "&Exportar Log", "Control de Entidades DXCC", "Control de Divisiones CB").

class TForm1;

namespace zvk {
class WindowFactories;

namespace exchange {
// Adds the creation of TForm38, TForm40, TForm6, TForm9, TForm10, TForm34 and TForm35;
// the last one also connects the main window's menu entries.
void registerWindows(WindowFactories &factories);
} // namespace exchange

namespace exchangeui {

// Connects the menu entries of the main window to the windows (once, after it exists).
void conectaMenus(TForm1 *f);

// The menu handlers.
void ImportarADIF2Click(); // "Procesar Log > Importar &ADIF"
void ImportarCabrillo2Click(); // "Procesar Log > I&mportar Cabrillo"
void ExportarLog1Click();
void ControldeEntidadesDXCC1Click();
void ControldeDivisionesCB1Click();

} // namespace exchangeui
} // namespace zvk
