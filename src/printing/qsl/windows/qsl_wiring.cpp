#include "printing/qsl/windows/qsl_wiring.h"

#include "platform/front_window.h"
#include "core/navigation.h"
#include "core/config_store.h"
#include "core/entry_panel_model.h"
#include "core/grid_file.h"
#include "core/logbook.h"
#include "core/program_events.h"
#include "platform/data_folder.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/messages.h"
#include "core/windows/window_factories.h"
#include "printing/qsl/qsl_log.h"
#include "printing/qsl/windows/mail_settings_window.h"
#include "printing/qsl/windows/qsl_canvas_window.h"
#include "printing/qsl/windows/qsl_designer_window.h"
#include "printing/qsl/windows/qsl_fields_note_window.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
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

// The log that holds new QSL marks is saved through its log book once the event loop runs
// again (the marks' keeper follows that save); a log closed meanwhile was saved with them.
void saveMarkedLog(QObject *context)
{
    const QString path = app().logBook().rutazvd;
    QMetaObject::invokeMethod(
        context,
        [path] {
            LogBook &book = app().logBook();
            QString error;
            if (book.isOpen() && book.rutazvd == path && !book.save(&error))
                sayLogNotSaved(path, error);
        },
        Qt::QueuedConnection);
}

QString logName(const QString &logPath)
{
    return QFileInfo(logPath).completeBaseName();
}

QString notFound(const MailedCard &card)
{
    return QStringLiteral("No se ha encontrado el contacto %1 (%2) en el libro de guardia %3: "
                          "la QSL enviada por Email no se ha marcado.")
        .arg(card.number, card.call, logName(card.logPath));
}

// A card went out by mail: its contact is marked in the log book it was sent from (found
// by number and call: the grid may have been sorted meanwhile), and that log is saved; a
// log book closed meanwhile is marked when it opens again, also after the program was
// closed and started again (the waiting marks are kept in the program's folder). A mail
// answered while the program ends waits for the next opening of its log book too.
void followMailedCards(TForm45 *canvas)
{
    auto *marks = new MailedCardMarks(app().logBook(), canvas);
    if (app().folder)
        marks->keepIn(app().folder->file(QString::fromLatin1(MailedCardMarks::kWaitingFile)));
    QObject::connect(&app().program(), &ProgramEvents::stoppingServices, marks, [marks] { marks->programEnding(); });
    QObject::connect(canvas, &TForm45::correoEnviado, marks, [marks](const MailedCard &card) {
        switch (marks->mark(card)) {
        case MailedCardMarks::Result::Marked:
            saveMarkedLog(marks);
            break;
        case MailedCardMarks::Result::Waiting:
            if (marks->ending())
                break; // the program is closing: nothing more is shown
            if (!marks->keepError().isEmpty())
                say(QStringLiteral("El libro de guardia %1 se cerró antes de la respuesta del servidor: el contacto %2 (%3) "
                                   "se marcará como QSL enviada por Email al abrirlo de nuevo mientras el programa siga "
                                   "abierto (no se ha podido guardar la marca pendiente: %4).")
                        .arg(logName(card.logPath), card.number, card.call, marks->keepError()));
            else
                say(QStringLiteral("El libro de guardia %1 se cerró antes de la respuesta del servidor: el contacto %2 (%3) "
                                   "se marcará como QSL enviada por Email al abrirlo de nuevo.")
                        .arg(logName(card.logPath), card.number, card.call));
            break;
        case MailedCardMarks::Result::NotFound:
            say(notFound(card));
            break;
        }
    });
    QObject::connect(marks, &MailedCardMarks::waitingApplied, marks,
                     [marks](const QList<MailedCard> &marked, const QList<MailedCard> &missing) {
                         if (!marked.isEmpty())
                             saveMarkedLog(marks);
                         for (const MailedCard &card : missing)
                             say(notFound(card));
                     });
}

// The canvas shows the card of the selected contact: it follows the selection and every
// change of the log.
void followSelection(TForm45 *canvas)
{
    LogBook &book = app().logBook();
    const auto follow = [canvas] { canvas->sigueSeleccion(); };
    QObject::connect(book.displayModel(), &StringGrid::rowSelected, canvas, follow);
    LogEvents *events = &book.events();
    QObject::connect(events, &LogEvents::contactChanged, canvas, follow);
    QObject::connect(events, &LogEvents::contactAdded, canvas, follow);
    QObject::connect(events, &LogEvents::contactsRemoved, canvas, follow);
    QObject::connect(events, &LogEvents::logOpened, canvas, follow);
    QObject::connect(events, &LogEvents::logReplaced, canvas, follow);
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
    c->libroAbierto = [] { return app().logBook().rutazvd; };
    followMailedCards(c);
    followSelection(c);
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
