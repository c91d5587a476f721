/*
 * Creates the three eQSL windows and wires them to each other and to the main window. creaForm25
 * builds the access window, hands it the key reader and writer, and lets the uploader of a hub
 * parented to this main window draw its credentials and default comment from it. creaForm26 builds
 * the panel, reading the host from the settings and the credentials through a guarded pointer to
 * the access window. creaForm27 builds the card view and points the panel at it. The panel gets
 * credentials and the call sign only if creaForm25 has already run.
 */
#include "services/windows/services_wiring.h"

#include "core/main_view.h"
#include "core/windows/main_window.h"
#include "platform/front_window.h"
#include "services/windows/connecting_box.h"
#include "services/windows/eqsl_windows.h"
#include "services/windows/external_services_window.h"
#include "services/windows/services_hub.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace zvk::services {

void creaForm25(Forms &f)
{
    auto *w = new TForm25(f.Form1);
    f.Form25 = w;
    w->leekey = key;
    w->grabakey = grabakey;
    w->FormCreate();
    // The external-services window shows the eQSL account saved here.
    if (TForm42 *s = f.Form42)
        QObject::connect(w, &TForm25::guardado, s, &TForm42::muestraEqsl);
    if (TForm1 *m = f.Form1) {
        QObject::connect(m->AccesoeQSL1, &QAction::triggered, w, [w] { zvk::front::exec(w); });
        // The uploader reads this access window only when the current hub belongs to this main
        // window. The QPointer makes both lambdas return empty values once the window is
        // destroyed.
        if (Hub *h = currentHub(); h && h->parent() == m) {
            QPointer<TForm25> access(w);
            h->uploader.credentials = [access] { return access ? access->credentials() : eqsl::Credentials{}; };
            h->uploader.defaultComment = [access] { return access ? access->Edit3->text() : QString(); };
        }
    }
}

void creaForm26(Forms &f)
{
    auto *w = new TForm26(f.Form1);
    f.Form26 = w;
    w->host = QUrl(serviceSetting(eqsl::kHostKey, eqsl::kDefaultHost));
    // The pointer is taken from f.Form25 as it is now. If the access window does not exist yet, it
    // stays null and the credentials are always empty.
    w->credentials = [access = QPointer<TForm25>(f.Form25)] {
        return access ? access->credentials() : eqsl::Credentials{};
    };
    // The panel shows the call sign of the account saved in the access window.
    if (TForm25 *a = f.Form25)
        QObject::connect(a, &TForm25::guardado, w, [w](const QString &user) { w->Label2->setText(user); });
    QObject::connect(w, &TForm26::confirmadosMarcados, w, [] { app().mainView().refreshConfirmations(); });
    // f.Form27 may still be null here. creaForm27 sets visor again if it runs later.
    w->visor = f.Form27;
    w->caja = f.Form43;
    if (TForm1 *m = f.Form1)
        QObject::connect(m->SpeedButton2, &QToolButton::clicked, w, [w] { zvk::front::exec(w); });
}

void creaForm27(Forms &f)
{
    auto *w = new TForm27(f.Form1);
    f.Form27 = w;
    if (TForm26 *p = f.Form26) {
        p->visor = w;
        // Showing the card view stops the panel's watchdog and hides its progress text.
        QObject::connect(w, &TForm27::mostrado, p, [p] {
            p->Timer1->stop();
            p->Label14->hide();
        });
    }
}

} // namespace zvk::services
