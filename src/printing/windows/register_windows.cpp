/*
 * Registers four window factories under their class names, each storing the new window in Forms
 * with the main window as its parent. TForm29's factory does more: it gives the window the log
 * call, wires it to TForm28 and, when a main window exists, creates the printing menu entries.
 * Those entries read the open log through app().logBook() rather than through the main window.
 */
#include "printing/windows/register_windows.h"

#include "core/logbook.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/window_factories.h"
#include "printing/windows/label_document_window.h"
#include "printing/windows/label_queue_window.h"
#include "printing/windows/log_print_window.h"
#include "printing/windows/printing_menus.h"

namespace zvk::printing {

namespace {

// The open log as the printing windows read it: the session, never the main window's
// widgets.
OpenLogReads openLogReads()
{
    OpenLogReads h;
    // Each question calls app() when it is asked, so it follows whatever log is open at that
    // moment. The grid is null while no log is open.
    h.logGrid = []() -> const StringGrid * {
        LogBook &book = app().logBook();
        return book.isOpen() ? &book.grid() : nullptr;
    };
    h.selectedRow = [] { return app().logBook().grid().row(); };
    h.logCall = [] { return app().logBook().config.line(zde::Indicativo); };
    h.logName = [] { return app().logBook().config.line(zde::Nombre); };
    return h;
}

// The main window's menus that get the printing entries.
MainWindowMenus menusOf(TForm1 &main)
{
    MainWindowMenus m;
    m.enviarACola = main.EnviaraColadeImpresion1;
    m.etiquetas = main.Etiquetas1;
    m.procesarLog = main.ProcesarLog1;
    m.labelMenu = main.PopupMenu3;
    m.imprimirLog = main.ImprimirLog1;
    return m;
}

} // namespace

void registerWindows(WindowFactories &w)
{
    w.add(QStringLiteral("TForm18"), [](Forms &f, const WindowCreation &) { f.Form18 = new TForm18(f.Form1); });
    w.add(QStringLiteral("TForm24"), [](Forms &f, const WindowCreation &) { f.Form24 = new TForm24(f.Form1); });
    w.add(QStringLiteral("TForm28"), [](Forms &f, const WindowCreation &) { f.Form28 = new TForm28(f.Form1); });
    w.add(QStringLiteral("TForm29"), [](Forms &f, const WindowCreation &) {
        f.Form29 = new TForm29(f.Form1);
        f.Form29->logCall = [] { return app().logBook().config.line(zde::Indicativo); };
        wireLabelWindows(f.Form28, f.Form29);
        // The PrintingMenus object is not stored, because its parent, the main window, owns it.
        // TForm28 and TForm18 are passed as Forms holds them when TForm29 is created.
        if (f.Form1)
            new PrintingMenus(openLogReads(), menusOf(*f.Form1), f.Form28, f.Form18, f.Form1);
    });
}

} // namespace zvk::printing
