#pragma once
// Backups of the log books on disk: one ZIP archive (.csz) holding every NAME.zde and
// NAME.zvd of the logs folder under its bare name, deflated; and the restore of such an
// archive into the logs folder.
//
// A restore trusts nothing in the archive: only bare log-book names are taken (no folder
// parts, no "..", no absolute paths, no links or folders; an entry with no file type in
// its Unix mode is a plain file, as the writers that leave it out mean it), sizes are
// checked before anything is written, every entry is extracted into a temporary folder
// first and then moved into logs/ by rename, the two files of a log book together: when
// the second of a pair cannot be moved, the first is put back and the old pair stays.
#include "core/grid_file.h"
#include "core/logbook_config.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

namespace zvk {
class LogBook;
}

namespace zvk::backup {

// "CopiaSeguridad_" + the local date and time (short date and long time, "/" and ":"
// removed, blanks turned into "_") + ".csz".
QString defaultArchiveName(const QDateTime &localNow);

// True for a bare log-book file name: NAME.zde or NAME.zvd, no folder separators, no
// "..", no control or format characters and not starting with a dot; the only names an
// archive or a download may write into logs/.
bool isLogBookFileName(const QString &name);

struct CreateResult
{
    bool ok = false;
    QString error;         // why not, when !ok
    QString errorText;     // the same in Spanish, for the operator
    QStringList added;     // bare names, sorted
};

// Writes the archive at `archivePath` (replacing a file there only when the new archive
// is complete) from the *.zde and *.zvd files of `logsDir`.
CreateResult createArchive(const QString &logsDir, const QString &archivePath);

// What a restore writes at most. A backup holds log books only: a configuration file of a
// few lines and a grid file. An entry packed far tighter than any log book packs (a ZIP
// bomb: hundreds of megabytes of zeros in a few hundred kilobytes) is refused before
// anything is written, as is an archive that would not fit the logs folder's disk.
struct Limits
{
    qint64 maxEntryBytes = gridfile::kMaxFileBytes; // one grid file (.zvd), as opening reads it
    qint64 maxConfigBytes = zde::kMaxFileBytes;     // one configuration file (.zde)
    qint64 maxTotalBytes = 2 * gridfile::kMaxFileBytes; // the whole archive, unpacked
    // Unpacked bytes per packed byte, for entries larger than ratioFloorBytes: real grid
    // files pack 5 to 15 times.
    qint64 maxRatio = 100;
    qint64 ratioFloorBytes = 1024 * 1024;
    int maxEntries = 20000;
};

struct Refusal
{
    QString name;   // the entry's name as the archive gives it, control characters as '?'
    QString reason; // a token: "not-a-log-book-file", "link", "too-large", ...
    // The reason as the operator reads it, in Spanish.
    QString text() const;
};

struct RestoreResult
{
    QString error;             // nothing restored: why (the archive could not be read...
    bool folderFailed = false; // ...or, when set, the logs folder could not be written to)
    QString errorText;         // the same in Spanish, for the operator
    QStringList restored;      // bare names moved into logs/, in archive order
    QList<Refusal> refused;    // entries left out (of a name repeated in the archive, the
                               // first entry is taken and the later ones refused)
};

// Restores the archive into `logsDir`; files of logs/ not in the archive stay.
RestoreResult restoreArchive(const QString &archivePath, const QString &logsDir, const Limits &limits = {});

// How far a restore has gone, for a window to show while it runs on another thread: the
// entries checked, then the bytes written into the staging folder.
struct RestoreProgress
{
    enum Stage { Checking, Writing };
    std::atomic<int> stage{Checking};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
};

// A restore in two halves. The first checks the archive and writes the log books it takes
// into a staging folder inside `logsDir`, touching nothing else there: the slow half, run
// beside the window. The second moves the staged log books into logs/ by rename: quick,
// and run where the open log book is saved (the window's thread), so that no save of the
// open log book comes between the restore's moves.
struct StagedRestore
{
    RestoreResult result;
    std::shared_ptr<QTemporaryDir> staging; // removed with what is left in it
    QStringList toMove;                     // bare names extracted whole, pairs complete
};
StagedRestore stageArchive(const QString &archivePath, const QString &logsDir, const Limits &limits = {},
                           RestoreProgress *progress = nullptr);
RestoreResult finishRestore(StagedRestore staged, const QString &logsDir);

// What the operator is told after a restore: how many files came back and, when entries
// were refused, how many, with the first few (kShownRefusals) by name (long names cut in
// the middle), so the box stays small whatever the archive holds.
inline constexpr int kShownRefusals = 5;
QString restoreReport(const RestoreResult &result);

// Moves files from a staging folder into `logsDir` by rename, the files of one log book
// (same base name) together: each target already there is first set aside, and when a
// move fails the files moved so far are removed and the set-aside ones put back. Returns
// the names moved; `failed` receives the names of groups that could not be moved.
QStringList moveLogBookFiles(const QString &stagingDir, const QStringList &names, const QString &logsDir,
                             QStringList *failed = nullptr);

// After files arrived in logs/: when the open log book's .zde or .zvd is among `names`,
// opens it again, so that the grid in memory is the restored one and a later save cannot
// write the old contacts over it. True when it was reopened; `error` says why a reopen
// failed (the old log then stays open, as LogBook::open leaves it).
bool reopenIfReplaced(LogBook &book, const QString &logsDir, const QStringList &names, QString *error = nullptr);

} // namespace zvk::backup
