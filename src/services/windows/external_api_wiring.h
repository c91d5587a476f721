#pragma once
// The external-program interface, the UDP forwarding and the PSK Reporter reports in the
// main window: the menu ticks "Permitir acceso API" and "Envía UDP (2334)", status panels
// 3 and 4, received records filled into the entry fields and added by the add button.
#include "services/external_api.h"
#include "services/psk_reporter.h"

class TForm1;

namespace zvk::services {

struct Links
{
    ExternalApi api;
    UdpForwarder forwarder;
    PskReporter psk;
};

// Connects the links to the main window and registers the forwarding and the reports as
// the add road's follow-ons (unregistered when `owner` goes).
void conectaEnlaces(TForm1 *m, Links &links, QObject *owner);
// Opens the interface's listeners (ports and address from the settings).
bool activaApi(Links &links);
void desactivaApi(Links &links);

} // namespace zvk::services
