#include "services/windows/services_wiring.h"

#include "platform/front_window.h"
#include "services/windows/external_services_window.h"

#include "core/navigation.h"
#include "core/config_store.h"
#include "core/logbook.h"
#include "core/main_view.h"
#include "core/program_events.h"
#include "core/service_status.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/logbook_link.h"
#include "core/windows/main_window.h"
#include "core/windows/window_factories.h"
#include "exchange/backup_archive.h"
#include "exchange/ftp_store.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/widgets.h"
#include "services/eqsl_uploader.h"
#include "services/windows/callbook_link.h"
#include "services/windows/connecting_box.h"
#include "services/windows/eqsl_windows.h"
#include "services/windows/external_api_wiring.h"
#include "services/windows/members_windows.h"
#include "services/windows/service_messages.h"
#include "services/windows/station_link_wiring.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace zvk::services {
namespace {

QString key(const QString &k)
{
    return app().config ? app().config->leekey(k) : QString();
}

bool grabakey(const QString &k, const QString &v)
{
    return app().config && app().config->grabakey(k, v);
}

QString keyOr(const char *k, const char *fallback)
{
    const QString v = key(QString::fromLatin1(k));
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

QString logsDir()
{
    return app().folder ? app().folder->logsDir() : QStringLiteral("logs");
}

// The lists of log books read the folder again.
void refreshBrowser()
{
    emit app().program().logFilesChanged();
}

// Files arrived in logs/: the open log book is read again when they replaced it, the
// browser's list is refreshed.
void arrived(const QStringList &names)
{
    QString error;
    backup::reopenIfReplaced(app().logBook(), logsDir(), names, &error);
    if (!error.isEmpty())
        say(QStringLiteral("No se ha podido volver a abrir el log: ") + error);
    refreshBrowser();
}

ftpstore::Account storeAccount()
{
    ftpstore::Account a;
    a.host = keyOr(ftpstore::kHostKey, ftpstore::kDefaultHost);
    a.user = keyOr(ftpstore::kUserKey, ftpstore::kDefaultUser);
    a.password = keyOr(ftpstore::kPassKey, ftpstore::kDefaultPass);
    return a;
}

// The services the log-book browser calls.
class BrowserServices : public LogBookServices
{
public:
    void entraMiembros(std::function<void(const QString &)> done) override
    {
        TForm21 *w = login;
        if (!w) {
            done(QString::fromLatin1(members::kImposible));
            return;
        }
        w->login.request(w->Edit1->text(), w->Edit2->text(), [done](const QString &reply) {
            // Only the exact success token counts (the browser tests for "OK").
            done(members::isSuccess(reply) ? reply : (reply.contains(QLatin1String("OK")) ? QStringLiteral("ERROR") : reply));
        });
    }
    void miembroConectado(const QString &reply) override
    {
        if (TForm21 *w = login) {
            w->zvkkey = reply;
            w->setMemo1(QStringLiteral("CONECTADO"));
        }
    }
    void descargaCopiaServidor() override { services::descargaCopiaServidor(); }
    void recuperaCopia() override { recuperaCopiaDisco(); }
    bool esclavoActivo() override
    {
        return stationLink && stationLink->esclavoActivo();
    }
    void enviaAlMaster(const QString &texto) override
    {
        if (stationLink)
            stationLink->enviaAlMaster(texto);
    }
    void desactivaEsclavo() override
    {
        if (stationLink)
            stationLink->desactivaEsclavo();
    }
    bool activaApi() override { return links && services::activaApi(*links); }
    QString estadoApi() const override
    {
        return links ? links->api.statusText() : LogBookServices::estadoApi();
    }
    void desactivaApi() override
    {
        if (links)
            services::desactivaApi(*links);
    }
    Links *links = nullptr;
    QPointer<TForm21> login;               // the members' log-in window
    QPointer<StationLinkHub> stationLink;  // the station link's slave side
};

// What lives as long as the main window: the uploader and the backup menu entries.
struct Hub : QObject
{
    explicit Hub(TForm1 *m) : QObject(m), uploader(m->logBook(), this) {}
    eqsl::Uploader uploader;
    QPointer<TForm21> login; // the members' log-in window (its call sign, its session)
    BrowserServices browser;
    Links links;
    QAction *CrearCopiadeSeguridaddetodo1 = nullptr, *RecuperarCopiadeSeguridad1 = nullptr, *N10 = nullptr,
            *DescargarcopiadeSeguridaddelServidordelZVK1 = nullptr;
};

QPointer<Hub> g_hub;

// The hub of main window `m`, made on first use.
Hub *hub(TForm1 *m)
{
    if (!m)
        return nullptr;
    if (!g_hub || g_hub->parent() != m)
        g_hub = new Hub(m);
    return g_hub;
}

QAction *subItem(QAction *parentItem, const char *name, const char *caption)
{
    QMenu *menu = parentItem->menu();
    if (!menu) {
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
    StatusBarClicks(PanelStatusBar *bar, Hub *h) : QObject(h), m_bar(bar), m_hub(h) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick && m_bar->panelText(3) == QLatin1String("ERROR eQSL"))
            say(eqsl::withoutMarkup(m_hub->uploader.lastReply()));
        return QObject::eventFilter(o, e);
    }

private:
    PanelStatusBar *m_bar; // the main window's; it outlives the hub
    Hub *m_hub;
};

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
    up.host = QUrl(keyOr(eqsl::kHostKey, eqsl::kDefaultHost));
    // The access window's credentials and comment: set as it is created.
    up.automaticTicked = [m] { return m->EnviareQSL1->isChecked(); };
    up.showAccess = [] { zvk::app().navigation().show(QStringLiteral("TForm25"), zvk::Navigation::Modality::Exec); };
    QObject::connect(&up, &eqsl::Uploader::status, h, [](const QString &t) { app().mainView().setStatusText(3, t); });
    QObject::connect(&up, &eqsl::Uploader::failed, h, [](const QString &why) {
        app().mainView().setStatusText(3, QStringLiteral("ERROR eQSL: ") + why);
    });
    QObject::connect(&up, &eqsl::Uploader::marked, m, [m](int) {
        m->Label39->setText(QStringLiteral("QSO/eQSL Añadido"));
        app().mainView().refreshConfirmations();
    });
    m->logBook().followOns().setEqsl(&up);
    QObject::connect(h, &QObject::destroyed, [book = &m->logBook(), upp = &up] {
        if (book->followOns().eqsl() == upp)
            book->followOns().setEqsl(nullptr);
    });
    QObject::connect(m->EnviarleeQSL1, &QAction::triggered, h, [m, h] {
        h->uploader.send(m->StringGrid1->row(), QString());
        app().mainView().refreshConfirmations();
    });
    QObject::connect(m->EnviarleMyeQSL1, &QAction::triggered, m, [] { app().mainView().refreshConfirmations(); });
    QObject::connect(m->EnviareQSL1, &QAction::triggered, m, [m](bool checked) {
        if (key(QStringLiteral("eQSLPass")).isEmpty() || key(QStringLiteral("eQSLUser")).isEmpty()) {
            say(QStringLiteral("No se puede conectar a eQSL, compruebe la configuración..."));
            // The external-services window, to type them in.
            zvk::app().navigation().show(QStringLiteral("TForm42"), zvk::Navigation::Modality::Exec);
            return;
        }
        m->guarda(QStringLiteral("SendeQSL"), checked ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    });
    m->StatusBar1->installEventFilter(new StatusBarClicks(m->StatusBar1, h));
}

} // namespace

