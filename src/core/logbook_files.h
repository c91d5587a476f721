#pragma once
// Log books on disk: the folder logs holds NAME.zde (configuration) and NAME.zvd (grid)
// per log book. A log name becomes a file name, so names that could leave the folder or
// that file systems refuse are turned down; opening reads both files aside and hands them
// over only when both are sound, so a damaged log never replaces the open one.
#include "core/logbook_config.h"
#include "platform/string_grid.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace zvk::logbook {

// Why a log name cannot be a file name, or nullopt when it can. Refused: path separators
// ('/', '\\'), control characters, the characters : * ? " < > | that file systems refuse,
// a name ending in a blank or a dot (so "." and ".."), and a name whose code-page bytes
// begin like a byte-order mark. Dots inside a name ("CQ..WW") are fine.
std::optional<QString> nameProblem(const QString &name);

// logsDir + "/" + name + ".zde"; empty when the name is refused.
QString configPath(const QString &logsDir, const QString &name);
// The path of a list entry (a file name NAME.zde of the folder); empty when the entry is
// not a plain file name inside logsDir.
QString entryPath(const QString &logsDir, const QString &entry);
// The grid file of a .zde path: without its last three characters + "zvd".
QString gridPathOf(const QString &zdePath);
// The entries of the folder: the file names ending in ".zde", sorted by name.
QStringList listEntries(const QString &logsDir);

// The number the next contact takes: one more than the highest contact number of the
// rows 1..rows-2 (1 for an empty log). The add road numbers by the same rule, so the
// serial a log hands out on the air (`progresivo`) is the number the contact is logged
// with. nullopt (and the row in *badRow) when a contact number is not a whole number.
std::optional<qint64> nextContactNumber(const StringGrid &grid, int *badRow = nullptr);
std::optional<qint64> nextContactNumber(const GridData &grid, int *badRow = nullptr);

// A log book read from disk, not yet shown.
struct LoadedLogBook
{
    LogBookConfig config;  // lines as read, path set
    GridData grid;
    QStringList operadores;
    qint64 progresivo = 1;
};

struct LoadResult
{
    std::optional<LoadedLogBook> log;
    QString error;           // why it could not be opened (Spanish, for the message)
    bool gridErrors = false; // the grid file holds fewer than 2 rows or columns
    int operatorsDeclared = 0; // > 0: the count of operators the file declared beyond 10
};

// Reads NAME.zde and its NAME.zvd. Fails (and changes nothing) when either file cannot be
// read, line 3 is not a whole number of operators from 0 up, the grid file is damaged, or
// a contact number is not a whole number. More than 10 operators open as the first 10
// (line 3 then reads 10, and operatorsDeclared tells the count the file gave).
LoadResult load(const QString &zdePath);
// The same over the two files' bytes, already read; `zdePath` is the path the log keeps.
LoadResult loadFromBytes(const QString &zdePath, QByteArrayView zdeBytes, QByteArrayView zvdBytes);

// The score table of a contest log being opened: the stored lines 26..50 into the score
// grid (3 x 10), then every column whose band line is "--" emptied and a total of "--"
// made "0"; column 9 (not stored) emptied.
void restoreScoreTable(const LogBookConfig &config, StringGrid &table);
// Every score column 1..8 whose band is "--" emptied; a total of "--" made "0".
void tidyScoreTable(StringGrid &table);

// The message shown when a log cannot be opened: names the log and says that the log
// that was open stays open.
QString openFailureMessage(const QString &entry, const QString &why);

// The message shown when a log declared more operators than its file holds.
QString operatorsCutMessage(const QString &entry, int declared);

// The frequency (kHz) a band starts with when no rig is connected; empty for bands
// without one.
QString defaultFrequency(const QString &band);

} // namespace zvk::logbook
