/*
 * TForm19 is the dialog that lists the log books found in the logs folder and opens the selected
 * one through LogBook::open. After opening it pushes that log's configuration, band and mode
 * lists, last contact and operator into the entry panel and MainView, then rescores and closes. It
 * also deletes log books that are not open and hands the three import buttons to LogBookServices.
 * The helpers ask() and logsDir() stand in when the program context has no prompter or data
 * folder. setBusy brackets an open and is cleared on every early return and on close.
 */
#include "core/windows/logbook_browser.h"

#include "platform/front_window.h"
#include "core/config_store.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/entry_panel_model.h"
#include "core/logbook.h"
#include "core/main_view.h"
#include "core/program_events.h"
#include "core/service_status.h"
#include "core/navigation.h"
#include "core/logbook_files.h"
#include "core/windows/contest_panel.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_link.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/string_grid.h"
#include "platform/timer.h"
#include "platform/tray_icon.h"
#include "platform/widget_helpers.h"
#include "platform/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QCloseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace zvk;

namespace {

// Callers here never test for a missing prompter: they get the installed one or a function-static
// ScriptedPrompter that lives as long as the program.
Prompter &ask()
{
    static ScriptedPrompter silent;
    return app().prompter ? *app().prompter : silent;
}

// With no data folder installed, log books are looked for in a relative "logs" folder.
QString logsDir()
{
    return app().folder ? app().folder->logsDir() : QStringLiteral("logs");
}

} // namespace

TForm19::TForm19(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form19"));
    setWindowTitle(QStringLiteral("Abrir Libro de Guardia"));
    Label1 = plainLabel(QStringLiteral("Selecciona el log a abrir"), "Label1");
    ListBox1 = named<QListWidget>("ListBox1");
    SpeedButton1 = named<QPushButton>("SpeedButton1", QStringLiteral("&Abrir Log"));
    SpeedButton3 = named<QPushButton>("SpeedButton3", QStringLiteral("C&rear nuevo log"));
    Button2 = named<QPushButton>("Button2", QStringLiteral("Importa Nube"));
    Button3 = named<QPushButton>("Button3", QStringLiteral("Importa PC"));
    Button4 = named<QPushButton>("Button4", QStringLiteral("Importa Master"));
    // "Importa Master" while this station is a slave connected to a master.
    Button4->setEnabled(app().status().conexionMaster());
    SpeedButton2 = named<QPushButton>("SpeedButton2", QStringLiteral("&Eliminar"));
    SpeedButton2->setStyleSheet(QStringLiteral("color: red;"));
    TrayIcon1 = new TrayIcon(this);
    if (parent) // its balloon announces the main window's services: a click shows that window
        TrayIcon1->setTarget(parent->window());
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    // Five seconds after the API notice starts this timer, Timer1Timer stops it and hides the tray
    // icon again.
    Timer1 = new Timer(5000, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {SpeedButton1, SpeedButton3, Button2, Button3, Button4, SpeedButton2})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(ListBox1, 1);
    body->addLayout(buttons);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addLayout(body);

    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm19::ListBox1DblClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm19::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm19::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TForm19::SpeedButton3Click);
    connect(Button2, &QPushButton::clicked, this, &TForm19::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm19::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm19::Button4Click);
    connect(Timer1, &Timer::timeout, this, &TForm19::Timer1Timer);
    connect(&app().status(), &ServiceStatus::conexionMasterChanged, Button4, &QPushButton::setEnabled);
    // Log books brought into the folder from outside show in the list at once.
    connect(&app().program(), &ProgramEvents::logFilesChanged, this, &TForm19::FormShow);
    // The external-program interface started listening: the tray says so for a while.
    connect(&app().mainView(), &MainView::apiListeningChanged, this, [this](bool on) {
        // Only a switch to listening shows the notice; a switch off leaves the tray to the timer.
        if (!on)
            return;
        TrayIcon1->setBalloon(QStringLiteral("ZVKDesktop (conexiones)"),
                              QStringLiteral("API activado, ahora puede recibir datos desde un software externo..."));
        TrayIcon1->show();
        TrayIcon1->showBalloon();
        Timer1->start();
    });
}

// The list is cleared before it is refilled, so repeated calls from logFilesChanged never
// duplicate entries. Any hourglass left over is removed first.
void TForm19::FormShow()
{
    setBusy(false);
    ListBox1->clear();
    ListBox1->addItems(logbook::listEntries(logsDir()));
}

// A list can have a current item that is no longer selected, so both conditions are required; an
// empty string means "nothing chosen" to every caller.
QString TForm19::selectedEntry() const
{
    const QListWidgetItem *it = ListBox1->currentItem();
    return it && it->isSelected() ? it->text() : QString();
}

void TForm19::ListBox1DblClick()
{
    if (!selectedEntry().isEmpty())
        SpeedButton1Click();
}

