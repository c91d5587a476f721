#pragma once
// The open log book: one session object below the windows. It holds the log grid and its
// index, the score grid, the .zde configuration, the contest state, the numbering and
// correction factor, operators, bands and modes, and the station's own data; it runs the
// operations on the log with their rules and announces every change through LogEvents.
// Windows are views over it: they read their controls, call it, and show what it holds.
//
// Later parts plug in from their own side: they subscribe to events(), register their
// add-road steps in followOns(), and the radio part installs its RigLink.
#include "core/follow_on_services.h"
#include "core/logbook_config.h"
#include "core/logbook_files.h"
#include "core/reference_tables.h"
#include "core/rig_link.h"
#include "platform/string_grid.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

namespace zvk {

class ConfigStore;
class LogIndex;

// Changes of the open log, for whoever follows them.
class LogEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A contact entered the log at grid row `row` (the add road has run every step).
    void contactAdded(int row);
    // The contact of grid row `row` changed (a QSL mark, an edit).
    void contactChanged(int row);
    // `count` contacts from grid row `firstRow` on left the log.
    void contactsRemoved(int firstRow, int count);
    // Another log book is open: its configuration at `zdePath` (created or opened).
    void logOpened(const QString &zdePath);
    // The contacts were rewritten as a whole (sorted, renumbered, emptied).
    void logReplaced();
    // The grid was written to `zvdPath`.
    void logSaved(const QString &zvdPath);
};

// The operator's own station, from the configuration store.
struct Station
{
    QString call;                   // key Callsign
    QString locator;                // key Locator
    std::optional<double> latitude; // key Latitud (degrees, north positive)
    std::optional<double> longitude;// key Longitud (degrees as stored)

    // Reads the keys of an open store (a closed store leaves the station as it is).
    void load(const ConfigStore &store);
    // The position as the geodesy routines read it; empty when not known.
    QString latitudeText() const;
    QString longitudeText() const;
};

class LogBook : public QObject
{
    Q_OBJECT
public:
    explicit LogBook(QObject *parent = nullptr);
    ~LogBook() override;

    // ---- What the open log holds ------------------------------------------------------
    StringGrid &grid() { return *m_grid; }       // the log (StringGrid1)
    const StringGrid &grid() const { return *m_grid; }
    StringGrid &scores() { return *m_scores; }   // the contest score table (StringGrid2, 10 x 3)
    LogIndex &index() { return *m_index; }
    // The reference tables the contacts are looked up in (prefixes, CB divisions, cluster
    // nodes); empty until loaded (the reference-table holder TForm2 loads them).
    ReferenceTables &tables() { return m_tables; }
    const ReferenceTables &tables() const { return m_tables; }
    bool tablesLoaded = false; // the tables were loaded from the program's folder

    LogBookConfig config;     // the .zde lines and path (the expedition window's Memo1)
    ContestState contest;     // scoring settings of a contest log
    bool contestMode = false; // the open log is a contest log (the contest panel shows)
    QString rutazvd;          // grid file of the open log; empty when none
    qint64 progresivo = 1;    // the number the next contact takes
    double fc = 0;            // point-correction factor (0 = none)
    QStringList operadores;   // the log's operators
    QStringList bands, modes; // the entry panel's lists for this log
    QStringList bandas, modos;// bands (tokens) and modes picked for a contest definition
    Station station;

    bool isOpen() const { return !rutazvd.isEmpty(); }

    // ---- Who follows it ---------------------------------------------------------------
    LogEvents &events() { return m_events; }
    FollowOnServices &followOns() { return m_followOns; }
    // The rig link (null: no rig). rigLinkChanged() tells the views to follow the new one.
    RigLink *rigLink() const { return m_rig; }
    void setRigLink(RigLink *rig);
    bool rigConnected() const;

    // ---- Operations -------------------------------------------------------------------
    // Opens NAME.zde and its grid: both files are read and checked aside first, and only
    // when both are sound do they replace the open log (configuration, contacts, contest
    // state and mode, score table, operators, bands and modes, rutazvd, numbering,
    // correction factor). A failed open changes nothing and the result says why (its
    // `log` unset); on success `log` is set, its grid handed over. Announces logOpened.
    logbook::LoadResult open(const QString &zdePath);
    // Makes a configuration just written the open log: an empty grid, the contest state
    // of the settings, numbering from 1. Announces logOpened.
    void create(const LogBookConfig &written, const ExpeditionSettings &settings,
                const QStringList &bands, const QStringList &modes);
    // Settles the log now shown (also when the browser opened nothing): the next contact
    // number from the contacts, the frequency column's title in row 0 (not row 1), the
    // correction factor of the configuration and the score table tidied. Returns the row
    // whose contact number is not a whole number, and then changes nothing.
    std::optional<int> settle();
    // Deletes contact row `row`; false for the title and entry rows.
    bool deleteContact(int row);
    // Writes "Y" into a QSL column of a contact row.
    bool markQsl(int row, int col);
    // Renumbers every contact by its place; false unless a contact row is selected.
    bool renumber();
    // Sorts by a sort-picker item.
    bool sort(int item, bool ascending);
    // Empties the contacts (titles, one entry row).
    void empty();
    // Writes the grid to `path` (rutazvd when empty): temporary file and rename, so a
    // failure leaves the previous file intact. Announces logSaved.
    bool save(QString *error = nullptr, const QString &path = QString());

signals:
    void rigLinkChanged(RigLink *rig);

private:
    StringGrid *m_grid;
    StringGrid *m_scores;
    LogIndex *m_index;
    ReferenceTables m_tables;
    LogEvents m_events;
    FollowOnServices m_followOns;
    QPointer<RigLink> m_rig;
};

} // namespace zvk
