/*
 * Implements the open log book and the reading of the station's own keys. open() and create() fill
 * the book's configuration, contest state, bands, modes, operators and numbering, then announce
 * logOpened. settle() then brings a shown grid up to the current columns. Edits, QSL marks and
 * removals check every row with isContactRow before writing anything. Each operation that changes
 * the grid emits exactly one LogEvents signal after the change; one that is refused writes nothing
 * and emits nothing.
 */
#include "core/logbook.h"

#include "core/config_store.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/log_index.h"
#include "core/rig_link.h"
#include "platform/numbers.h"

#include <algorithm>

namespace zvk {

void Station::load(const ConfigStore &store)
{
    // A closed store leaves all four fields as they were.
    if (!store.isOpen())
        return;
    call = store.leekey(QStringLiteral("Callsign"));
    locator = store.leekey(QStringLiteral("Locator"));
    // toReal yields no value for text that is not a number, so a bad key clears the stored
    // coordinate.
    latitude = toReal(store.leekey(QStringLiteral("Latitud")));
    longitude = toReal(store.leekey(QStringLiteral("Longitud")));
}

namespace {
QString numberText(const std::optional<double> &v)
{
    // 17 significant digits in 'g' form let the text read back as the same double; an unset value
    // gives the empty string.
    return v ? QString::number(*v, 'g', 17) : QString();
}
} // namespace

QString Station::latitudeText() const
{
    return numberText(latitude);
}

QString Station::longitudeText() const
{
    return numberText(longitude);
}

// The log grid starts with every log column and two rows (titles and the entry row); the score
// grid has 10 columns and 3 rows. Both are owned through this object as their parent.
LogBook::LogBook(QObject *parent)
    : QObject(parent),
      m_grid(new StringGrid(logcol::kCount, 2, this)),
      m_scores(new StringGrid(10, 3, this)),
      m_index(new LogIndex(m_grid, this)),
      m_events(this)
{
    // Registration lets ContactChange travel through queued signal connections.
    qRegisterMetaType<ContactChange>();
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    // The first column and the title row stay fixed when the grid scrolls.
    m_grid->setFixedCols(1);
    m_grid->setFixedRows(1);
    m_scores->setObjectName(QStringLiteral("StringGrid2"));
    m_scores->setFixedCols(0);
    m_scores->setFixedRows(0);
}

LogBook::~LogBook() = default;

void LogBook::setRigLink(RigLink *rig)
{
    // Setting the same link again emits nothing.
    if (m_rig == rig)
        return;
    m_rig = rig;
    emit rigLinkChanged(rig);
}

bool LogBook::rigConnected() const
{
    // m_rig is a QPointer, so a destroyed link reads as null and counts as not connected.
    return m_rig && m_rig->connected();
}

logbook::LoadResult LogBook::open(const QString &zdePath)
{
    logbook::LoadResult loaded = logbook::load(zdePath);
    // A failed load returns before any member is touched, so the open log stays as it was.
    if (!loaded.log)
        return loaded;
    logbook::LoadedLogBook &log = *loaded.log;
    config = log.config;
    // A log that is not a contest keeps the scoring settings; the exchange is its own.
    const QString intercambio = config.line(zde::Intercambio);
    m_contestMode = config.isContest();
    if (m_contestMode) {
        contest = config.contestState();
        // Only a contest log reloads the score grid from the configuration's score lines.
        logbook::restoreScoreTable(config, *m_scores);
    }
    contest.intercambio = intercambio;
    m_bands = config.bandList();
    // Modes always start from the defaults; the mode lines of the file are not read here.
    m_modes = defaultModes();
    operadores = log.operadores;
    rutazvd = config.rutazvd();
    // The handed-over grid gets the same fixed title row and column that the constructor sets.
    m_grid->replaceAll(std::move(log.grid));
    m_grid->setFixedCols(1);
    m_grid->setFixedRows(1);
    progresivo = log.progresivo; // the grid's, worked out as it was read
    m_fc = config.correctionFactor();
    emit m_events.logOpened(zdePath);
    return loaded;
}

void LogBook::create(const LogBookConfig &written, const ExpeditionSettings &settings,
                     const QStringList &newBands, const QStringList &newModes)
{
    config = written;
    m_fc = 0;
    contest = ContestState::fromSettings(settings);
    m_contestMode = settings.isContest();
    m_bands = newBands;
    m_modes = newModes;
    operadores = settings.operadores;
    rutazvd = config.rutazvd();
    emptyLog(*m_grid);
    // The emptied grid holds no contact numbers, so numbering falls back to 1.
    progresivo = logbook::nextContactNumber(*m_grid).value_or(1);
    emit m_events.logOpened(config.path());
}

std::optional<int> LogBook::settle()
{
    int bad = 0;
    // When a contact number is not whole, `bad` receives its row and the early return leaves the
    // grid and the numbering untouched.
    const auto next = logbook::nextContactNumber(*m_grid, &bad);
    if (!next)
        return bad;
    progresivo = *next;
    // A log written before it had every column (the frequency column came last) is
    // widened to them, each new column with its title: the add road and the other writers
    // would otherwise drop what they put there, and the file would stay short.
    if (const int was = m_grid->colCount(); was < logcol::kCount) {
        // Only the missing columns are titled. For example, a grid one column short gets just the
        // last column and its title.
        m_grid->setColCount(logcol::kCount);
        for (int c = was; c < logcol::kCount; ++c)
            m_grid->setCell(c, 0, logcol::titles().at(c));
    }
    // A frequency title found in row 1 is cleared, and row 0 gets the title when its cell is
    // empty.
    if (m_grid->cell(logcol::Frecuencia, 1) == QStringLiteral("Frecuencia"))
        m_grid->setCell(logcol::Frecuencia, 1, QString());
    if (m_grid->cell(logcol::Frecuencia, 0).isEmpty())
        m_grid->setCell(logcol::Frecuencia, 0, QStringLiteral("Frecuencia"));
    m_fc = config.correctionFactor();
    logbook::tidyScoreTable(*m_scores);
    return std::nullopt;
}

void LogBook::writeColumnTitle(int col)
{
    // A column outside the log's columns is ignored.
    if (col >= 0 && col < logcol::kCount)
        m_grid->setCell(col, 0, logcol::titles().at(col));
}

void LogBook::writeColumnTitles()
{
    const QStringList &titles = logcol::titles();
    // The loop runs over the title list, so it writes as many columns as there are titles.
    for (int c = 0; c < titles.size(); ++c)
        m_grid->setCell(c, 0, titles[c]);
}

void LogBook::selectRow(int row)
{
    m_grid->setRow(row);
}

void LogBook::setColumnWidth(int col, int width)
{
    m_grid->setColWidth(col, width);
}

int LogBook::addContact(const Contact &contact, const std::function<void(int)> &followOn)
{
    // A grid with fewer than two rows first gets its title row and entry row.
    if (m_grid->rowCount() < 2)
        m_grid->setRowCount(2);
    // With 5 rows, the contact goes into entry row 4, the grid grows to 6 rows and row 5 gets
    // ">>".
    const int row = m_grid->rowCount() - 1;
    m_grid->setRowCells(row, contact.toCells());
    // The new entry row is what keeps the contact from being overwritten by the next one.
    m_grid->setRowCount(row + 2);
    m_grid->setCell(logcol::Numeral, row + 1, QStringLiteral(">>"));
    m_grid->setRow(row);
    // The follow-on steps run before contactAdded, so subscribers see what those steps wrote.
    if (followOn)
        followOn(row);
    emit m_events.contactAdded(row);
    return row;
}

bool LogBook::editContact(int row, const Contact &contact)
{
    if (!isContactRow(*m_grid, row))
        return false;
    ContactChange change;
    // Only cells that differ are written, and their columns are collected in ascending order.
    for (int c = 0; c < logcol::kCount; ++c) {
        const QString &text = contact.at(c);
        if (m_grid->cell(c, row) == text)
            continue;
        m_grid->setCell(c, row, text);
        change.columns << c;
    }
    // An edit that changes nothing still returns true, but sends no event.
    if (!change.columns.isEmpty()) {
        change.rows << row;
        emit m_events.contactChanged(change);
    }
    return true;
}

bool LogBook::markQsl(const QList<int> &rows, int col, const QString &via)
{
    if (col != logcol::QslEnv && col != logcol::QslRec && col != logcol::EqslEn && col != logcol::EqslRc)
        return false;
    if (rows.isEmpty())
        return false;
    // Every row is checked before any is written, so a bad row leaves the whole batch unwritten.
    for (const int row : rows)
        if (!isContactRow(*m_grid, row))
            return false;
    ContactChange change;
    for (const int row : rows) {
        m_grid->setCell(col, row, QStringLiteral("Y"));
        if (!via.isEmpty())
            m_grid->setCell(logcol::QslVia, row, via);
        // A row listed twice is written twice but named once in the change.
        if (!change.rows.contains(row))
            change.rows << row;
    }
    if (!via.isEmpty())
        change.columns << logcol::QslVia;
    change.columns << col;
    // Sorting keeps the columns in column order even when the QSL-via column sits after `col`.
    std::sort(change.columns.begin(), change.columns.end());
    emit m_events.contactChanged(change);
    return true;
}

bool LogBook::removeContacts(int firstRow, int count)
{
    if (count < 1)
        return false;
    for (int r = firstRow; r < firstRow + count; ++r)
        if (!isContactRow(*m_grid, r))
            return false;
    // Each deletion moves the later rows up, so deleting firstRow `count` times removes the run.
    // For example, firstRow 3 and count 2 remove the original rows 3 and 4.
    for (int i = 0; i < count; ++i)
        zvk::deleteContact(*m_grid, firstRow);
    emit m_events.contactsRemoved(firstRow, count);
    return true;
}

bool LogBook::replaceLog(const std::function<bool(StringGrid &)> &change)
{
    // A missing callback, or one that reports no change, emits nothing.
    if (!change || !change(*m_grid))
        return false;
    emit m_events.logReplaced();
    return true;
}

void LogBook::replaceLog(GridData data)
{
    m_grid->replaceAll(std::move(data));
    m_grid->setFixedCols(1);
    m_grid->setFixedRows(1);
    emit m_events.logReplaced();
}

void LogBook::continueNumbering()
{
    // When a contact number is not whole, the current number stays.
    if (const auto next = logbook::nextContactNumber(*m_grid))
        progresivo = *next;
}

bool LogBook::renumber()
{
    if (!renumberLog(*m_grid))
        return false;
    emit m_events.logReplaced();
    return true;
}

bool LogBook::sort(int item, bool ascending)
{
    if (!logsort::sortLog(*m_grid, item, ascending))
        return false;
    emit m_events.logReplaced();
    return true;
}

void LogBook::empty()
{
    emptyLog(*m_grid);
    emit m_events.logReplaced();
}

bool LogBook::save(QString *error, const QString &path)
{
    const QString target = path.isEmpty() ? rutazvd : path;
    if (!gridfile::save(*m_grid, target, error))
        return false;
    // The event carries the path actually written, which is rutazvd when none was given.
    emit m_events.logSaved(target);
    return true;
}

} // namespace zvk