// unsetCursor returns each widget to its inherited cursor rather than forcing an arrow.
void TForm19::setBusy(bool busy)
{
    for (QWidget *w : std::initializer_list<QWidget *>{this, ListBox1, SpeedButton1}) {
        if (busy)
            w->setCursor(Qt::WaitCursor);
        else
            w->unsetCursor();
    }
}

// Clearing here also covers the successful open, which ends in close(), so a reopened browser
// never starts with the hourglass.
void TForm19::closeEvent(QCloseEvent *e)
{
    setBusy(false);
    QDialog::closeEvent(e);
}

void TForm19::SpeedButton1Click()
{
    setBusy(true);
    MainView &view = app().mainView();
    EntryPanel &panel = app().entryPanel();
    LogBook &log = app().logBook();
    const QString entry = selectedEntry();
    // With nothing selected, loading is skipped, and everything from the grid step on runs against
    // the log book already open.
    if (!entry.isEmpty()) {
        // Both files are read and checked before anything of the open log changes.
        const QString path = logbook::entryPath(logsDir(), entry);
        // An empty path means the entry name was rejected; nothing of the open log has changed
        // yet.
        if (path.isEmpty()) {
            setBusy(false);
            ask().message(logbook::openFailureMessage(entry, QStringLiteral("el nombre del archivo no es válido")));
            return;
        }
        // When the open fails, the grid-errors notice (if any) is shown first, then the failure
        // for this entry.
        const logbook::LoadResult loaded = log.open(path);
        if (!loaded.log) {
            setBusy(false);
            if (loaded.gridErrors)
                ask().message(QString::fromLatin1(gridfile::kErrorsMessage));
            ask().message(logbook::openFailureMessage(entry, loaded.error));
            return;
        }
        // Declared operators that were cut only produce a notice; the open goes on.
        if (loaded.operatorsDeclared > 0)
            ask().message(logbook::operatorsCutMessage(entry, loaded.operatorsDeclared));
        const LogBookConfig &cfg = log.config;
        // QSOExterno is read here and acted on only at the end, and only when it is exactly
        // "TRUE". Ultimo_Log stores the entry without its last four characters: "EA1ABC.zde"
        // becomes "EA1ABC".
        const QString qsoExterno = app().config ? app().config->leekey(QStringLiteral("QSOExterno")) : QString();
        if (app().config)
            app().config->grabakey(QStringLiteral("Ultimo_Log"), entry.left(entry.size() - 4));
        // The expedition window shows the configuration of the log just opened by itself.
        panel.setExchangeEnabled(!cfg.line(zde::Intercambio).isEmpty());

        if (cfg.isContest()) {
            contestpanel::showContest(true);
            view.setScoreLabel(QString::fromLatin1(contestpanel::kStartLabel));
        } else {
            contestpanel::showContest(false);
        }

        const QString firstBand = cfg.line(zde::PrimeraBanda);
        // The log's own first band is selected only when its PrimeraBanda line is neither empty
        // nor zde::kEmpty; otherwise kDefaultBand is used. The mode always starts at kDefaultMode.
        const bool ownBands = !firstBand.isEmpty() && firstBand != QLatin1String(zde::kEmpty);
        setBandList(log.bands(), ownBands ? log.bands().value(0) : QString::fromLatin1(kDefaultBand));
        setModeList(log.modes(), QString::fromLatin1(kDefaultMode));
        view.refreshStatistics();
        if (qsoExterno == QStringLiteral("TRUE"))
            activaApi();
    }

    // Applied to the log now open, also when nothing was selected.
    const StringGrid *g = &log.grid();
    // Row 0 holds the titles and the last row is the empty entry row, so contacts occupy rows 1 to
    // rows-2. With rows = 5 there are three contacts and the last one is row 3. rows > 2 means at
    // least one contact.
    const int rows = g->rowCount();
    if (rows > 2) {
        view.chooseMode(g->cell(logcol::Modo, rows - 2));
        view.chooseBand(g->cell(logcol::Banda, rows - 2));
        view.refreshConfirmations();
    }
    // The sort pickers are enabled from two contacts on: rows = 4 gives rows-2 = 2.
    view.setSortPickersEnabled(rows >= 4);
    // settle returns the row of a contact number that is not an integer. The browser then stays
    // open with that log already loaded.
    if (const auto bad = log.settle()) {
        setBusy(false);
        ask().message(QStringLiteral("El número del contacto de la fila %1 no es un número entero...").arg(*bad));
        return;
    }
    // Without a rig, the band's default frequency is filled in; an empty default leaves the field
    // as it was.
    if (!log.rigConnected()) {
        const QString f = logbook::defaultFrequency(panel.band());
        if (!f.isEmpty())
            panel.setText(EntryPanel::Field::Frequency, f);
    }
    view.setLinkMasterEnabled(true);
    contestpanel::RecalcularPuntos1Click(scoring::OnFailure::SkipRow);

    // With no contacts the empty entry row (rows-1) is selected. Otherwise the last contact is
    // selected and its frequency is copied with commas removed and cut to eight characters:
    // "14,074,000" becomes "14074000".
    if (rows < 3) {
        log.selectRow(rows - 1);
    } else {
        log.selectRow(rows - 2);
        QString f = g->cell(logcol::Frecuencia, rows - 2);
        f.remove(u',');
        panel.setText(EntryPanel::Field::Frequency, f.left(8));
        view.chooseMode(g->cell(logcol::Modo, rows - 2));
    }
    // Only an empty operator field is filled. With no contacts, rows-2 is 0, the title row, and a
    // cell reading OPERADOR in any letter case is never chosen.
    if (panel.operatorText().isEmpty()) {
        const QString op = g->cell(logcol::Operador, rows - 2).toUpper();
        if (op != QStringLiteral("OPERADOR"))
            view.chooseOperator(op);
    }
    view.focusCall();
    close();
}

