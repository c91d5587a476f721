#pragma once
// The open log book: one session object below the windows. It holds the log grid and its
// index, the score grid, the .zde configuration, the contest state, the numbering and
// correction factor, operators, bands and modes, and the station's own data; it runs the
// operations on the log with their rules and announces every change through LogEvents.
// Windows are views over it: they read their controls, call it, and show what it holds.
//
// Later parts plug in from their own side: they subscribe to events(), register their
// add-road steps in followOns(), and the radio part installs its RigLink.
#include "core/contact.h"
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
#include <functional>
#include <optional>

namespace zvk {

class ConfigStore;
class LogIndex;

// What an edit or a mark changed: the grid rows of the contacts and the columns written
// (logcol::Column values, in column order).
struct ContactChange
{
    QList<int> rows;
    QList<int> columns;
    bool operator==(const ContactChange &) const = default;
};

// Changes of the open log, for whoever follows them. Only the log book emits them, once
// per operation, after the grid changed.
class LogEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A contact entered the log at grid row `row` (the add road has run every step).
    void contactAdded(int row);
    // Contacts changed (a QSL mark, an edit, a callbook's fill): which rows, which columns.
    void contactChanged(const zvk::ContactChange &change);
    // `count` contacts from grid row `firstRow` on left the log.
    void contactsRemoved(int firstRow, int count);
    // Another log book is open: its configuration at `zdePath` (created or opened).
    void logOpened(const QString &zdePath);
    // The contacts were rewritten as a whole (sorted, renumbered, emptied, merged,
    // restored).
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
    // The log (StringGrid1), to read. Its contacts change only through the operations below.
    const StringGrid &grid() const { return *m_grid; }
    // The same grid as the model of the log's grid widget, which shows it and keeps its
    // selected row, column widths and row height there. Nothing else writes through it.
    StringGrid *displayModel() { return m_grid; }
    StringGrid &scores() { return *m_scores; }   // the contest score table (StringGrid2, 10 x 3)
    // The index of the contacts (calls, numbers, statistics), kept by the log book.
    const LogIndex &index() const { return *m_index; }
    // The reference tables the contacts are looked up in (prefixes, CB divisions, cluster
    // nodes); empty until loaded (the reference-table holder TForm2 loads them).
    ReferenceTables &tables() { return m_tables; }
    const ReferenceTables &tables() const { return m_tables; }
    bool tablesLoaded = false; // the tables were loaded from the program's folder

    LogBookConfig config;     // the .zde lines and path (the expedition window's Memo1)
    ContestState contest;     // scoring settings of a contest log
    QString rutazvd;          // grid file of the open log; empty when none
    qint64 progresivo = 1;    // the number the next contact takes
    QStringList operadores;   // the log's operators
    Station station;

    // The point-correction factor (0 = none).
    const double &correctionFactor() const { return m_fc; }
    void setCorrectionFactor(double fc) { m_fc = fc; }
    // Bands (tokens) and modes picked for a contest definition.
    const QStringList &pickedBands() const { return m_bandas; }
    const QStringList &pickedModes() const { return m_modos; }
    void setPickedBands(const QStringList &bands) { m_bandas = bands; }
    void setPickedModes(const QStringList &modes) { m_modos = modes; }

    bool isOpen() const { return !rutazvd.isEmpty(); }

    // The entry panel's band and mode lists for this log: opening and creating a log set
    // them, the entry panel's lists write theirs back.
    const QStringList &bands() const { return m_bands; }
    const QStringList &modes() const { return m_modes; }
    void setBands(const QStringList &bands) { m_bands = bands; }
    void setModes(const QStringList &modes) { m_modes = modes; }

    // The open log is a contest log (the contest panel shows). Opening and creating a log
    // set it from its configuration; the contest panel switches it.
    bool contestMode() const { return m_contestMode; }
    void setContestMode(bool on) { m_contestMode = on; }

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
    // Writes the column titles into row 0 (one column's, or all).
    void writeColumnTitle(int col);
    void writeColumnTitles();
    // Selects a row of the grid (the grid widget follows) and sets a column's width
    // (-1 hides it; the width goes with the grid file). Not changes of the contacts.
    void selectRow(int row);
    void setColumnWidth(int col, int width);
    // A run of contacts added together (a received burst): while the hold lives, the grid
    // widget is told the selected row once, when the last hold ends, not once per contact.
    [[nodiscard]] StringGrid::SelectionHold holdSelection() { return StringGrid::SelectionHold(*m_grid); }

    // Adds a contact: its cells go into the entry row (the last row), a new entry row
    // (">>") opens below and the contact is selected; `followOn(row)` then runs (the add
    // road's steps), and contactAdded(row) announces it. Returns the contact's row.
    int addContact(const Contact &contact, const std::function<void(int row)> &followOn = {});
    // Rewrites contact row `row` with `contact`; contactChanged names the columns that
    // changed (none changed: no event). False for the title and entry rows.
    bool editContact(int row, const Contact &contact);
    // Writes "Y" into a QSL column (QSL sent / received, eQSL sent / received) of each
    // row, and `via` into the QSL-via column when it is given. False, and nothing
    // written, unless every row is a contact row and the column a QSL column.
    bool markQsl(const QList<int> &rows, int col, const QString &via = QString());
    bool markQsl(int row, int col) { return markQsl(QList<int>{row}, col); }
    // Removes `count` contacts from row `firstRow` on; false (nothing removed) unless
    // they are all contact rows.
    bool removeContacts(int firstRow, int count);
    bool deleteContact(int row) { return removeContacts(row, 1); }
    // Replaces the contacts as a whole: `change` rewrites the grid and returns whether it
    // changed anything (it must not change the grid when it returns false). logReplaced
    // follows a change.
    bool replaceLog(const std::function<bool(StringGrid &grid)> &change);
    // Swaps in another grid at once (a restored log); the title row and column stay fixed.
    void replaceLog(GridData data);
    // The next contact takes the number after the contacts' highest (contacts merged in
    // from outside); unchanged when a contact's number is not a whole number.
    void continueNumbering();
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
    double m_fc = 0;
    bool m_contestMode = false;
    QStringList m_bands, m_modes;
    QStringList m_bandas, m_modos;
};

} // namespace zvk

Q_DECLARE_METATYPE(zvk::ContactChange)
