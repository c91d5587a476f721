// The restore of a .csz backup over any bytes taken as the archive: nothing is ever
// written outside the logs folder, only bare NAME.zde / NAME.zvd files appear there (no
// folders, no links, the temporary folder gone), and what the restore reports restored
// is what is there.
#include "exchange/backup_archive.h"
#include "fuzz/fuzz_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace zvk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDir top(fuzz::scratchFolder(QStringLiteral("restore")));
    const QString archive = top.filePath(QStringLiteral("copia.csz"));
    const QString logs = top.filePath(QStringLiteral("logs"));
    QDir(logs).removeRecursively();
    top.mkpath(QStringLiteral("logs"));
    FUZZ_CHECK(fuzz::writeInput(archive, data, size));

    backup::Limits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    const backup::RestoreResult r = backup::restoreArchive(archive, logs, limits);
    if (!r.error.isEmpty())
        FUZZ_CHECK(r.restored.isEmpty());

    QStringList found;
    QDirIterator it(top.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.nextFileInfo());
        const QString rel = top.relativeFilePath(fi.filePath());
        if (rel == QLatin1String("copia.csz") || rel == QLatin1String("logs"))
            continue;
        FUZZ_CHECK_MSG(rel.startsWith(QLatin1String("logs/")), rel);
        const QString name = rel.mid(5);
        FUZZ_CHECK_MSG(backup::isLogBookFileName(name), rel);
        FUZZ_CHECK_MSG(fi.isFile() && !fi.isSymLink(), rel);
        found << name;
    }
    for (const QString &n : r.restored) {
        FUZZ_CHECK_MSG(backup::isLogBookFileName(n), n);
        FUZZ_CHECK_MSG(found.contains(n), n);
    }
    FUZZ_CHECK(found.size() <= r.restored.size());
    return 0;
}