void TForm19::SpeedButton3Click()
{
    // The expedition window comes up empty. The open log keeps its configuration path:
    // creating sets the new one, and a cancelled creation leaves the open log as it was.
    app().navigation().show(QStringLiteral("TForm4"), Navigation::Modality::Open);
}

// Deletion refuses the log that is open, then rejected names, and asks for confirmation before
// removing anything.
void TForm19::SpeedButton2Click()
{
    const QString entry = selectedEntry();
    if (entry.isEmpty()) {
        ask().message(QStringLiteral("Antes selecciona un log..."));
        return;
    }
    const QString path = logbook::entryPath(logsDir(), entry);
    const LogBookConfig &openConfig = app().logBook().config;
    // Comparing both the full path and the bare file name catches the open log even when its
    // stored path is written differently.
    const bool open = openConfig.hasPath()
        && (openConfig.path() == path || QFileInfo(openConfig.path()).fileName() == entry);
    if (open) {
        ask().message(QStringLiteral("No puedes eliminar el log porque lo estas utilizando..."));
        return;
    }
    if (path.isEmpty()) {
        const QString name = entry.endsWith(QStringLiteral(".zde")) ? entry.left(entry.size() - 4) : entry;
        ask().message(logbook::nameProblem(name).value_or(
            QStringLiteral("Solo se pueden eliminar los logs de la carpeta logs (NOMBRE.zde)...")));
        return;
    }
    if (!ask().askYesNo(QStringLiteral("Estas a punto de eliminar un log, ¿seguro que deseas continuar?...")))
        return;
    // The entry's file and its companion grid file are both removed without checking the results;
    // the list is then re-read from disk.
    QFile::remove(path);
    QFile::remove(logbook::gridPathOf(path));
    FormShow();
}

void TForm19::Button2Click()
{
    // The default service replies "Imposible", so without installed services nothing after the
    // log-in runs. A reply containing "OK" starts the session, sets status panel 0 and downloads
    // the server copy.
    logBookServices().entraMiembros([](const QString &reply) {
        if (!reply.contains(QStringLiteral("OK")))
            return;
        logBookServices().miembroConectado(reply);
        app().mainView().setStatusText(0, QStringLiteral("Conectado al ZVK"));
        logBookServices().descargaCopiaServidor();
    });
}

void TForm19::Button3Click()
{
    logBookServices().recuperaCopia();
}

void TForm19::Button4Click()
{
    LogBookServices &s = logBookServices();
    // An active slave sends the fixed request text to the master. Otherwise the slave side and the
    // link are switched off and the button stays disabled until conexionMasterChanged enables it.
    if (s.esclavoActivo()) {
        s.enviaAlMaster(QStringLiteral("<NOMBRE:6>nombre"));
        return;
    }
    ask().message(QStringLiteral("No se encuentra ningún Master, active el Master y vuelva a intentarlo..."));
    s.desactivaEsclavo();
    app().mainView().switchLinkOff();
    Button4->setEnabled(false);
}

void TForm19::Timer1Timer()
{
    // The timer is stopped so the icon is hidden once per notice.
    Timer1->stop();
    TrayIcon1->hide();
}

// On success, status panel 4 shows where the interface listens. On failure, the servers are
// stopped again, panel 4 reads "API Desactivado" and listening is set off, so a half-started
// interface is not left running.
void TForm19::activaApi()
{
    MainView &view = app().mainView();
    LogBookServices &s = logBookServices();
    if (s.activaApi()) {
        view.setStatusText(4, s.estadoApi());
        view.setApiListening(true); // the browser's tray says so
        return;
    }
    ask().message(QStringLiteral("No se puede activar el sistema API para interactuar con otros programas (JTDX, "
                                 "WSJTD, etc...). Compruebe que el firewall no este bloqueando el ZVKDestop."));
    s.desactivaApi();
    view.setStatusText(4, QStringLiteral("API Desactivado"));
    view.setApiListening(false);
}
