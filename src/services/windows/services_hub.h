#pragma once
// What the services add to the main window and keep for as long as it lives: the eQSL
// uploader, the backup menus' entries, the services the log-book browser calls and the
// external-program links; and the settings helpers of the services' wiring.
#include "core/config_store.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_link.h"
#include "core/windows/main_window.h"
#include "services/eqsl_uploader.h"
#include "services/windows/backup_menus.h"
#include "services/windows/external_api_wiring.h"
#include "services/windows/members_windows.h"
#include "services/windows/service_settings.h"
#include "services/windows/station_link_wiring.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;

namespace zvk::services {

inline QString key(const QString &k)
{
    return app().config ? app().config->leekey(k) : QString();
}

inline bool grabakey(const QString &k, const QString &v)
{
    return app().config && app().config->grabakey(k, v);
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

// The hub of main window `m`, made on first use.
Hub *hub(TForm1 *m);
// The hub of the running main window; null when there is none.
Hub *currentHub();

// Hooks the hub into main window `m`: the backup menus, the browser's services, the links
// and the eQSL upload.
void conectaPrincipal(TForm1 *m, Hub *h);

} // namespace zvk::services
