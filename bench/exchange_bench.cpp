// Log exchange with 100,000 contacts: parsing an ADIF file, importing it into a log that
// already holds 100,000 contacts, exporting ADIF, and the import's peak memory.
#include "bench_util.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/reference_tables.h"
#include "exchange/adif_import.h"
#include "exchange/import_merge.h"
#include "exchange/log_export.h"
#include "support/source_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <limits>

using namespace zvk;

namespace {

// importOnly's exit code is 0 only when the merge imports exactly this many records.
constexpr int kContacts = 100'000;

// Processor time of the whole process (every thread) in ms: beside the wall-clock figures
// it shows the work done whatever else the machine is running.
double cpuMs()
{
    // CLOCK_PROCESS_CPUTIME_ID sums the time of every thread, so with work spread over threads
    // this figure can exceed the wall-clock one.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Works like bestMs but with process CPU time: it returns the least CPU spent by fn over runs
// calls.
template <class Fn>
double bestCpuMs(int runs, Fn &&fn)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double t0 = cpuMs();
        fn();
        best = std::min(best, cpuMs() - t0);
    }
    return best;
}

// About 250 bytes per record: tags in mixed case, UTF-8 names with byte lengths.
QByteArray makeAdif(int n, int seed)
{
    static const char *bands[] = {"160m", "80m", "40m", "20m", "15m", "10m", "6m", "2m"};
    static const char *freqs[] = {"1.840", "3.573", "7.074", "14.074", "21.074", "28.074", "50.313", "144.174"};
    static const char *modes[] = {"SSB", "CW", "FT8", "RTTY"};
    static const char *prefixes[] = {"EA", "DL", "K", "JA", "VK", "F", "G", "I", "PY", "ZL"};
    static const char *names[] = {"José", "Müller", "Begoña", "François", "Jan", "Søren"};
    // Header text comes before the first tag, then two header fields closed by <EOH>; records
    // follow, each closed by <EOR> and a newline.
    QByteArray out = "Generated for a benchmark\n<ADIF_VER:5>3.1.4 <PROGRAMID:5>bench <EOH>\n";
    out.reserve(qsizetype(n) * 260);
    // Writes <tag:length>value with the length in bytes, so each accented letter in the UTF-8
    // names counts twice: "Müller 3" is written as <NAME:9>Müller 3.
    auto field = [&out](const char *tag, const QByteArray &v) {
        out += '<';
        out += tag;
        out += ':';
        out += QByteArray::number(v.size());
        out += '>';
        out += v;
        out += ' ';
    };
    for (int i = 0; i < n; ++i) {
        // seed shifts k, so seed 0 gives record 0 the call "EA0X0", date "20250101" and time
        // "000000", while seed 500000 gives record 0 the call "EA0X1350".
        const int k = i + seed;
        // Even records use the tag "CALL" and odd ones "call", so the parser sees both cases.
        field(i % 2 ? "call" : "CALL", QByteArray(prefixes[k % 10]) + QByteArray::number(k % 10) + "X" +
                                           QByteArray::number(k % 9973));
        field("QSO_DATE", "2025" + QByteArray::number(1 + k % 12).rightJustified(2, '0') +
                              QByteArray::number(1 + k % 28).rightJustified(2, '0'));
        field("Time_On", QByteArray::number(k % 24).rightJustified(2, '0') + QByteArray::number(k % 60).rightJustified(2, '0') + "00");
        field("band", bands[k % 8]);
        field("FREQ", freqs[k % 8]);
        field("mode", modes[k % 4]);
        field("RST_SENT", "59");
        field("rst_rcvd", "57");
        field("NAME", QByteArray(names[k % 6]) + " " + QByteArray::number(k));
        field("QTH", "Somewhere far away");
        field("GRIDSQUARE", "IN80DK");
        field("QSL_SENT", "N");
        field("QSL_RCVD", k % 3 ? "N" : "Y");
        field("COMMENT", "Contact number " + QByteArray::number(k) + " in a generated log");
        out += "<EOR>\n";
    }
    return out;
}

// Reads the ADIF into a preview grid and merges it into a log holding only the title row and one
// more row. merge's fourth argument is false here and true in the timed imports.
void fillLog(StringGrid &g, const ReferenceTables &tables, const QByteArray &adif)
{
    StringGrid preview;
    preview.replaceAll(adifimport::read(adif).preview);
    g.setColCount(logcol::kCount);
    g.setRowCount(2);
    for (int c = 0; c < logcol::kCount; ++c)
        g.setCell(c, 0, logcol::titles()[c]);
    importmerge::merge(g, preview, importmerge::adifLayout(), false, tables);
}

