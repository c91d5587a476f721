#pragma once
// The backup menus of the main window (also run by the log-book browser): an archive of
// every log book on disk, and the members' store on the server.
#include "exchange/ftp_store.h"

#include <QStringList>

namespace zvk::services {

void creaCopiaDisco();
void recuperaCopiaDisco();
void guardaCopiaServidor();
void descargaCopiaServidor();

// The members' store account of the settings.
ftpstore::Account storeAccount();
// Files arrived in logs/: the open log book is read again when they replaced it, the
// lists of log books read the folder again.
void arrived(const QStringList &names);
// The lists of log books read the folder again.
void refreshBrowser();

} // namespace zvk::services
