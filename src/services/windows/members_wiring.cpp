/*
 * Builds the members' log-in window TForm21 and the backup browser TForm22 as children of the main
 * window, and fills in the functions they call for settings, account, member and folder.
 * creaForm21 also hooks the log-in into the main window's menu item, the callbook link's due
 * log-in and the services hub, so the hub and its browser services reach this same window.
 */
#include "services/windows/services_wiring.h"

#include "core/windows/main_window.h"
#include "platform/front_window.h"
#include "services/windows/backup_menus.h"
#include "services/windows/callbook_link.h"
#include "services/windows/services_hub.h"

#include <QAction>
#include <QLineEdit>

namespace zvk::services {

void creaForm21(Forms &f)
{
    auto *w = new TForm21(f.Form1);
    f.Form21 = w;
    w->leekey = key;
    w->grabakey = grabakey;
    // The members' host comes from the settings, falling back to the default host when the setting
    // is empty.
    w->login.host = QUrl(serviceSetting(members::kHostKey, members::kDefaultHost));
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
    // The call sign is read through a guarded pointer, so when TForm21 is gone or was never made
    // the member is an empty text.
    w->member = [login = QPointer<TForm21>(f.Form21)] { return login ? login->Edit1->text() : QString(); };
    w->logsDir = logsDir;
    QObject::connect(w, &TForm22::llegaron, w, arrived);
    QObject::connect(w, &TForm22::cerrado, w, refreshBrowser);
}

} // namespace zvk::services
