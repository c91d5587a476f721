#include "printing/qsl/windows/qsl_wiring.h"

#include "platform/front_window.h"
#include "core/navigation.h"
#include "core/config_store.h"
#include "core/entry_panel_model.h"
#include "core/grid_file.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/messages.h"
#include "core/windows/window_factories.h"
#include "platform/numbers.h"
#include "printing/qsl/qsl_log.h"
#include "printing/qsl/windows/mail_settings_window.h"
#include "printing/qsl/windows/qsl_canvas_window.h"
#include "printing/qsl/windows/qsl_designer_window.h"
#include "printing/qsl/windows/qsl_fields_note_window.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>

namespace zvk::qsl {
namespace {

QString key(const QString &k)
{
    return app().config ? app().config->leekey(k) : QString();
}

void showDesigner()
{
    zvk::app().navigation().show(QStringLiteral("TForm44"));
}

// The canvas draws the card with the designer's settings, whichever of the two is
// created first.
void linkCanvasToDesigner(TForm44 *designer, TForm45 *canvas)
{
    if (!designer || !canvas)
        return;
    designer->lienzo = canvas;
    canvas->ajustes = [d = QPointer<TForm44>(designer)] { return d ? d->ajustes() : QslSettings(); };
}

// A card went out by mail: its contact is marked, found again by its number (the grid
// may have been sorted meanwhile), and the log is saved.
void markMailedAndSave(const QString &numero)
{
    LogBook &book = app().logBook();
    const auto n = toWholeNumber(numero);
    if (!n)
        return;
    if (const auto row = findContactRow(book.grid(), *n)) {
        markMailed(book, *row);
        if (book.isOpen())
            Tguardando::start(&book.grid(), book.rutazvd, sayLogNotSaved);
    }
}

} // namespace

void creaForm44(Forms &f)
{
    auto *d = new TForm44(f.Form1);
    f.Form44 = d;
    linkCanvasToDesigner(d, f.Form45);
    d->info = f.Form52;
    if (TForm1 *m = f.Form1) {
        QObject::connect(m->ConfirmarPrintQSL1, &QAction::triggered, d, showDesigner);
        QObject::connect(m->ConfirmarImprimirQSL1, &QAction::triggered, d, showDesigner);
    }
}

void creaForm45(Forms &f)
{
    auto *c = new TForm45(f.Form1);
    f.Form45 = c;
    linkCanvasToDesigner(f.Form44, c);
    c->filaSeleccionada = []() -> std::vector<QString> {
        const StringGrid &g = app().logBook().grid();
        const int row = g.row();
        if (row < 1 || row > g.rowCount() - 2)
            return {}; // title row or entry row
        return g.rowCells(row);
    };
    c->llamadaPropia = [] {
        // The operator chosen in the entry panel, else the own call of the settings.
        return ownCall(app().entryPanel().operatorText(), key(QStringLiteral("Callsign")));
    };
    c->leekey = key;
    QObject::connect(c, &TForm45::correoEnviado, c, markMailedAndSave);
}

void creaForm52(Forms &f)
{
    auto *w = new TForm52(f.Form1);
    f.Form52 = w;
    if (f.Form44)
        f.Form44->info = w;
}

void creaForm55(Forms &f)
{
    auto *w = new TForm55(f.Form1);
    f.Form55 = w;
    w->leekey = key;
    w->grabakey = [](const QString &k, const QString &v) { return app().config && app().config->grabakey(k, v); };
    if (TForm1 *m = f.Form1)
        QObject::connect(m->Correo1, &QAction::triggered, w, [w] { zvk::front::exec(w); });
}

void registerWindows(WindowFactories &factories)
{
    factories.add(QStringLiteral("TForm44"), [](Forms &f, const WindowCreation &) { creaForm44(f); });
    factories.add(QStringLiteral("TForm45"), [](Forms &f, const WindowCreation &) { creaForm45(f); });
    factories.add(QStringLiteral("TForm52"), [](Forms &f, const WindowCreation &) { creaForm52(f); });
    factories.add(QStringLiteral("TForm55"), [](Forms &f, const WindowCreation &) { creaForm55(f); });
}

} // namespace zvk::qsl
