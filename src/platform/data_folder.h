#pragma once
// The program's folder: where config.ini, logs/, tmp/ and the reference files live.
// An installed program keeps them in the per-user data folder and fills it from the
// shipped defaults on first start; tests pass a folder of their own.
#include <QLockFile>
#include <QString>

namespace zvk {

class DataFolder
{
public:
    explicit DataFolder(QString root);

    // The per-user folder (~/.local/share/ZVK Desktop).
    static QString defaultRoot();
    // The folder with the shipped defaults: $ZVK_DATA_DIR, else next to the program
    // (../share/zvk-desktop). Never the source tree the program was built from: a
    // program run from its build folder is given $ZVK_DATA_DIR (scripts/run.sh).
    static QString shippedDefaults();

    const QString &root() const { return m_root; }
    QString file(const QString &name) const; // root + "/" + name
    QString logsDir() const { return file(QStringLiteral("logs")); }
    QString tmpDir() const { return file(QStringLiteral("tmp")); }

    // Creates the folder with logs/ and tmp/, and copies every shipped default file that
    // is not there yet (existing files are never overwritten); removes the temporaries
    // that writes ended by a crash or kill left in it and in logs/. Returns false on failure.
    bool prepare(const QString &defaults, QString *error = nullptr) const;

private:
    QString m_root;
};

// One program at a time in a data folder: the lock file "zvk-desktop.lock" in it names the
// process that holds it. A lock whose process has ended (a crash, a kill) is stale and is
// taken over; a lock of a running program is never taken over, however old.
class FolderLock
{
public:
    static constexpr const char *kFileName = "zvk-desktop.lock";

    explicit FolderLock(const QString &root);

    enum class Result {
        Taken,  // this program holds the folder now
        InUse,  // another running program holds it: ownerPid() tells which
        NoLock  // the lock file cannot be made (a folder that cannot be written)
    };
    Result acquire();
    qint64 ownerPid() const { return m_owner; }
    QString path() const { return m_path; }

    // What the operator is told when the folder is in use.
    static QString inUseMessage(const QString &root, qint64 pid);

private:
    QString m_path;
    QLockFile m_lock;
    qint64 m_owner = 0;
};

} // namespace zvk
