/*
 * Sets up the per-user data folder and guards it against a second running instance. DataFolder
 * resolves names under a cleaned root, and prepare creates the root, logs and temporary folders,
 * clears leftover write temporaries and copies in each shipped default file not yet present.
 * FolderLock keeps a lock file in the root; acquire reports whether it was taken, held by another
 * process whose id is kept for the message, or could not be made.
 */
#include "platform/data_folder.h"

#include "platform/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zvk {

// Cleaning drops a trailing slash and doubled separators, so "/a/b/" becomes "/a/b" and file()
// joins with one '/'.
DataFolder::DataFolder(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

QString DataFolder::defaultRoot()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("ZVK Desktop"));
}

QString DataFolder::shippedDefaults()
{
    // ZVK_DATA_DIR wins; otherwise the share folder beside the program's folder, so /usr/bin gives
    // /usr/share/zvk-desktop.
    const QString env = qEnvironmentVariable("ZVK_DATA_DIR");
    if (!env.isEmpty())
        return env;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString installed = QDir(appDir).filePath(QStringLiteral("../share/zvk-desktop"));
    return QDir::cleanPath(installed);
}

QString DataFolder::file(const QString &name) const
{
    return m_root + u'/' + name;
}

bool DataFolder::prepare(const QString &defaults, QString *error) const
{
    QDir dir;
    // Stops at the first folder that cannot be made; a folder that already exists counts as made.
    for (const QString &d : {m_root, logsDir(), tmpDir()}) {
        if (!dir.mkpath(d)) {
            if (error)
                *error = QStringLiteral("No se puede crear la carpeta ") + d;
            return false;
        }
    }
    // Temporaries of writes that a crash or kill ended (config.ini, log books).
    for (const QString &d : {m_root, logsDir()})
        textfile::sweepFolderTemporaries(d);
    // No defaults folder is not an error: the data folders are ready by now.
    if (defaults.isEmpty() || !QFileInfo(defaults).isDir())
        return true;
    const QDir src(defaults);
    QDirIterator it(defaults, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = src.relativeFilePath(from);
        // Skips files under tools/ and any whose relative path starts with a dot.
        if (rel.startsWith(QStringLiteral("tools/")) || rel.startsWith(u'.'))
            continue;
        const QString to = file(rel);
        // An existing file is never overwritten, so the operator's edits stay and only new
        // defaults are added.
        if (QFileInfo::exists(to))
            continue;
        dir.mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(from, to)) {
            if (error)
                *error = QStringLiteral("No se puede copiar ") + rel;
            return false;
        }
        // Copies become owner-writable, so a read-only shipped file can be edited.
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    }
    return true;
}

FolderLock::FolderLock(const QString &root)
    : m_path(QDir(root).filePath(QString::fromLatin1(kFileName))), m_lock(m_path)
{
    // Only a lock whose process is gone is stale: a program that runs for weeks keeps it.
    m_lock.setStaleLockTime(0);
}

FolderLock::Result FolderLock::acquire()
{
    // Does not wait; errors other than a lock held elsewhere give NoLock with no owner.
    if (m_lock.tryLock(0))
        return Result::Taken;
    if (m_lock.error() != QLockFile::LockFailedError)
        return Result::NoLock;
    QString host, app;
    qint64 pid = 0;
    // Should the info not be read, the kept owner stays 0.
    m_lock.getLockInfo(&pid, &host, &app);
    m_owner = pid;
    return Result::InUse;
}

QString FolderLock::inUseMessage(const QString &root, qint64 pid)
{
    return QStringLiteral("La carpeta de datos %1 ya la está usando otro ZVK Desktop (proceso %2).\n"
                          "Este programa se cierra sin tocar los libros de guardia: ciérralo allí, "
                          "o usa otra carpeta de datos.")
        .arg(QDir::toNativeSeparators(root))
        .arg(pid);
}

} // namespace zvk
