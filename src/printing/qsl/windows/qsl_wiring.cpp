#include "printing/qsl/windows/qsl_wiring.h"

#include "platform/front_window.h"
#include "core/navigation.h"
#include "core/config_store.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/window_factories.h"
#include "platform/numbers.h"
#include "printing/qsl/qsl_log.h"
#include "printing/qsl/windows/mail_settings_window.h"
#include "printing/qsl/windows/qsl_canvas_window.h"
#include "printing/qsl/windows/qsl_designer_window.h"
#include "printing/qsl/windows/qsl_fields_note_window.h"

#include <QAction>
#include <QComboBox>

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

} // namespace

void creaForm44(Forms &f)
{
    auto *d = new TForm44(f.Form1);
    f.Form44 = d;
    d->lienzo = f.Form45;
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
    if (f.Form44)
        f.Form44->lienzo = c;
    c->ajustes = [] {
        const TForm44 *d = app().forms.Form44;
        return d ? d->ajustes() : QslSettings();
    };
    c->filaSeleccionada = []() -> std::vector<QString> {
        const StringGrid &g = app().logBook().grid();
        const int row = g.row();
        if (row < 1 || row > g.rowCount() - 2)
            return {}; // title row or entry row
        return g.rowCells(row);
    };
    c->llamadaPropia = [] {
        const TForm1 *m = app().forms.Form1;
        return ownCall(m ? m->ComboBox3->currentText() : QString(), key(QStringLiteral("Callsign")));
    };
    c->leekey = key;
    c->correoEnviado = [](const QString &numero) {
        LogBook &book = app().logBook();
        const auto n = toWholeNumber(numero);
        if (!n)
            return;
        // The contact is found again by its number: the grid may have been sorted meanwhile.
        if (const auto row = findContactRow(book.grid(), *n)) {
            markMailed(book, *row);
            if (TForm1 *m = app().forms.Form1)
                m->guardaLogEnSegundoPlano();
        }
    };
    c->abreConfiguracionCorreo = [] {
        zvk::app().navigation().show(QStringLiteral("TForm55"), zvk::Navigation::Modality::Exec);
    };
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
