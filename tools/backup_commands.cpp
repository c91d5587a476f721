// Backup archive commands.
//
//   zvk-tool backup LOGSDIR OUT.csz
//       Writes every NAME.zde and NAME.zvd of LOGSDIR into the archive OUT.csz. Prints
//       nothing on success; exit 1 with the reason on standard error on failure.
//   zvk-tool restore IN.csz LOGSDIR
//       Restores the archive into LOGSDIR: one "restored NAME" line per file moved in and
//       one "refused NAME reason" line per entry left out. Exit 0 when something was
//       restored, 1 when nothing was.
#include "exchange/backup_archive.h"
#include "tool_command.h"

using namespace zvktool;

namespace {

int backupCommand(const QStringList &a)
{
    const auto r = zvk::backup::createArchive(a[0], a[1]);
    if (!r.ok) {
        err(QStringLiteral("backup failed: %1").arg(r.error));
        return 1;
    }
    return 0;
}

int restoreCommand(const QStringList &a)
{
    const auto r = zvk::backup::restoreArchive(a[0], a[1]);
    if (r.folderFailed)
        err(QStringLiteral("cannot write into %1: %2").arg(a[1], r.error));
    else if (!r.error.isEmpty())
        err(QStringLiteral("cannot read %1: %2").arg(a[0], r.error));
    for (const QString &n : r.restored)
        out(QStringLiteral("restored %1").arg(n));
    for (const auto &f : r.refused)
        out(QStringLiteral("refused %1 %2").arg(f.name, f.reason));
    return r.restored.isEmpty() ? 1 : 0;
}

} // namespace

ZVK_TOOL_COMMAND("backup", "backup LOGSDIR OUT.csz", [](const QStringList &a) {
    if (a.size() != 2) {
        err(QStringLiteral("usage: zvk-tool backup LOGSDIR OUT.csz"));
        return 2;
    }
    return backupCommand(a);
});
ZVK_TOOL_COMMAND("restore", "restore IN.csz LOGSDIR", [](const QStringList &a) {
    if (a.size() != 2) {
        err(QStringLiteral("usage: zvk-tool restore IN.csz LOGSDIR"));
        return 2;
    }
    return restoreCommand(a);
});
