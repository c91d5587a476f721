/*
 * Keeps one Hub per main window and hooks its parts into that window: the backup submenu items,
 * the log-book browser's services, the external-program links and the eQSL uploader with its
 * status-bar reports. hub makes the Hub on first use and makes a new one when asked for a
 * different main window; currentHub returns the last one made. conectaPrincipal also registers
 * handlers on the Hub's destruction that clear the global pointers it set, but only while those
 * still point at this Hub's objects.
 */
#include "services/windows/services_hub.h"

#include "core/logbook.h"
#include "core/main_view.h"
#include "core/service_status.h"
#include "core/navigation.h"
#include "core/windows/main_window.h"
#include "core/windows/messages.h"
#include "platform/widgets.h"
#include "services/windows/backup_menus.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

namespace zvk::services {
namespace {

// Guarded pointer: it reads null once the Hub, a child of its main window, is destroyed.
QPointer<Hub> g_hub;

QAction *subItem(QAction *parentItem, const char *name, const char *caption)
{
    // Reuses the item's submenu when it has one, so repeated calls add their items to the same
    // menu.
    QMenu *menu = parentItem->menu();
    if (!menu) {
        // The new menu gets the action's parent only when that parent is a widget; otherwise it
        // has no parent.
        menu = new QMenu(qobject_cast<QWidget *>(parentItem->parent()));
        parentItem->setMenu(menu);
    }
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Status panel 3 double-clicked while it shows "ERROR eQSL": the reply without markup.
struct StatusBarClicks : QObject
{
    explicit StatusBarClicks(Hub *h) : QObject(h), m_hub(h) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only a double-click while panel 3 reads exactly "ERROR eQSL" shows the reply; the event
        // is never consumed, since the base filter returns false.
        if (e->type() == QEvent::MouseButtonDblClick
            && app().mainView().statusText(3) == QLatin1String("ERROR eQSL"))
            say(eqsl::withoutMarkup(m_hub->uploader.lastReply()));
        return QObject::eventFilter(o, e);
    }

private:
    Hub *m_hub;
};

} // namespace

void conectaPrincipal(TForm1 *m, Hub *h)
{
    h->CrearCopiadeSeguridaddetodo1 = subItem(m->CopiadeSeguridadenDisco1, "CrearCopiadeSeguridaddetodo1", "Crear Copia de Seguridad");
    h->RecuperarCopiadeSeguridad1 = subItem(m->CopiadeSeguridadenDisco1, "RecuperarCopiadeSeguridad1", "Recuperar Copia de Seguridad");
    h->N10 = subItem(m->CopiasdeSeguridadenlaNube1, "N10", "Guardar Copia de Seguridad en Servidor ZVK");
    h->DescargarcopiadeSeguridaddelServidordelZVK1 = subItem(
        m->CopiasdeSeguridadenlaNube1, "DescargarcopiadeSeguridaddelServidordelZVK1", "&Descargar copia de Seguridad del Servidor del ZVK");
    QObject::connect(h->CrearCopiadeSeguridaddetodo1, &QAction::triggered, h, creaCopiaDisco);
    QObject::connect(h->RecuperarCopiadeSeguridad1, &QAction::triggered, h, recuperaCopiaDisco);
    QObject::connect(h->N10, &QAction::triggered, h, guardaCopiaServidor);
    QObject::connect(h->DescargarcopiadeSeguridaddelServidordelZVK1, &QAction::triggered, h, descargaCopiaServidor);
    // The browser's services become the program's; the destroyed handler below clears that pointer
    // only if no other hub has replaced it meanwhile.
    app().services = &h->browser;
    QObject::connect(h, &QObject::destroyed, [services = &h->browser] {
        if (app().services == services)
            app().services = nullptr;
    });
    h->browser.links = &h->links;
    h->browser.stationLink = StationLinkHub::of(m);
    conectaEnlaces(m, h->links, h);

    // eQSL upload: the add road's step, the grid menu, the tick, the status bar.
    eqsl::Uploader &up = h->uploader;
    up.host = QUrl(serviceSetting(eqsl::kHostKey, eqsl::kDefaultHost));
    // The access window's credentials and comment: set as it is created.
    up.automaticTicked = [] { return app().status().enviaEqsl(); };
    up.showAccess = [] { zvk::app().navigation().show(QStringLiteral("TForm25"), zvk::Navigation::Modality::Exec); };
    QObject::connect(&up, &eqsl::Uploader::status, h, [](const QString &t) { app().mainView().setStatusText(3, t); });
    QObject::connect(&up, &eqsl::Uploader::failed, h, [](const QString &why) {
        app().mainView().setStatusText(3, QStringLiteral("ERROR eQSL: ") + why);
    });
    QObject::connect(&up, &eqsl::Uploader::marked, h, [](int) {
        app().mainView().showNotice(QStringLiteral("QSO/eQSL Añadido"), MainView::Notice::Text);
        app().mainView().refreshConfirmations();
    });
    // The log book's follow-on steps send eQSL through this uploader until the Hub is destroyed.
    m->logBook().followOns().setEqsl(&up);
    QObject::connect(h, &QObject::destroyed, [book = &m->logBook(), upp = &up] {
        if (book->followOns().eqsl() == upp)
            book->followOns().setEqsl(nullptr);
    });
    QObject::connect(m->EnviarleeQSL1, &QAction::triggered, h, [h] {
        // Sends the grid's current row with an empty comment, then refreshes the confirmations
        // shown.
        h->uploader.send(app().logBook().grid().row(), QString());
        app().mainView().refreshConfirmations();
    });
    QObject::connect(m->EnviarleMyeQSL1, &QAction::triggered, m, [] { app().mainView().refreshConfirmations(); });
    QObject::connect(m->EnviareQSL1, &QAction::triggered, h, [](bool checked) {
        // Without a stored eQSL user or password the switch's new state is not saved, and the
        // external-services window opens modally so they can be typed in.
        if (key(QStringLiteral("eQSLPass")).isEmpty() || key(QStringLiteral("eQSLUser")).isEmpty()) {
            say(QStringLiteral("No se puede conectar a eQSL, compruebe la configuración..."));
            // The external-services window, to type them in.
            zvk::app().navigation().show(QStringLiteral("TForm42"), zvk::Navigation::Modality::Exec);
            return;
        }
        guardaAjuste(QStringLiteral("SendeQSL"), checked ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    });
    // The filter object is a child of the Hub, so it is destroyed along with it.
    m->StatusBar1->installEventFilter(new StatusBarClicks(h));
}

// The hub of main window `m`, made on first use.
Hub *hub(TForm1 *m)
{
    if (!m)
        return nullptr;
    // A Hub parented to another main window is not reused: a new one is made for m and g_hub moves
    // to it.
    if (!g_hub || g_hub->parent() != m)
        g_hub = new Hub(m);
    return g_hub;
}

Hub *currentHub()
{
    return g_hub;
}

} // namespace zvk::services
