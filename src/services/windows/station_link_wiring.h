#pragma once
#include <memory>
// The station link in the main window: the menu "Sincronizar" with "Master", "Esclavo" and
// "Desactivado" (the tick of "Sincronizar" is the add road's switch), "Importar desde
// Master", the address dialog TForm50, the link's messages, received contacts added through
// the add road, and the log-book browser's "Importa Master" fetching the master's log book
// over FTP.
#include "services/station_link.h"
#include "services/station_link_adder.h"
#include "services/station_link_ftp.h"

#include <QPointer>

class TForm1;
class TForm50;
class QAction;

namespace zvk {
struct Forms;
class WindowFactories;

namespace services {

// What the link holds in the running program (owned by the main window).
class StationLinkHub : public QObject
{
    Q_OBJECT
public:
    explicit StationLinkHub(TForm1 *m);
    ~StationLinkHub() override;
    static StationLinkHub *of(TForm1 *m);

    StationLink link;
    LinkContactAdder adder;
    QAction *ImportardesdeMaster1 = nullptr;
    QAction *EstadoEnlace1 = nullptr; // what the link does (disabled, text only)
    QPointer<TForm50> dialog;         // the master's address dialog

    // The master's FTP server: started with "Master", stopped with "Desactivado" and when
    // this station becomes a slave. Null: no server (the slaves cannot fetch log books).
    LinkFtpServer *ftpServer = nullptr;

    // Menu handlers.
    void Master1Click();
    void Esclavo1Click();
    void Desactivado1Click();
    void ImportardesdeMaster1Click();
    // The address dialog's actions.
    void soloEsclavo(const QString &address);
    void conecta(const QString &address);
    void desactiva();

    // The log-book browser's "Importa Master".
    bool esclavoActivo() const { return link.isConnectedToMaster(); }
    void enviaAlMaster(const QString &text);
    void desactivaEsclavo();

private:
    void muestraEstado();
    void paraFtp();
    void descargaLog(const QString &name);
    std::unique_ptr<LinkFtpServer> m_ownFtp; // the program's own server (ftpServer's default)
    LogBook &m_book; // the main window's
};

// The FTP server of the master (another part of the program provides it).
void setLinkFtpServer(TForm1 *m, LinkFtpServer *server);

// Creates TForm50 and the link's hub (part of registerWindows).
void creaForm50(Forms &f);
void registerStationLinkWindows(WindowFactories &factories);

} // namespace services
} // namespace zvk
