// Label and log printing commands: label pages and the log printout written as PDF.
#include "core/logbook_config.h"
#include "core/logbook_files.h"
#include "platform/numbers.h"
#include "platform/text_file.h"
#include "printing/label_layout.h"
#include "printing/label_queue.h"
#include "printing/log_printout.h"
#include "printing/rich_text.h"
#include "tool_command.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

using namespace zvktool;

namespace {

// The program's folder of a log: the folder above logs/ when it holds the label
// templates, else the shipped defaults.
QString programFolderOf(const QString &zdePath)
{
    const QString above = QFileInfo(zdePath).absoluteDir().absoluteFilePath(QStringLiteral(".."));
    if (QFileInfo(QDir(above).filePath(QStringLiteral("etiquetas"))).isDir())
        return QDir::cleanPath(above);
    return dataDir();
}

// Reads a log book: its configuration into `out`, its contacts into `grid`.
bool openLog(const QString &path, zvk::logbook::LoadedLogBook &out, zvk::StringGrid &grid)
{
    auto loaded = zvk::logbook::load(path);
    if (!loaded.log) {
        err(QStringLiteral("cannot open %1: %2").arg(path, loaded.error));
        return false;
    }
    out = std::move(*loaded.log);
    grid.replaceAll(std::move(out.grid));
    out.grid = {};
    return true;
}

int labels(const QStringList &a)
{
    if (a.size() < 4) {
        err(QStringLiteral("usage: zvk-tool labels LOG.zde MODEL FIRST_POSITION OUT.pdf [CONTACT_NUMBERS...]"));
        return 2;
    }
    const auto model = zvk::toInt32(a[1]);
    const auto start = zvk::toInt32(a[2]);
    if (!model || *model < 0 || *model >= int(zvk::labels::sheetModels().size())) {
        err(QStringLiteral("MODEL must be 0 to 14"));
        return 2;
    }
    const zvk::labels::SheetModel &m = zvk::labels::sheetModel(*model);
    if (!start || *start < 1 || *start > m.startMax) {
        err(QStringLiteral("FIRST_POSITION must be 1 to %1 for model %2").arg(m.startMax).arg(*model));
        return 2;
    }
    zvk::logbook::LoadedLogBook log;
    zvk::StringGrid grid(30, 2);
    if (!openLog(a[0], log, grid))
        return 1;

    QList<int> rows;
    if (a.size() == 4) {
        rows = zvk::labels::contactRows(grid);
    } else {
        for (int i = 4; i < a.size(); ++i) {
            const auto wanted = zvk::toWholeNumber(a[i]);
            int found = -1;
            for (int r = 1; r <= grid.rowCount() - 2 && found < 0; ++r) {
                const QString &num = grid.cell(0, r);
                const auto n = zvk::toWholeNumber(num);
                if ((wanted && n && *wanted == *n) || num == a[i])
                    found = r;
            }
            if (found < 0) {
                err(QStringLiteral("no contact number %1 in %2").arg(a[i], a[0]));
                return 1;
            }
            rows << found;
        }
    }
    zvk::StringGrid queue;
    zvk::labels::initQueue(queue);
    zvk::labels::fillFromLog(queue, grid, rows, zvk::labels::StationColumn::Always);
    const auto groups = zvk::labels::groupQueue(queue, m.qsos);

    zvk::labels::LabelJob job;
    job.model = *model;
    job.start = *start;
    job.miIndi = log.config.line(zvk::zde::Indicativo);
    job.programFolder = programFolderOf(a[0]);
    const zvk::labels::LabelDocument doc = zvk::labels::layoutLabels(job, groups, queue);
    for (const QString &p : doc.problems)
        err(p);
    QString e;
    if (!doc.pages.writePdf(a[3], QStringLiteral("Etiquetas ") + job.miIndi, &e)) {
        err(QStringLiteral("cannot write %1: %2").arg(a[3], e));
        return 1;
    }
    out(QStringLiteral("pages=%1 labels=%2").arg(doc.pages.pageCount()).arg(doc.labels));
    return 0;
}

int printLog(const QStringList &a)
{
    if (a.size() != 2) {
        err(QStringLiteral("usage: zvk-tool print-log LOG.zde OUT.pdf"));
        return 2;
    }
    zvk::logbook::LoadedLogBook log;
    zvk::StringGrid grid(30, 2);
    if (!openLog(a[0], log, grid))
        return 1;
    const auto lines = zvk::printing::logPrintoutLines(grid, log.config.line(zvk::zde::Indicativo),
                                                       log.config.line(zvk::zde::Nombre),
                                                       zvk::printing::exportedStamp(QDateTime::currentDateTime()));
    std::shared_ptr<QTextDocument> doc = zvk::printing::printoutDocument(lines);
    const QString rtfPath = QFileInfo(a[1]).absoluteDir().filePath(QString::fromLatin1(zvk::printing::kListFile));
    QString e;
    if (!zvk::textfile::writeAtomic(rtfPath, zvk::printing::writeRtf(*doc), &e)) {
        err(QStringLiteral("cannot write %1: %2").arg(rtfPath, e));
        return 1;
    }
    const zvk::printing::PageDocument pages = zvk::printing::layoutPrintout(doc);
    if (!pages.writePdf(a[1], QStringLiteral("Logbook"), &e)) {
        err(QStringLiteral("cannot write %1: %2").arg(a[1], e));
        return 1;
    }
    out(QStringLiteral("pages=%1").arg(pages.pageCount()));
    return 0;
}

} // namespace

ZVK_TOOL_DRAWING_COMMAND("labels", "LOG.zde MODEL FIRST_POSITION OUT.pdf [CONTACT_NUMBERS...]", labels);
ZVK_TOOL_DRAWING_COMMAND("print-log", "LOG.zde OUT.pdf", printLog);