void creaForm21(Forms &f)
{
    auto *w = new TForm21(f.Form1);
    f.Form21 = w;
    w->leekey = key;
    w->grabakey = grabakey;
    w->login.host = QUrl(keyOr(members::kHostKey, members::kDefaultHost));
    w->FormCreate();
    if (TForm1 *m = f.Form1) {
        QObject::connect(m->AccesoZVK1, &QAction::triggered, w, [w] { zvk::front::exec(w); });
        if (callbook::CallbookLink *link = callbook::CallbookLink::of(m))
            QObject::connect(link, &callbook::CallbookLink::membersLoginDue, w, &TForm21::entraDesdeMonitor);
        if (Hub *h = hub(m)) {
            conectaPrincipal(m, h);
            h->login = w;
            h->browser.login = w;
        }
    }
}

void creaForm22(Forms &f)
{
    auto *w = new TForm22(f.Form1);
    f.Form22 = w;
    w->account = storeAccount;
    w->member = [login = QPointer<TForm21>(f.Form21)] { return login ? login->Edit1->text() : QString(); };
    w->logsDir = logsDir;
    QObject::connect(w, &TForm22::llegaron, w, arrived);
    QObject::connect(w, &TForm22::cerrado, w, refreshBrowser);
}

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
        if (Hub *h = g_hub; h && h->parent() == m) {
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
    w->host = QUrl(keyOr(eqsl::kHostKey, eqsl::kDefaultHost));
    w->credentials = [access = QPointer<TForm25>(f.Form25)] {
        return access ? access->credentials() : eqsl::Credentials{};
    };
    // The panel shows the call sign of the account saved in the access window.
    if (TForm25 *a = f.Form25)
        QObject::connect(a, &TForm25::guardado, w, [w](const QString &user) { w->Label2->setText(user); });
    QObject::connect(w, &TForm26::confirmadosMarcados, w, [] { app().mainView().refreshConfirmations(); });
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
        QObject::connect(w, &TForm27::mostrado, p, [p] {
            p->Timer1->stop();
            p->Label14->hide();
        });
    }
}

