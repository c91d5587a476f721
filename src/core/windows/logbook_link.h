#pragma once
// What the log-book windows (expedition window, log-book browser, pickers, contest panel)
// show in the main window: its controls, gathered in one place that the main window fills
// at start-up, and the services of other parts behind small interfaces. The log data
// itself (contest state, numbering, lists, paths) is the open log book's (zvk::LogBook),
// never read back from these controls. A pointer left null is skipped, so the windows
// also run without a main window.
#include "core/contest_scoring.h"
#include "core/logbook_config.h"

#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace zvk {
class PanelStatusBar;
class StringGrid;

// Services of other parts the browser and the expedition window call. The defaults do
// nothing (no members' service, no backups, no station link, no external-program
// interface yet).
class LogBookServices
{
public:
    virtual ~LogBookServices() = default;
    // Members' service log-in with the log-in window's member id and password. `done`
    // receives the upper-cased reply, or "Imposible" when the request failed.
    virtual void entraMiembros(std::function<void(const QString &reply)> done) { done(QStringLiteral("Imposible")); }
    // A reply holding "OK": keep it as the session key and show the log-in as connected.
    virtual void miembroConectado(const QString &reply) { Q_UNUSED(reply); }
    // Lists and downloads backups from the members' store ("&Descargar copia de Seguridad
    // del Servidor del ZVK").
    virtual void descargaCopiaServidor() {}
    // Restores log books from a backup archive ("Recuperar Copia de Seguridad").
    virtual void recuperaCopia() {}
    // The slave connection of the station link.
    virtual bool esclavoActivo() { return false; }
    virtual void enviaAlMaster(const QString &texto) { Q_UNUSED(texto); }
    virtual void desactivaEsclavo() {}
    // The external-program interface: starts its servers; false when they cannot listen.
    virtual bool activaApi() { return false; }
    virtual void desactivaApi() {}
    // Status panel 4 while the interface listens (where it listens).
    virtual QString estadoApi() const { return QStringLiteral("API Escuchando"); }
};

struct MainWindowLink
{
    QWidget *window = nullptr;            // for the caption
    const StringGrid *StringGrid1 = nullptr;    // the log grid
    StringGrid *StringGrid2 = nullptr;    // the score grid (3 x 10)
    QWidget *Panel3 = nullptr;            // entry panel
    QWidget *Panel11 = nullptr;           // contest panel
    QLabel *Label40 = nullptr, *Label49 = nullptr, *Label50 = nullptr, *Label67 = nullptr, *Label68 = nullptr;
    QComboBox *ComboBox1 = nullptr;       // bands
    QComboBox *ComboBox2 = nullptr;       // modes
    QComboBox *ComboBox3 = nullptr;       // operators
    QComboBox *ComboBox4 = nullptr, *ComboBox5 = nullptr; // sort choosers
    QLineEdit *Edit1 = nullptr;           // call
    QLineEdit *Edit4 = nullptr;           // frequency
    QLineEdit *Edit5 = nullptr;           // received exchange
    QAction *RecalcularPuntos1 = nullptr, *IntercambiodeLog1 = nullptr, *ModosDigitales1 = nullptr,
            *PromocinRadio1 = nullptr, *PermitirQSOExterno1 = nullptr, *Sincronizar1 = nullptr,
            *Master1 = nullptr, *Esclavo1 = nullptr, *Desactivado1 = nullptr, *ImportardesdeMaster1 = nullptr,
            *RecuperarCopiadeSeguridad1 = nullptr;
    PanelStatusBar *StatusBar1 = nullptr;

    // Routines of other parts; a null one is skipped.
    std::function<void()> limpiaPaneles;   // the panels that show the log's contacts, emptied
    std::function<void()> Button1Click;    // refreshes the statistics
    std::function<void()> dameconfirmados; // refreshes the confirmation counters
    std::function<QString()> GetAppVersion;
    std::function<QString(const QString &call)> dxccOf; // entity of a call

    LogBookServices *services = nullptr;
};

// The link the log-book windows use (one per program; tests install their own). While a
// link is set, every log book opened or created in the open log book (LogEvents::logOpened)
// is shown through it (showOpenLog).
MainWindowLink &mainLink();
void setMainLink(MainWindowLink *link);
LogBookServices &logBookServices();

// Empties a log grid as a new log has it: row 0 the 30 titles, one empty row.
void emptyLogGrid(StringGrid &grid);

// The open log's band and mode lists: kept in the log book and shown in the entry panel.
void setBandList(const QStringList &bands, const QString &selected);
void setModeList(const QStringList &modes, const QString &selected);

// What creating and opening a log both show of the log now open: the entry panel
// enabled, call, name and municipality labels, the operators, the menus of an open log
// and the caption. Runs on LogEvents::logOpened.
void showOpenLog(const QString &logName);
// "ZVK Desktop" + version + " (Beta) Tarvo [" + NAME + "]".
void setMainCaption(const QString &logName);

} // namespace zvk
