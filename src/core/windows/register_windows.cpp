// The log book's windows in the start-up sequence. Windows are children of the main
// window (top-level, closed with it).
#include "core/windows/about_window.h"
#include "core/windows/column_chooser_window.h"
#include "core/windows/contact_editor.h"
#include "core/windows/contest_pickers.h"
#include "core/windows/earlier_contacts_window.h"
#include "core/windows/expedition_window.h"
#include "core/windows/forms.h"
#include "core/windows/geo_wiring.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/main_window.h"
#include "platform/string_grid_view.h"
#include "core/windows/window_factories.h"

namespace zvk::core {

void registerWindows(WindowFactories &w)
{
    w.add(QStringLiteral("TForm1"), [](Forms &f, const WindowCreation &) {
        f.Form1 = new TForm1;
        f.Form1->conectaLibros();
    });
    w.add(QStringLiteral("TForm2"), [](Forms &f, const WindowCreation &) { creaForm2(f); });
    w.add(QStringLiteral("TForm3"), [](Forms &f, const WindowCreation &c) { creaForm3(f, c.showModal); });
    w.add(QStringLiteral("TForm5"), [](Forms &f, const WindowCreation &) { f.Form5 = new TForm5(f.Form1); });
    // The log-book windows follow each other's signals, whichever is created last.
    w.add(QStringLiteral("TForm4"), [](Forms &f, const WindowCreation &) {
        f.Form4 = new TForm4(f.Form1);
        wireLogBookWindows(f);
    });
    w.add(QStringLiteral("TForm19"), [](Forms &f, const WindowCreation &) {
        f.Form19 = new TForm19(f.Form1);
        wireLogBookWindows(f);
    });
    w.add(QStringLiteral("TForm48"), [](Forms &f, const WindowCreation &) {
        f.Form48 = new TForm48(f.Form1);
        wireLogBookWindows(f);
    });
    w.add(QStringLiteral("TForm49"), [](Forms &f, const WindowCreation &) {
        f.Form49 = new TForm49(f.Form1);
        wireLogBookWindows(f);
    });
    w.add(QStringLiteral("TForm54"), [](Forms &f, const WindowCreation &) { creaForm54(f); });
    w.add(QStringLiteral("TForm16"), [](Forms &f, const WindowCreation &) { f.Form16 = new TForm16(f.Form1); });
    w.add(QStringLiteral("TForm17"), [](Forms &f, const WindowCreation &) { f.Form17 = new TForm17(f.Form1); });
    w.add(QStringLiteral("TForm37"), [](Forms &f, const WindowCreation &) {
        f.Form37 = new TForm37(f.Form1);
        // The columns it places are the log grid's, measured in that grid's own font.
        if (f.Form1)
            f.Form37->setTarget(f.Form1->logBook().displayModel(), f.Form1->StringGrid1View);
    });
}

} // namespace zvk::core
