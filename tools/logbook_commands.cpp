// Log-book commands: rescoring a contest log as the contest panel shows it.
#include "core/contest_scoring.h"
#include "core/logbook_files.h"
#include "core/reference_tables.h"
#include "platform/data_folder.h"
#include "tool_command.h"

#include <QDir>
#include <QFileInfo>

using namespace zvktool;

// The prefix table next to the log's folder (the program's folder), else the shipped one.
QString zvktool::prefixFile(const QString &zdePath)
{
    const QString beside = QFileInfo(zdePath).absoluteDir().absoluteFilePath(QStringLiteral("../dxfile.dat"));
    if (QFileInfo::exists(beside))
        return beside;
    return QDir(dataDir()).filePath(QStringLiteral("dxfile.dat"));
}

namespace {

int rescoreLog(const QStringList &a)
{
    if (a.size() != 1) {
        err(QStringLiteral("usage: zvk-tool rescore LOG.zde"));
        return 2;
    }
    const auto loaded = zvk::logbook::load(a[0]);
    if (!loaded.log) {
        err(QStringLiteral("cannot open %1: %2").arg(a[0], loaded.error));
        return 1;
    }
    const zvk::logbook::LoadedLogBook &log = *loaded.log;
    zvk::StringGrid grid(30, 2);
    grid.replaceAll(log.grid);

    zvk::StringGrid table(zvk::scoring::ScoreTable::kCols, 3);
    zvk::scoring::ScoreTable().toGrid(table);
    QString label = QStringLiteral("PUNTOS: 000");
    if (log.config.isContest()) {
        zvk::logbook::restoreScoreTable(log.config, table);
        zvk::ReferenceTables prefixes;
        QString why;
        if (!prefixes.loadPrefixes(prefixFile(a[0]), &why))
            err(QStringLiteral("no prefix table (%1): no contact is Spanish").arg(why));
        const auto r = zvk::scoring::rescore(
            grid, table, log.config.contestState(),
            [&](const QString &call) { return prefixes.damedatosindi(call).dxcc; }, zvk::scoring::OnFailure::SkipRow);
        if (r.label)
            label = *r.label;
    } else {
        err(QStringLiteral("%1 is not a contest log").arg(a[0]));
    }
    for (int r = 0; r < 3; ++r) {
        QStringList cells;
        for (int c = 0; c < table.colCount(); ++c)
            cells << table.cell(c, r);
        out(cells.join(u'\t'));
    }
    out(QStringLiteral("total=") + label);
    return 0;
}

} // namespace

ZVK_TOOL_COMMAND("rescore", "LOG.zde", rescoreLog);
