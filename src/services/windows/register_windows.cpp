/*
 * Registers by name the factories of the mass download TForm47, the external-services window
 * TForm42 and the connecting box TForm43, then the eQSL, backup and station-link windows; each
 * factory stores its window in Forms as a child of the main window.
 */
#include "services/windows/register_windows.h"

#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/window_factories.h"
#include "services/windows/callbook_link.h"
#include "services/windows/connecting_box.h"
#include "services/windows/external_services_window.h"
#include "services/windows/mass_download_window.h"
#include "services/windows/services_wiring.h"
#include "services/windows/station_link_wiring.h"

#include <QAction>

namespace zvk::services {

void registerWindows(WindowFactories &w)
{
    w.add(QStringLiteral("TForm47"), [](Forms &f, const WindowCreation &) {
        callbook::CallbookLink *link = callbook::CallbookLink::of(f.Form1);
        // Without a callbook link on the main window no TForm47 is made and f.Form47 is left
        // untouched.
        if (!link)
            return;
        auto *w = new TForm47(link->callbooks(), f.Form1);
        f.Form47 = w;
        // Both items run the download; the QRZ one is kept hidden and disabled.
        for (QAction *item : {f.Form1->DescargaMasivadeDB1, f.Form1->DescargaMasivadeQRZ1})
            QObject::connect(item, &QAction::triggered, w, [w] { w->DescargaMasivadeQRZ1Click(); });
    });
    w.add(QStringLiteral("TForm42"), [](Forms &f, const WindowCreation &) {
        // TForm42 is made even when the main window has no callbook link; it then gets a null
        // link.
        f.Form42 = new TForm42(callbook::CallbookLink::of(f.Form1), f.Form1);
    });
    w.add(QStringLiteral("TForm43"), [](Forms &f, const WindowCreation &) {
        f.Form43 = new TForm43(f.Form1);
        // The connecting box is handed to the link only when a link exists.
        if (callbook::CallbookLink *link = callbook::CallbookLink::of(f.Form1))
            link->setConnectingBox(f.Form43);
    });
    registerEqslAndBackupWindows(w);
    registerStationLinkWindows(w);
}

} // namespace zvk::services
