/*
 * Creates the two promotion windows, links them to each other, and gives each a main-window action
 * that shows it. registerWindows puts both creators into the window factory table under their type
 * names. The two windows can be created in either order: creaForm7 fills Form8's pantalla when
 * Form8 already exists, and creaForm8 takes Form7 as it stands, which may be null. Form8's
 * callbacks read the phrase values and the alphabet each time they are called, not once at
 * creation.
 */
#include "radio/promotion/windows/promotion_wiring.h"

#include "platform/front_window.h"
#include "core/entry_panel_model.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/window_factories.h"
#include "radio/promotion/windows/promotion_windows.h"

#include <QAction>
#include <QPointer>
#include <QComboBox>
#include <QLineEdit>

namespace zvk::promotion {
namespace {

void showAndRaise(QWidget *w)
{
    zvk::front::show(w);
}

} // namespace

void creaForm7(Forms &f)
{
    auto *w = new TForm7(f.Form1);
    f.Form7 = w;
    // Covers the case where the control panel was created first and its pantalla is still null.
    if (f.Form8)
        f.Form8->pantalla = w;
    // Without a main window the window still exists but no action opens it; the connection ends
    // when w is deleted, since w is its context object.
    if (TForm1 *m = f.Form1)
        QObject::connect(m->Pantalla1, &QAction::triggered, w, [w] { showAndRaise(w); });
}

void creaForm8(Forms &f)
{
    auto *w = new TForm8(f.Form1);
    f.Form8 = w;
    w->pantalla = f.Form7;
    // Called each time phrases are built, so it reflects the log and entry panel at that moment.
    w->valores = [] {
        PhraseValues v;
        v.mycall = app().logBook().config.line(zde::Indicativo); // the log's call sign
        const EntryPanel &entry = app().entryPanel();
        v.call = entry.call();
        v.operador = entry.operatorText();
        return v;
    };
    // The spelling the main window's "Usar Código ICAO" option chooses (ICAO without it).
    w->alfabeto = [icao = QPointer<QAction>(f.Form1 ? f.Form1->UsarCodigoICAO1 : nullptr)] {
        return !icao || icao->isChecked() ? Alphabet::Icao : Alphabet::Coloquial;
    };
    if (TForm1 *m = f.Form1)
        QObject::connect(m->Control1, &QAction::triggered, w, [w] { showAndRaise(w); });
}

void registerWindows(WindowFactories &factories)
{
    factories.add(QStringLiteral("TForm7"), [](Forms &f, const WindowCreation &) { creaForm7(f); });
    factories.add(QStringLiteral("TForm8"), [](Forms &f, const WindowCreation &) { creaForm8(f); });
}

} // namespace zvk::promotion
