// Damaged inputs through the program's windows (offscreen, every question answered yes):
// an ADIF file of 10 million empty records imported from the menu (50 MB), and a log book
// whose grid file is 20 MB of blank cells (2 columns, 10 million rows) opened from the
// browser; and the readers alone, with and without their bounds. Each runs in a process of
// its own, so each peak is its own.
#include "app/startup_sequence.h"
#include "bench_util.h"
#include "core/grid_file.h"
#include "core/logbook.h"
#include "core/logbook_config.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/main_window.h"
#include "exchange/adif_import.h"
#include "exchange/windows/import_windows.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "support/source_paths.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

using namespace zvk;

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is unaffected by changes to the wall clock, and the double keeps fractions of a
// millisecond.
double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Polls the event loop, at most 20 ms a turn, for up to 600,000 ms. done is asked again after the
// loop, so a condition met on the last turn still counts.
bool waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(600'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The readers alone, as they read without the bounds (every refusal kept, any grid built)
// and with them: what the bounds save.
int runCore(const QString &what)
{
    QByteArray bytes;
    // Names starting with adif get the ADIF bytes and all others the grid bytes. The input is
    // built before the baseline peak is read, so the added peak counts only the reader.
    if (what.startsWith(QLatin1String("adif"))) {
        // 5 bytes per <eor> times 10,000,000 gives 50,000,000 bytes after the header.
        bytes = "<EOH>\n" + QByteArray("<eor>").repeated(10'000'000);
    } else {
        // 20,000,000 newlines after the header lines, the same bytes run writes to BLANCO.zvd.
        bytes = "2\r\n10000000\r\n1\r\n64\r\n64\r\n" + QByteArray(20'000'000, '\n');
    }
    const double before = zvkbench::peakRssMb();
    const auto t0 = Clock::now();
    QString name;
    if (what == QLatin1String("adif-all")) {
        // adif-all passes -1 where adif-kept takes read's default. The messages are built so their
        // strings fall inside the measured peak.
        const auto r = adifimport::read(bytes, -1);
        QStringList messages; // as the window held them
        for (const auto &x : r.rejected)
            messages << x.message();
        name = QStringLiteral("core_damaged_adif_10M_every_refusal_kept");
    } else if (what == QLatin1String("adif-kept")) {
        const auto r = adifimport::read(bytes);
        name = QStringLiteral("core_damaged_adif_10M_first_refusals_kept");
    } else if (what == QLatin1String("grid-any")) {
        GridData g;
        gridfile::parse(bytes, g, gridfile::Shape::AnyGrid);
        name = QStringLiteral("core_damaged_grid_10M_blank_rows_as_any_grid");
    } else {
        GridData g;
        // Any other name, grid-log included, takes the Log shape.
        gridfile::parse(bytes, g, gridfile::Shape::Log);
        name = QStringLiteral("core_damaged_grid_10M_blank_rows_as_log");
    }
    const double ms = msSince(t0);
    zvkbench::report(qPrintable(name), ms, "ms");
    zvkbench::report(qPrintable(name + QStringLiteral("_peak_added")), zvkbench::peakRssMb() - before, "MB");
    return 0;
}

int run(const QString &what)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    folder.prepare(QString());
    const QString logs = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    ScriptedPrompter prompter;
    LogBook book;
    AppContext ctx;
    ctx.folder = &folder;
    ctx.prompter = &prompter;
    ctx.book = &book;
    // The context points at these locals, so it is cleared again at the end of run.
    setApp(&ctx);

    // A plain log book to import into, and the damaged one.
    ExpeditionSettings plain;
    plain.nombre = QStringLiteral("DIA");
    plain.concurso = QStringLiteral("No");
    plain.indicativo = QStringLiteral("EA4ABC");
    LogBookConfig cfg;
    cfg.create(plain, defaultBands(), defaultModes(), 0);
    cfg.setPath(logs + QStringLiteral("/DIA.zde"));
    cfg.save();
    // BLANCO.zde copies DIA's settings, so the two books differ only in their grid files.
    QFile::copy(cfg.path(), logs + QStringLiteral("/BLANCO.zde"));
    {
        // Each file is written in its own scope, so the QFile is closed before the program reads
        // it.
        QFile zvd(logs + QStringLiteral("/DIA.zvd"));
        zvd.open(QIODevice::WriteOnly);
        zvd.write("30\r\n2\r\n29\r\n");
        for (int i = 0; i < 30 + 60; ++i)
            zvd.write("\r\n");
    }
    {
        QFile zvd(logs + QStringLiteral("/BLANCO.zvd"));
        zvd.open(QIODevice::WriteOnly);
        zvd.write("2\r\n10000000\r\n1\r\n64\r\n64\r\n");
        const QByteArray block(1'000'000, '\n');
        for (int i = 0; i < 20; ++i)
            zvd.write(block);
    }
    const QString adif = dir.filePath(QStringLiteral("danado.adi"));
    {
        QFile f(adif);
        f.open(QIODevice::WriteOnly);
        f.write("<EOH>\n");
        const QByteArray block = QByteArray("<eor>").repeated(1'000'000);
        for (int i = 0; i < 10; ++i)
            f.write(block);
    }

    StartupOptions o;
    // Startup's waits become no-ops and its modal dialogs are not shown, so the offscreen start
    // does not block.
    o.sleep = [](int) {};
    o.showModal = [](QDialog *) {};
    TForm1 *w = runStartup(o);
    if (!w)
        return 1;
    // Works like window_util's openThroughBrowser, but returns false instead of exiting when the
    // entry is not listed exactly once.
    auto openEntry = [&](const QString &entry) {
        TForm19 *b = app().forms.Form19;
        b->show();
        b->FormShow();
        const auto items = b->ListBox1->findItems(entry, Qt::MatchExactly);
        if (items.size() != 1)
            return false;
        b->ListBox1->setCurrentItem(items.first());
        QTest::mouseClick(b->SpeedButton1, Qt::LeftButton);
        return true;
    };

    // Read after startup, so startup's own memory is reported apart as _peak_before. Both peaks
    // are absolute values.
    const double before = zvkbench::peakRssMb();
    if (what == QLatin1String("adif")) {
        // DIA opens before t0, so this time covers only the import. The grid case starts its clock
        // before opening BLANCO.
        openEntry(QStringLiteral("DIA.zde"));
        const auto t0 = Clock::now();
        // The import's file question is answered from this queue, so the path is queued before the
        // action fires.
        prompter.files.push_back(adif);
        w->ImportarADIF2->trigger();
        // Read, every box answered, the preview shown.
        if (!waitUntil([&] { return app().forms.Form6->isVisible(); }))
            return 1;
        const double ms = msSince(t0);
        zvkbench::report("window_damaged_adif_10M_records", ms, "ms");
        // These are case-sensitive substring matches, so a message containing both texts counts
        // twice.
        const auto told = prompter.messages.filter(QStringLiteral("Hay un error")).size()
            + prompter.messages.filter(QStringLiteral("Otros")).size();
        zvkbench::report("window_damaged_adif_10M_records_boxes", double(told), "boxes");
        zvkbench::report("window_damaged_adif_10M_records_peak", zvkbench::peakRssMb(), "MB");
        zvkbench::report("window_damaged_adif_10M_records_peak_before", before, "MB");
    } else {
        const auto t0 = Clock::now();
        openEntry(QStringLiteral("BLANCO.zde"));
        // Refused: its message told.
        if (!waitUntil([&] { return !prompter.messages.filter(QStringLiteral("BLANCO")).isEmpty(); }))
            return 1;
        const double ms = msSince(t0);
        zvkbench::report("window_damaged_grid_10M_blank_rows", ms, "ms");
        zvkbench::report("window_damaged_grid_10M_blank_rows_peak", zvkbench::peakRssMb(), "MB");
        zvkbench::report("window_damaged_grid_10M_blank_rows_peak_before", before, "MB");
    }
    w->close();
    delete w;
    setApp(nullptr);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("ZVK_DATA_DIR"))
        qputenv("ZVK_DATA_DIR", zvktest::sourceData().toLocal8Bit());
    // An argument with a '-' (adif-all, adif-kept, grid-any, grid-log) runs a reader alone under a
    // QCoreApplication, without windows.
    if (argc > 1 && QByteArray(argv[1]).contains('-')) {
        QCoreApplication app(argc, argv);
        return runCore(QString::fromLatin1(argv[1]));
    }
    // Any other argument drives the windows: adif imports, and grid, like any name other than
    // adif, opens BLANCO.
    if (argc > 1) {
        QApplication qapp(argc, argv);
        return run(QString::fromLatin1(argv[1]));
    }
    // Each input in a process of its own; their lines are this program's.
    QCoreApplication app(argc, argv);
    int rc = 0;
    // Without an argument, this program runs itself once per name, in order, waiting for each with
    // no time limit.
    for (const char *what : {"adif", "grid", "adif-all", "adif-kept", "grid-any", "grid-log"}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QString::fromLocal8Bit(argv[0]), {QString::fromLatin1(what)});
        p.waitForFinished(-1);
        // Exit codes are ORed, so one child returning 1 makes the result 1.
        rc |= p.exitCode();
    }
    return rc;
}
