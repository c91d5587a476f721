#pragma once
// What the log-book windows (expedition window, log-book browser, pickers, contest panel)
// need besides the log book: the services of other parts behind a small interface, and
// the entry panel's lists. What they show in the main window goes through MainView
// (core/main_view.h), which the main window mirrors; the log data itself (contest
// state, numbering, lists, paths) is the open log book's (zvk::LogBook).
#include "core/contest_scoring.h"
#include "core/logbook_config.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace zvk {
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

// The services installed in the program's context (AppContext::services), or ones that
// do nothing.
LogBookServices &logBookServices();

// Empties a log grid as a new log has it: row 0 the 30 titles, one empty row.
void emptyLogGrid(StringGrid &grid);

// The open log's band and mode lists: kept in the log book and shown in the entry panel
// (MainView).
void setBandList(const QStringList &bands, const QString &selected);
void setModeList(const QStringList &modes, const QString &selected);

} // namespace zvk