void registerEqslAndBackupWindows(WindowFactories &factories)
{
    factories.add(QStringLiteral("TForm21"), [](Forms &f, const WindowCreation &) { creaForm21(f); });
    factories.add(QStringLiteral("TForm22"), [](Forms &f, const WindowCreation &) { creaForm22(f); });
    factories.add(QStringLiteral("TForm25"), [](Forms &f, const WindowCreation &) { creaForm25(f); });
    factories.add(QStringLiteral("TForm26"), [](Forms &f, const WindowCreation &) { creaForm26(f); });
    factories.add(QStringLiteral("TForm27"), [](Forms &f, const WindowCreation &) { creaForm27(f); });
}

// ---- Backup menus ------------------------------------------------------------------------

void creaCopiaDisco()
{
    Prompter *p = app().prompter;
    if (!p)
        return;
    auto file = p->saveFileName(QStringLiteral("Guardar Copia de Seguridad"),
                                QStringLiteral("Copia de Seguridad ZVK Desktop (*.csz)|*.csz"),
                                backup::defaultArchiveName(QDateTime::currentDateTime()));
    if (!file)
        return;
    QString path = *file;
    if (!path.endsWith(QLatin1String(".csz"), Qt::CaseInsensitive))
        path += QStringLiteral(".csz");
    const auto r = backup::createArchive(logsDir(), path);
    if (!r.ok) {
        p->message(QStringLiteral("No se ha podido crear la Copia de Seguridad: ") + r.error);
        return;
    }
    p->message(QStringLiteral("Creada Copia de Seguridad de todos los libros de guardia"));
}

void recuperaCopiaDisco()
{
    Prompter *p = app().prompter;
    if (!p)
        return;
    const auto file = p->openFileName(QStringLiteral("Abrir Copia de Segurar Guardada en Disco"),
                                      QStringLiteral("Copia de Seguridad ZVK Desktop (*.csz)|*.csz"), QString());
    if (!file || file->isEmpty())
        return;
    if (!p->askYesNo(QStringLiteral("¿Estas seguro de PISAR todos los datos actuales con los que se encuentran en la copia de seguridad?")))
        return;
    const QString logs = logsDir();
    const auto r = backup::restoreArchive(*file, logs);
    if (r.folderFailed) {
        p->message(QStringLiteral("No se puede escribir en la carpeta %1, no se ha recuperado nada.")
                       .arg(QDir::toNativeSeparators(QDir(logs).absolutePath())));
        return;
    }
    if (!r.error.isEmpty()) {
        p->message(QStringLiteral("No se ha podido leer la Copia de Seguridad: ") + r.error);
        return;
    }
    arrived(r.restored);
    app().mainView().setLinkMasterEnabled(true);
    if (r.refused.isEmpty()) {
        p->message(QStringLiteral("Recuperados todos los libros de guardia de la Copia de Seguridad"));
        return;
    }
    QStringList refused;
    for (const auto &f : r.refused)
        refused << f.name + QStringLiteral(" (") + f.reason + QLatin1Char(')');
    p->message(QStringLiteral("Recuperados %1 ficheros; no se han recuperado: %2")
                   .arg(r.restored.size())
                   .arg(refused.join(QStringLiteral(", "))));
}

void guardaCopiaServidor()
{
    Hub *h = g_hub;
    TForm21 *login = h ? h->login.data() : nullptr;
    if (!login)
        return;
    if (app().logBook().grid().rowCount() <= 2) {
        say(QStringLiteral("No hay nada que guardar..."));
        return;
    }
    if (app().status().conexionZvk() != 1)
        return;
    const QString zvd = app().logBook().rutazvd;
    const QString member = login->Edit1->text();
    QPointer<Hub> self(h);
    login->compruebaAcceso([self, zvd, member](bool ok) {
        if (!self)
            return;
        if (!ok) {
            say(QStringLiteral("Sin conexión al ZVK..."));
            return;
        }
        const QString prefix = ftpstore::uploadPrefix(QDateTime::currentDateTime());
        const ftpstore::Account a = storeAccount();
        runFtpJob(self, [a, member, zvd, prefix] { return ftpstore::Store(a).upload(member, zvd, prefix); },
                  [](const ftpstore::Result &r) {
                      say(r.ok ? QStringLiteral("Copia de Seguridad Creada correctamente...")
                               : QStringLiteral("Error: ") + r.error);
                  });
    });
}

void descargaCopiaServidor()
{
    TForm21 *login = g_hub ? g_hub->login.data() : nullptr;
    if (!login)
        return;
    if (app().status().conexionZvk() != 1) {
        say(QStringLiteral("Sin conexión al ZVK..."));
        return;
    }
    login->compruebaAcceso([](bool ok) {
        if (ok)
            zvk::app().navigation().show(QStringLiteral("TForm22"), zvk::Navigation::Modality::Exec);
    });
}

} // namespace zvk::services
