// Printing 10,000 contacts: the log printout (A4 pages) and the QSL labels of sheet
// model 0 (417 pages of 24), each laid out and written as PDF; time and peak memory, each
// in a process of its own so the peak is that job's.
#include "bench_logs.h"
#include "bench_util.h"
#include "printing/label_layout.h"
#include "printing/label_queue.h"
#include "printing/log_printout.h"
#include "support/source_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace zvk;

namespace {

constexpr int kContacts = 10'000;

// Lays out and writes the log printout once. It returns 0 only if at least one page came out, and
// the parent reads that as the child's exit code.
int logPrintout(const QString &out)
{
    StringGrid log;
    zvkbench::fillLog(log, kContacts);
    int pages = 0;
    const double ms = zvkbench::bestMs(1, [&] {
        const auto lines = printing::logPrintoutLines(log, QStringLiteral("EA4ABC"), QStringLiteral("GRANDE"),
                                                      printing::exportedStamp(QDateTime::currentDateTime()));
        std::shared_ptr<QTextDocument> doc = printing::printoutDocument(lines);
        const printing::PageDocument pd = printing::layoutPrintout(doc);
        pages = pd.pageCount();
        pd.writePdf(out, QStringLiteral("Libro"));
    });
    zvkbench::report("log_printout_10k_ms", ms, "ms");
    // Peak memory is read after the job. It is this job's alone because main runs each job in a
    // fresh copy of this executable.
    zvkbench::report("log_printout_10k_peak_rss_mb", zvkbench::peakRssMb(), "MB");
    std::fprintf(stderr, "log printout: %d pages\n", pages);
    return pages > 0 ? 0 : 1;
}

int labelsPrintout(const QString &out, const QString &programFolder)
{
    StringGrid queue;
    labels::initQueue(queue);
    // The loop fills rows 0 to 9,999. The one extra row is left as the grid gives it.
    queue.setRowCount(kContacts + 1);
    // Each row gets ten cells, and the calls differ by row. For example, r = 13 gives "EA3CALL13",
    // because 13 % 10 = 3.
    for (int r = 0; r < kContacts; ++r)
        queue.setRowCells(r, {QStringLiteral("SI"), QStringLiteral("EA%1CALL%2").arg(r % 10).arg(r), QString(),
                              QStringLiteral("2026/03/05"), QStringLiteral("14:07"), QStringLiteral("20M"),
                              QStringLiteral("SSB"), QStringLiteral("59"), QStringLiteral("PSE"), QString()});
    int pages = 0, count = 0;
    QStringList problems;
    const double ms = zvkbench::bestMs(1, [&] {
        labels::LabelJob job;
        job.model = 0;
        job.miIndi = QStringLiteral("EA4ABC");
        job.programFolder = programFolder;
        const labels::LabelDocument doc =
            labels::layoutLabels(job, labels::groupQueue(queue, labels::sheetModel(0).qsos), queue);
        pages = doc.pages.pageCount();
        count = doc.labels;
        problems = doc.problems;
        doc.pages.writePdf(out, QStringLiteral("Etiquetas"));
    });
    zvkbench::report("labels_10k_model0_ms", ms, "ms");
    zvkbench::report("labels_10k_model0_peak_rss_mb", zvkbench::peakRssMb(), "MB");
    std::fprintf(stderr, "labels: %d labels on %d pages%s%s\n", count, pages, problems.isEmpty() ? "" : "; ",
                 qPrintable(problems.join(QStringLiteral("; "))));
    // The job passes only if the label count equals the 10,000 queued contacts and layout reported
    // no problem.
    return count == kContacts && problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is set only when the caller chose none, and it must be set before
    // QGuiApplication is built, since the platform is picked when the application starts.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Two child modes: "--log <pdf>" and "--labels <pdf> <program folder>". Any other argument
    // list runs the parent, which starts both jobs.
    if (args.size() == 3 && args[1] == QLatin1String("--log"))
        return logPrintout(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("--labels"))
        return labelsPrintout(args[2], args[3]);

    // A program folder holding the shipped label templates.
    QTemporaryDir dir;
    // The shipped label files are copied into the temporary folder. Each file keeps its path
    // relative to the source folder, so the labels child can be given dir.path() as its program
    // folder.
    const QString from = zvktest::sourceData("/etiquetas");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString to = dir.filePath(QStringLiteral("etiquetas/") + QDir(from).relativeFilePath(f));
        // QFile::copy does not create missing folders, so each file's folder is made first.
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::copy(f, to);
    }
    int rc = 0;
    for (const QStringList &job : {QStringList{QStringLiteral("--log"), dir.filePath(QStringLiteral("lista.pdf"))},
                                   QStringList{QStringLiteral("--labels"), dir.filePath(QStringLiteral("etiquetas.pdf")),
                                               dir.path()}}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Each child reruns this executable with the job's arguments, and its output is forwarded
        // to ours. waitForFinished(-1) has no timeout, so the jobs run one after the other and
        // their peaks never overlap.
        child.start(QCoreApplication::applicationFilePath(), job);
        child.waitForFinished(-1);
        // The first nonzero exit code is kept. If the log job returns 1 and the labels job returns
        // 0, rc stays 1.
        rc = rc ? rc : child.exitCode();
    }
    return rc;
}