// Runs in the child process that main starts. It opens the saved log, reads and merges the ADIF
// file, saves, and reports peak memory, so the figure belongs to a process that did only this
// import.
int importOnly(const QString &logPath, const QString &adifPath, const QString &prefixes)
{
    ReferenceTables tables;
    tables.loadPrefixes(prefixes);
    StringGrid log;
    gridfile::load(log, logPath);
    // Taken after the log is loaded, so the second figure reported is the growth the import adds
    // on top of the open log.
    const double before = zvkbench::peakRssMb();
    QFile f(adifPath);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    StringGrid preview;
    preview.replaceAll(adifimport::read(bytes).preview);
    const auto r = importmerge::merge(log, preview, importmerge::adifLayout(), true, tables);
    gridfile::save(log, logPath);
    zvkbench::report("exchange_import_peak_rss_mb", zvkbench::peakRssMb(), "MB");
    zvkbench::report("exchange_import_peak_rss_over_open_log_mb", zvkbench::peakRssMb() - before, "MB");
    return r.imported == kContacts ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly "--import" followed by three paths selects the child's mode; any other arguments run
    // the full benchmark.
    if (args.size() == 5 && args[1] == QLatin1String("--import"))
        return importOnly(args[2], args[3], args[4]);

    const QString prefixes = QDir(zvktest::sourceData()).filePath(QStringLiteral("dxfile.dat"));
    ReferenceTables tables;
    tables.loadPrefixes(prefixes);
    QTemporaryDir dir;

    const QByteArray fresh = makeAdif(kContacts, 0);
    zvkbench::report("exchange_adif_file_mb", double(fresh.size()) / 1e6, "MB");
    // Parsing gives the preview's rows; freeing them again is no part of it.
    int accepted = 0;
    double parse = 1e300;
    for (int run = 0; run < 5; ++run) {
        adifimport::ReadResult kept;
        // A fresh kept on each run keeps the previous result's destruction out of the lambda. The
        // accepted count from the last run is checked in the exit code.
        parse = std::min(parse, zvkbench::bestMs(1, [&] { kept = adifimport::read(fresh); }));
        accepted = kept.accepted();
    }
    zvkbench::report("exchange_adif_parse_100k_ms", parse, "ms");
    {
        adifimport::ReadResult kept;
        zvkbench::report("exchange_adif_parse_100k_cpu_ms", bestCpuMs(3, [&] { kept = adifimport::read(fresh); }), "ms");
    }

    // A log of 100,000 contacts on disk, and another file of 100,000 new contacts.
    const QString logPath = dir.filePath(QStringLiteral("bench.zvd"));
    {
        StringGrid log;
        // The log on disk comes from seed 500000 and the imported file from seed 0, so record i
        // differs between the two.
        fillLog(log, tables, makeAdif(kContacts, 500'000));
        gridfile::save(log, logPath);

        const QByteArray file = makeAdif(kContacts, 0);
        double best = 1e300;
        for (int run = 0; run < 3; ++run) {
            // Each run merges into a fresh copy of the 100,000-contact log, so no run imports into
            // a log that the previous run already grew.
            StringGrid copy;
            copy.replaceAll(log.snapshot());
            StringGrid preview;
            const double ms = zvkbench::bestMs(1, [&] {
                preview.replaceAll(adifimport::read(file).preview);
                importmerge::merge(copy, preview, importmerge::adifLayout(), true, tables);
                // The timing covers the whole import as one: parsing, merging and saving the
                // merged log.
                gridfile::save(copy, dir.filePath(QStringLiteral("out.zvd")));
            });
            best = std::min(best, ms);
        }
        zvkbench::report("exchange_adif_full_import_100k_into_100k_ms", best, "ms");
        double cpu = 1e300;
        for (int run = 0; run < 3; ++run) {
            StringGrid copy;
            copy.replaceAll(log.snapshot());
            StringGrid preview;
            cpu = std::min(cpu, bestCpuMs(1, [&] {
                preview.replaceAll(adifimport::read(file).preview);
                importmerge::merge(copy, preview, importmerge::adifLayout(), true, tables);
                gridfile::save(copy, dir.filePath(QStringLiteral("out.zvd")));
            }));
        }
        zvkbench::report("exchange_adif_full_import_100k_into_100k_cpu_ms", cpu, "ms");

        // The merge alone (preview rows into the log), best of 3.
        double merge = std::numeric_limits<double>::infinity();
        for (int i = 0; i < 3; ++i) {
            StringGrid copy;
            copy.replaceAll(log.snapshot());
            StringGrid preview;
            preview.replaceAll(adifimport::read(file).preview);
            const auto t0 = std::chrono::steady_clock::now();
            importmerge::merge(copy, preview, importmerge::adifLayout(), true, tables);
            const auto t1 = std::chrono::steady_clock::now();
            merge = std::min(merge, std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        zvkbench::report("exchange_merge_only_ms", merge, "ms");

        QString range;
        // An empty range text goes to parseRange, and its result serves every export below.
        const auto whole = logexport::parseRange(range, log);
        // The export as zvk-tool runs it: records made, encoded and written to disk.
        const double exp = zvkbench::bestMs(5, [&] {
            logexport::writeAdif(dir.filePath(QStringLiteral("out.adi")), log, whole,
                                 {" 0.1.0.0", "EA1LOG", "EA1LOG", QDateTime::currentDateTime()});
        });
        zvkbench::report("exchange_adif_export_100k_ms", exp, "ms");
        // Builds the ADIF text and discards it, so the gap to the figure above is the cost of
        // writing to disk.
        const double text = zvkbench::bestMs(5, [&] {
            (void)logexport::adifText(log, whole, {" 0.1.0.0", "EA1LOG", "EA1LOG", QDateTime::currentDateTime()});
        });
        zvkbench::report("exchange_adif_export_text_only_100k_ms", text, "ms");
        zvkbench::report("exchange_adif_export_100k_cpu_ms", bestCpuMs(3, [&] {
            logexport::writeAdif(dir.filePath(QStringLiteral("out.adi")), log, whole,
                                 {" 0.1.0.0", "EA1LOG", "EA1LOG", QDateTime::currentDateTime()});
        }), "ms");
    }
    // The parse input is saved to disk for the child to read.
    const QString adifPath = dir.filePath(QStringLiteral("in.adi"));
    {
        QFile f(adifPath);
        f.open(QIODevice::WriteOnly);
        f.write(fresh);
    }
    // The import's memory is measured in a child run of this same program, so memory this process
    // already holds does not count. ForwardedChannels passes the child's report lines through to
    // this output.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import"), logPath, adifPath, prefixes});
    // waitForFinished(-1) waits with no timeout.
    child.waitForFinished(-1);
    // Success needs every generated record accepted by the parse and the child's import to have
    // imported all of them.
    return accepted == kContacts && child.exitCode() == 0 ? 0 : 1;
}
