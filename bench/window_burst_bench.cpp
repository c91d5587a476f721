// Received bursts into a large log, through the whole program offscreen: a 100,000-contact
// log opened through the log-book browser (beside the core's load and save of the same
// file), then 20,000 contacts from a station of the link in one stream, then 20,000 from
// another program over the interface's TCP port. For each burst: how many contacts a
// second go in, the longest the window does not answer, the longest the log file waits
// for a save while contacts are in that are not in it, and how many contacts are in the
// file 15 s after the last record was sent.
#include "app/startup_sequence.h"
#include "bench_logs.h"
#include "bench_util.h"
#include "window_util.h"
#include "core/grid_file.h"
#include "core/grid_save_hold.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "platform/ini_file.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTcpSocket>
#include <functional>
#include <optional>

using namespace zvk;
using zvkbench::Clock;
using zvkbench::msSince;

namespace {

QByteArray field(const char *name, const QByteArray &v)
{
    return "<" + QByteArray(name) + ":" + QByteArray::number(v.size()) + ">" + v + " ";
}

QByteArray linkRecord(int i)
{
    const QByteArray call = "EA" + QByteArray::number(i % 10) + "LNK" + QByteArray::number(i);
    const QByteArray inner = field("BAND", "40M") + field("CALL", call) + field("FREQ", "7074") + field("MODE", "FT8")
                             + field("QSO_DATE", "2025/08/19") + field("TIME_ON", "10:05") + field("RST_SENT", "59")
                             + field("RST_RCVD", "57") + field("OPERATOR", "") + "<EOR>";
    return "<COMMAND:3>Log " + field("parameters", inner);
}

QByteArray apiRecord(int i)
{
    const QByteArray call = "EA" + QByteArray::number(i % 10) + "API" + QByteArray::number(i);
    return field("call", call) + field("band", "20m") + field("mode", "FT8") + field("qso_date", "20250819")
           + field("time_on", "101500") + field("rst_sent", "-05") + field("rst_rcvd", "-09") + "<eor>";
}

struct BurstFigures
{
    double addRate = 0;       // contacts a second, from the first byte sent to the last contact in
    double longestFreeze = 0; // ms
    double longestUnsaved = 0; // ms: the longest the file went without a save while contacts waited for one
    int onDiskAfter15s = 0;
    int added = 0;
};

// Sends `stream` to the port in one write and runs the program until `count` contacts are
// in and saved.
BurstFigures burst(LogBook &book, quint16 port, const QByteArray &stream, int count, const QString &scratch)
{
    BurstFigures f;
    const int rowsBefore = book.grid().rowCount();
    const int savesBefore = gridSavesRun();
    QTcpSocket sender;
    sender.connectToHost(QHostAddress::LocalHost, port);
    if (!sender.waitForConnected(10000)) {
        std::fprintf(stderr, "window_burst_bench: nothing listens on %d\n", port);
        return f;
    }
    // The file's lag: since the first contact in after the last save.
    int savesSeen = savesBefore;
    int rowsAtSave = rowsBefore;
    std::optional<Clock::time_point> unsavedSince;
    auto lookAtSaves = [&] {
        const int rows = book.grid().rowCount();
        if (gridSavesRun() != savesSeen) {
            savesSeen = gridSavesRun();
            if (unsavedSince)
                f.longestUnsaved = std::max(f.longestUnsaved, msSince(*unsavedSince));
            unsavedSince.reset();
            rowsAtSave = rows;
        }
        if (rows != rowsAtSave && !unsavedSince)
            unsavedSince = Clock::now();
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, lookAtSaves);
    watch.start(5);

    zvkbench::FreezeWatch freeze;
    const auto t0 = Clock::now();
    sender.write(stream);
    bool copied = false;
    std::optional<Clock::time_point> sent;
    while ((book.grid().rowCount() < rowsBefore + count || gridSavesRun() == savesBefore || !copied)
           && msSince(t0) < 600'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!sent && sender.bytesToWrite() == 0)
            sent = Clock::now();
        if (sender.bytesToWrite() > 0)
            sender.waitForBytesWritten(0);
        if (sent && !copied && msSince(*sent) >= 15'000) {
            QFile::remove(scratch);
            QFile::copy(book.rutazvd, scratch);
            copied = true;
        }
        if (book.grid().rowCount() >= rowsBefore + count && f.addRate == 0)
            f.addRate = count / (msSince(t0) / 1000.0);
    }
    lookAtSaves();
    if (unsavedSince)
        f.longestUnsaved = std::max(f.longestUnsaved, msSince(*unsavedSince));
    f.longestFreeze = freeze.longestMs();
    f.added = book.grid().rowCount() - rowsBefore;
    StringGrid onDisk;
    if (gridfile::load(onDisk, scratch).ok())
        f.onDiskAfter15s = onDisk.rowCount() - rowsBefore;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    zvkbench::offscreenWithSourceData();
    QApplication qapp(argc, argv);
    constexpr int kContacts = 100'000;
    constexpr int kBurst = 20'000;

    zvkbench::BenchProgram program;
    LogBook &book = program.book;
    QString zvd;
    {
        StringGrid big;
        zvkbench::fillLog(big, kContacts);
        ExpeditionSettings plain;
        plain.nombre = QStringLiteral("GRANDE");
        plain.concurso = QStringLiteral("No");
        plain.indicativo = QStringLiteral("EA4ABC");
        zvd = zvkbench::writeLogBook(program.logs, plain.nombre, plain, big);
        ExpeditionSettings other = plain;
        other.nombre = QStringLiteral("OTRO");
        StringGrid small;
        zvkbench::fillLog(small, 10);
        zvkbench::writeLogBook(program.logs, other.nombre, other, small);
    }
    const QString scratch = program.dir.filePath(QStringLiteral("copia.zvd"));
    StringGrid core;
    const auto loadSave = [&] {
        gridfile::load(core, zvd);
        gridfile::save(core, scratch);
    };
    zvkbench::bestMs(1, loadSave); // fresh memory met once, as the window's first open does
    const double coreLoadSave = zvkbench::bestMs(3, loadSave);

    constexpr quint16 kLinkPort = 52408, kApiPort = 52401;
    {
        IniFile ini(program.folder.file(QStringLiteral("config.ini")), false);
        const auto set = [&](const char *k, const QString &v) { ini.write(QStringLiteral("section 1"), QString::fromLatin1(k), v); };
        set("EnlaceSoloLocal", QStringLiteral("TRUE"));
        set("EnlacePuerto", QString::number(kLinkPort));
        set("EnlaceFTPSoloLocal", QStringLiteral("TRUE"));
        set("EnlaceFTPPuerto", QStringLiteral("52411"));
        set("EnlaceFTPPuertoDatos", QStringLiteral("52412"));
        set("APISoloLocal", QStringLiteral("TRUE"));
        set("APIPuertoTCP", QString::number(kApiPort));
        set("APIPuertoUDP", QString::number(kApiPort));
    }
    TForm1 *w = zvkbench::startProgram();
    if (!w)
        return 1;

    // The large log opened from another one, three times; the best is the figure, as the
    // core's is.
    double open = 1e300;
    for (int round = 0; round < 3; ++round) {
        zvkbench::openThroughBrowser(QStringLiteral("OTRO.zde"));
        zvkbench::untilIdle();
        const auto t0 = Clock::now();
        zvkbench::openThroughBrowser(QStringLiteral("GRANDE.zde"));
        zvkbench::untilIdle();
        open = std::min(open, msSince(t0));
    }
    const bool opened = book.grid().rowCount() == kContacts + 2;

    // The station link: this program is master, a station sends its burst.
    w->Master1->setEnabled(true);
    w->Master1->trigger();
    zvkbench::untilIdle();
    QByteArray linkStream;
    for (int i = 0; i < kBurst; ++i)
        linkStream += linkRecord(i);
    const BurstFigures link = burst(book, kLinkPort, linkStream, kBurst, scratch);
    w->Desactivado1->trigger();
    zvkbench::untilIdle();

    // The external-program interface, from its menu entry.
    w->PermitirQSOExterno1->trigger();
    zvkbench::untilIdle();
    QByteArray apiStream;
    for (int i = 0; i < kBurst; ++i)
        apiStream += apiRecord(i);
    const BurstFigures api = burst(book, kApiPort, apiStream, kBurst, scratch);

    zvkbench::report("window_open_100k", open, "ms");
    zvkbench::report("core_load_save_100k", coreLoadSave, "ms");
    zvkbench::report("window_open_100k_over_core_load_save", open / coreLoadSave, "x");
    const auto reportBurst = [](const char *what, const BurstFigures &f) {
        const std::string n = std::string("window_") + what + "_burst_20000_into_100k";
        zvkbench::report((n + "_add_rate").c_str(), f.addRate, "contacts/s");
        zvkbench::report((n + "_longest_freeze").c_str(), f.longestFreeze, "ms");
        zvkbench::report((n + "_longest_unsaved").c_str(), f.longestUnsaved, "ms");
        zvkbench::report((n + "_on_disk_15s_after_sent").c_str(), f.onDiskAfter15s, "contacts");
    };
    reportBurst("link", link);
    reportBurst("api_tcp", api);
    std::fprintf(stderr, "link: %d of %d contacts logged; interface: %d of %d\n", link.added, kBurst, api.added, kBurst);

    program.prompter.yesNoAnswers = {true};
    w->close();
    zvkbench::untilIdle();
    delete w;
    if (!opened || link.added != kBurst || api.added != kBurst) {
        std::fprintf(stderr, "window_burst_bench: a step did not do its work\n");
        return 1;
    }
    return 0;
}
