#include "services/windows/station_link_wiring.h"

#include "platform/front_window.h"
#include "core/program_events.h"
#include "core/service_status.h"
#include "core/navigation.h"
#include "core/config_store.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/logbook_files.h"
#include "core/windows/contest_panel.h"
#include "core/windows/forms.h"
#include "core/main_view.h"
#include "core/entry_panel_model.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/logbook_link.h"
#include "core/windows/main_window.h"
#include "core/windows/messages.h"
#include "core/windows/window_factories.h"
#include "exchange/backup_archive.h"
#include "platform/data_folder.h"
#include "services/ftp_server.h"
#include "services/station_ftp_settings.h"
#include "services/windows/members_windows.h"
#include "services/windows/service_settings.h"
#include "services/windows/station_link_window.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <utility>

namespace zvk::services {

namespace {

// Every interface unless the operator keeps the link to this machine.
QHostAddress masterAddress() { return serviceAddress(kLinkLocalOnlyKey); }

QString tmpDir() { return app().folder ? app().folder->tmpDir() : QStringLiteral("tmp"); }

// The link's connection notices are boxes, one at a time: a box is shown once the
// socket's handler has returned (the link's work never waits for the operator), and the
// notices that come while it is open are folded into one box after it, with the latest
// text. Peers that come and go quickly never stack boxes.
NoticeBoxes g_boxes;

void avisa(const QString &text)
{
    g_boxes.post(text);
}

void tick(QAction *a, bool on)
{
    if (a) {
        a->setCheckable(true);
        a->setChecked(on);
    }
}

QPointer<StationLinkHub> g_hub;

// The master's read-only FTP server over the logs folder, with the account and ports of
// the settings; it listens where the link listens, or on 127.0.0.1 alone when its own
// setting says so.
class MasterFtpServer : public LinkFtpServer
{
public:
    bool start(const QHostAddress &address, QString *error) override
    {
        const StationFtpSettings s = app().config ? StationFtpSettings::load(*app().config)
                                                  : StationFtpSettings::defaults();
        m_server.close();
        m_server.setAccount(s.user, s.password);
        m_server.setDataPort(s.dataPort);
        const QHostAddress where = s.localOnly ? QHostAddress(QHostAddress::LocalHost) : address;
        if (m_server.open(logsDir(), where, s.port))
            return true;
        if (error)
            *error = m_server.error();
        return false;
    }
    void stop() override { m_server.close(); }
    bool isRunning() const override { return m_server.isOpen(); }

private:
    FtpServer m_server;
};

} // namespace

StationLinkHub::StationLinkHub(TForm1 *m)
    : QObject(m), adder(m->logBook()), m_ownFtp(std::make_unique<MasterFtpServer>()), m_book(m->logBook())
{
    g_hub = this;
    ftpServer = m_ownFtp.get();
    link.setTmpDir(tmpDir());
    link.setOpenLogConfig([&b = m_book]() -> QString {
        return b.isOpen() ? b.rutazvd.left(b.rutazvd.size() - 3) + QStringLiteral("zde") : QString();
    });

    // The menu: "Sincronizar" ticks, the radio items, the import and the state line.
    QMenu *menu = m->Sincronizar1;
    menu->menuAction()->setCheckable(true);
    for (QAction *a : {m->Master1, m->Esclavo1, m->Desactivado1})
        a->setCheckable(true);
    tick(m->Desactivado1, true);
    menu->addSeparator();
    ImportardesdeMaster1 = menu->addAction(QStringLiteral("Importar desde Master"));
    ImportardesdeMaster1->setObjectName(QStringLiteral("ImportardesdeMaster1"));
    ImportardesdeMaster1->setEnabled(false);
    EstadoEnlace1 = menu->addAction(link.statusText());
    EstadoEnlace1->setObjectName(QStringLiteral("EstadoEnlace1"));
    EstadoEnlace1->setEnabled(false);
    // The link switched off from outside its menu (the log-book browser found no master).
    connect(&app().mainView(), &MainView::linkSwitchedOff, this, [this] { ImportardesdeMaster1->setEnabled(false); });
    connect(m->Master1, &QAction::triggered, this, &StationLinkHub::Master1Click);
    connect(m->Esclavo1, &QAction::triggered, this, &StationLinkHub::Esclavo1Click);
    connect(m->Desactivado1, &QAction::triggered, this, &StationLinkHub::Desactivado1Click);
    connect(ImportardesdeMaster1, &QAction::triggered, this, &StationLinkHub::ImportardesdeMaster1Click);
    connect(menu->menuAction(), &QAction::toggled, this, [this](bool on) { link.setSynchronising(on); });

    // The add road's step 1.
    FollowOnServices &f = m->logBook().followOns();
    f.setStationLink(&link);
    connect(this, &QObject::destroyed, [book = &m->logBook(), l = &link] {
        if (book->followOns().stationLink() == l)
            book->followOns().setStationLink(nullptr);
    });

    // Received contacts: the road's steps that show a contact, as the main window shows
    // those of its own road.
    adder.setEntryPanel(&app().entryPanel());
    adder.setStatus(&app().status());
    MainView &view = app().mainView();
    AddRoad *road = adder.road();
    connect(road, &AddRoad::statisticsDue, &view, &MainView::refreshStatistics);
    connect(road, &AddRoad::saveDue, &view, &MainView::saveLog);
    connect(road, &AddRoad::firstContactAdded, &view, &MainView::fitColumns);
    connect(road, &AddRoad::contestScoreDue, this, [] { contestpanel::guardaPuntuacion(); });
    connect(road, &AddRoad::sortPickersDue, &view, &MainView::setSortPickersEnabled);
    connect(road, &AddRoad::addedNoticeDue, &view,
            [&view] { view.showNotice(QString::fromUtf8("QSO Añadido"), MainView::Notice::Added); });
    connect(road, &AddRoad::addedStatusDue, &view, [&view](const QString &t) { view.setStatusText(5, t); });
    connect(road, &AddRoad::rescoreDue, &view, &MainView::rescore);
    connect(&link, &StationLink::contactReceived, &adder, &LinkContactAdder::add);
    connect(&adder, &LinkContactAdder::refused, &view, [&view](const QString &call, const QString &why) {
        view.showNotice(QStringLiteral("QSO del enlace rechazado: %1 (%2)").arg(call, why), MainView::Notice::Shown);
    });
    connect(&link, &StationLink::messageRefused, &view, [&view](const QString &why) {
        view.showNotice(QStringLiteral("Mensaje del enlace rechazado: ") + why, MainView::Notice::Shown);
    });

    // Connection events.
    connect(&link, &StationLink::connectedToMaster, this, [this] {
        paraFtp();
        muestraEstado();
        avisa(QStringLiteral("Estas conectado al Master..."));
    });
    connect(&link, &StationLink::disconnectedFromMaster, this, [this] {
        muestraEstado();
        avisa(QStringLiteral("Te has desconectado del Master..."));
    });
    connect(&link, &StationLink::masterUnreachable, this, [this] {
        muestraEstado();
        avisa(QString::fromUtf8("No se encuentra ningún Master, active el Master y vuelva a intentarlo..."));
    });
    connect(&link, &StationLink::slaveJoined, this, [this] {
        muestraEstado();
        avisa(QStringLiteral("Un cliente se ha conectado al Master..."));
    });
    connect(&link, &StationLink::slaveLeft, this, [this] {
        muestraEstado();
        avisa(QStringLiteral("Un cliente se ha desconectado del Master..."));
    });
    connect(&link, &StationLink::slaveFailed, this, [this] {
        muestraEstado();
        avisa(QStringLiteral("Ha ocurrido un error inesperado en el enlace, vuelva a conectar el Master..."));
    });
    connect(&link, &StationLink::logBookNamed, this, &StationLinkHub::descargaLog);

    // The program's end stops the listening socket, the FTP server and the slave link.
    connect(&app().program(), &ProgramEvents::stoppingServices, this, [this] {
        try {
            link.stopListening();
            paraFtp();
            link.disconnectFromMaster();
        } catch (...) {
            // A link that fails to stop does not keep the program open.
        }
    });
}

StationLinkHub::~StationLinkHub()
{
    paraFtp();
}

StationLinkHub *StationLinkHub::of(TForm1 *m)
{
    if (!m)
        return nullptr;
    if (g_hub && g_hub->parent() == m)
        return g_hub;
    return new StationLinkHub(m);
}

void setLinkFtpServer(TForm1 *m, LinkFtpServer *server)
{
    if (StationLinkHub *h = StationLinkHub::of(m))
        h->ftpServer = server;
}

// The menu shows what runs: "Esclavo" while the slave connection is open (or opening),
// "Master" while listening otherwise, "Desactivado" when neither; "Sincronizar" ticked
// while either runs. The state line says how the master listens.
void StationLinkHub::muestraEstado()
{
    const bool slave = link.hasMasterConnection();
    const bool master = link.isListening();
    MainView &view = app().mainView();
    view.showLinkRole(slave ? MainView::LinkRole::Slave : master ? MainView::LinkRole::Master : MainView::LinkRole::Off);
    view.showSynchronising(slave || master);
    link.setSynchronising(slave || master);
    const bool connected = link.isConnectedToMaster();
    ImportardesdeMaster1->setEnabled(connected);
    app().status().setConexionMaster(connected);
    EstadoEnlace1->setText(link.statusText());
}

void StationLinkHub::paraFtp()
{
    if (ftpServer && ftpServer->isRunning())
        ftpServer->stop();
}

void StationLinkHub::Master1Click()
{
    link.disconnectFromMaster();
    const QHostAddress address = masterAddress();
    if (!link.listen(address, servicePort(kLinkPortKey, kStationLinkPort))) {
        muestraEstado();
        say(QStringLiteral("No se puede activar el Master: ") + link.error());
        return;
    }
    if (ftpServer && !ftpServer->isRunning()) {
        QString error;
        if (!ftpServer->start(address, &error))
            say(QStringLiteral("No se puede iniciar el servidor FTP del Master: ") + error);
    }
    muestraEstado();
}

void StationLinkHub::Esclavo1Click()
{
    app().mainView().showLinkRole(MainView::LinkRole::Slave);
    if (dialog) {
        dialog->Edit1->setFocus();
        zvk::front::exec(dialog);
    }
}

void StationLinkHub::Desactivado1Click()
{
    link.stopListening();
    link.disconnectFromMaster();
    paraFtp();
    muestraEstado();
}

void StationLinkHub::soloEsclavo(const QString &address)
{
    link.stopListening();
    paraFtp();
    link.connectToMaster(address, servicePort(kLinkPortKey, kStationLinkPort));
    muestraEstado();
}

void StationLinkHub::conecta(const QString &address)
{
    link.connectToMaster(address, servicePort(kLinkPortKey, kStationLinkPort));
    muestraEstado();
}

void StationLinkHub::desactiva()
{
    link.disconnectFromMaster();
    muestraEstado();
}

void StationLinkHub::ImportardesdeMaster1Click()
{
    const int contacts = m_book.grid().rowCount() - 2;
    if (contacts > 0 && !askYes(QString::fromUtf8("Para continuar se cerrará el actual log...¿Deseas continuar?")))
        return;
    zvk::app().navigation().show(QStringLiteral("TForm19"), zvk::Navigation::Modality::Open);
}

void StationLinkHub::enviaAlMaster(const QString &text)
{
    if (text == QString::fromLatin1(logBookNameRequest()))
        link.requestLogBookName();
}

void StationLinkHub::desactivaEsclavo()
{
    link.disconnectFromMaster();
    muestraEstado();
}

void StationLinkHub::descargaLog(const QString &name)
{
    MasterFtpAccount a;
    a.host = link.masterAddress();
    const StationFtpSettings ftp = app().config ? StationFtpSettings::load(*app().config) : StationFtpSettings::defaults();
    a.port = ftp.port;
    a.user = ftp.user;
    a.password = ftp.password;
    const QString logs = logsDir();
    auto names = std::make_shared<QStringList>();
    runFtpJob(
        this, [a, name, logs, names] { return fetchLogBook(a, name, logs, names.get()); },
        [this, logs, names](const ftpstore::Result &r) {
            if (!r.ok) {
                say(QStringLiteral("No se ha podido descargar el log del Master: ") + r.error);
                return;
            }
            // The open log book replaced on disk is read again, so that no later save
            // writes the old contacts over the fetched ones.
            QString error;
            backup::reopenIfReplaced(m_book, logs, *names, &error);
            if (!error.isEmpty())
                say(QStringLiteral("No se ha podido volver a abrir el log: ") + error);
            emit app().program().logFilesChanged();
        });
}

void creaForm50(Forms &f)
{
    auto *w = new TForm50(f.Form1);
    f.Form50 = w;
    StationLinkHub *h = StationLinkHub::of(f.Form1);
    if (!h)
        return;
    h->dialog = w;
    QObject::connect(w, &TForm50::soloEsclavo, h, &StationLinkHub::soloEsclavo);
    QObject::connect(w, &TForm50::conecta, h, &StationLinkHub::conecta);
    QObject::connect(w, &TForm50::desactiva, h, &StationLinkHub::desactiva);
    w->conectado = [h = QPointer<StationLinkHub>(h)] { return h && h->link.hasMasterConnection(); };
}

void registerStationLinkWindows(WindowFactories &factories)
{
    factories.add(QStringLiteral("TForm50"), [](Forms &f, const WindowCreation &) { creaForm50(f); });
}

} // namespace zvk::services
