// Peers that flood the program, and what it costs: first a station-link master with a
// 4 MiB log book meets 32 peers that are no stations (each asks for the grid 600 times
// and reads nothing), then 500 connections that come and go; the process's peak memory
// and the link's queued bytes are the figures. Then the whole program, offscreen: as
// master it receives 20,000 records from a station in one stream; its cluster window
// receives one 10 MB line and a flood of 52,000 spots. For each, the longest the window
// does not answer (for the link, also without the one save of the burst, which writes the
// 50,000-contact log on the window's thread), and how long it took.
#include "app/startup_sequence.h"
#include "bench_logs.h"
#include "bench_util.h"
#include "window_util.h"
#include "core/grid_file.h"
#include "core/grid_save_hold.h"
#include "core/logbook.h"
#include "core/logbook_files.h"
#include "core/navigation.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "platform/data_folder.h"
#include "platform/ini_file.h"
#include "platform/prompter.h"
#include "radio/spot_list.h"
#include "radio/windows/cluster_window.h"
#include "services/station_link.h"
#include "support/source_paths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <optional>

using namespace zvk;
using zvk::services::StationLink;
using zvkbench::Clock;
using zvkbench::msSince;

namespace {

// Path of the Python flood peer, taken from the source data folder; Flood runs it with
// /usr/bin/python3.
const QString kFloodPeer = zvktest::sourceData("/../tests/services/link_flood_peer.py");

// Runs the event loop until `done` or `ms` have passed; false on the time-out.
template <typename F>
bool runUntil(F done, int ms)
{
    const auto t0 = Clock::now();
    while (!done()) {
        if (msSince(t0) > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The flood peers as a process of their own (what they hold is not this process's).
struct Flood
{
    Flood(quint16 port, int count, const QStringList &mode)
    {
        // The arguments are the script, the port, the peer count, then the mode words, such as ask
        // 600 or cycle.
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{kFloodPeer, QString::number(port), QString::number(count)} + mode);
    }
    ~Flood()
    {
        // Closes stdin, then gives the script up to 10 s to end, then kills it and allows up to 5
        // s more for the killed process.
        p.closeWriteChannel();
        if (!p.waitForFinished(10000))
            p.kill();
        p.waitForFinished(5000);
    }
    bool done()
    {
        // Output is drained into out on each call and the whole of it is searched, so a DONE split
        // across two reads is still found.
        out += p.readAllStandardOutput();
        return out.contains("DONE");
    }
    QProcess p;
    QByteArray out;
};

QByteArray linkRecord(int i)
{
    const QByteArray call = "EA" + QByteArray::number(i % 10) + "LNK" + QByteArray::number(i);
    auto field = [](const char *name, const QByteArray &v) {
        // Each field is <NAME:length>value plus a space, with the length in bytes. field("BAND",
        // "40M") gives <BAND:3>40M, and an empty OPERATOR gives <OPERATOR:0>.
        return "<" + QByteArray(name) + ":" + QByteArray::number(v.size()) + ">" + v + " ";
    };
    const QByteArray inner = field("BAND", "40M") + field("CALL", call) + field("FREQ", "7074") + field("MODE", "FT8")
                             + field("QSO_DATE", "2025/08/19") + field("TIME_ON", "10:05") + field("RST_SENT", "59")
                             + field("RST_RCVD", "57") + field("OPERATOR", "") + "<EOR>";
    // The whole record goes into one parameters field whose length is inner's size, after a
    // COMMAND field holding Log. With i = 123 the call is EA3LNK123, so every record has its own
    // call.
    return "<COMMAND:3>Log " + field("parameters", inner);
}

} // namespace

int main(int argc, char **argv)
{
    zvkbench::offscreenWithSourceData();
    QApplication qapp(argc, argv);

    zvkbench::BenchProgram program;
    const QString logs = program.logs;
    LogBook &book = program.book;
    ExpeditionSettings plain;
    plain.nombre = QStringLiteral("ENLACE");
    plain.concurso = QStringLiteral("No");
    plain.indicativo = QStringLiteral("EA4ABC");
    QString zvd;
    {
        StringGrid g;
        // Writes 30,000 rows as the ENLACE book. writeLogBook returns the .zvd path, the file
        // whose size logMb reports.
        zvkbench::fillLog(g, 30'000);
        zvd = zvkbench::writeLogBook(logs, plain.nombre, plain, g);
    }
    const QString zde = logs + QStringLiteral("/ENLACE.zde");
    // Divides bytes by 1,048,576, so 4,194,304 bytes gives 4.0 MB.
    const double logMb = double(QFileInfo(zvd).size()) / (1024.0 * 1024.0);

    // ---- The master's memory under peers that are no stations --------------------------
    double floodPeakGrowth = 0, mostQueuedMb = 0;
    int notices = 0, dropped = 0;
    {
        // This is current resident memory, not the peak. Since peak starts at before, the growth
        // is the sampled rise within this process and is never below 0.
        const double before = zvkbench::rssMb();
        StationLink link;
        link.setOpenLogConfig([&] { return zde; });
        // Joins and leaves both count as notices; failed peers are counted apart as dropped.
        QObject::connect(&link, &StationLink::slaveJoined, [&] { ++notices; });
        QObject::connect(&link, &StationLink::slaveLeft, [&] { ++notices; });
        QObject::connect(&link, &StationLink::slaveFailed, [&] { ++dropped; });
        // Port 0 lets the system pick a free port; the floods connect to serverPort().
        if (!link.listen(QHostAddress::LocalHost, 0)) {
            std::fprintf(stderr, "window_peers_bench: cannot listen: %s\n", qPrintable(link.error()));
            return 1;
        }
        double peak = before;
        // Sampled on every turn of the loops below, so both figures are maxima over those turns,
        // not over every instant.
        auto sample = [&] {
            peak = std::max(peak, zvkbench::rssMb());
            mostQueuedMb = std::max(mostQueuedMb, double(link.queuedBytes()) / (1024.0 * 1024.0));
        };
        {
            Flood askers(link.serverPort(), 32, {"ask", "600"});
            runUntil(
                [&] {
                    sample();
                    return askers.done();
                },
                120'000);
            // What the peers have not taken waits: the time a stalled peer is given.
            const auto t0 = Clock::now();
            runUntil(
                [&] {
                    sample();
                    // Waits stallMs plus 2,000 ms after the askers report DONE, still sampling. A
                    // 10,000 ms stall gives 12,000 ms.
                    return msSince(t0) > link.limits().stallMs + 2000;
                },
                120'000);
        }
        // The askers' processes end with the scope above. The cycles start only once the link
        // holds no slave and nothing pending, or after 30 s.
        runUntil([&] { return link.slaveCount() == 0 && link.pendingCount() == 0; }, 30'000);
        // Notices counted before the cycles are subtracted at the end, so the report holds only
        // the 500 cycles' joins and leaves.
        const int noticesBeforeCycles = notices;
        {
            Flood cycles(link.serverPort(), 500, {"cycle"});
            runUntil([&] { return cycles.done(); }, 120'000);
            runUntil([&] { return link.pendingCount() == 0; }, 30'000);
        }
        notices -= noticesBeforeCycles;
        floodPeakGrowth = peak - before;
    }

    // ---- The program -------------------------------------------------------------------
    constexpr quint16 kLinkPort = 52308;
    {
        // Written before startProgram, with the IniFile gone by then. EnlacePuerto is kLinkPort,
        // the port the station below connects to.
        IniFile ini(program.folder.file(QStringLiteral("config.ini")), false);
        ini.write(QStringLiteral("section 1"), QStringLiteral("EnlaceSoloLocal"), QStringLiteral("TRUE"));
        ini.write(QStringLiteral("section 1"), QStringLiteral("EnlacePuerto"), QString::number(kLinkPort));
        ini.write(QStringLiteral("section 1"), QStringLiteral("EnlaceFTPSoloLocal"), QStringLiteral("TRUE"));
        ini.write(QStringLiteral("section 1"), QStringLiteral("EnlaceFTPPuerto"), QStringLiteral("52311"));
        ini.write(QStringLiteral("section 1"), QStringLiteral("EnlaceFTPPuertoDatos"), QStringLiteral("52312"));
    }
    TForm1 *w = zvkbench::startProgram();
    if (!w)
        return 1;
    zvkbench::openThroughBrowser(QStringLiteral("ENLACE.zde"));
    zvkbench::untilIdle();

    // 20,000 records from a station, in one stream.
    constexpr int kRecords = 20'000;
    w->Master1->setEnabled(true);
    w->Master1->trigger();
    zvkbench::untilIdle();
    // Baselines taken once the master is on: the rows to add to and the saves already run.
    const int rowsBefore = book.grid().rowCount();
    const int savesBefore = gridSavesRun();
    double linkFreeze = 0, linkAddingFreeze = 0, linkMs = 0;
    {
        QByteArray stream;
        // The whole stream is built before connecting and handed over in one write; the socket
        // sends it as runUntil turns the event loop.
        for (int i = 0; i < kRecords; ++i)
            stream += linkRecord(i);
        QTcpSocket station;
        station.connectToHost(QHostAddress::LocalHost, kLinkPort);
        if (!station.waitForConnected(10000)) {
            std::fprintf(stderr, "window_peers_bench: the master does not listen\n");
            return 1;
        }
        station.write(stream);
        zvkbench::FreezeWatch freeze;
        // The gaps while the contacts go in, without the one that holds the burst's save.
        zvkbench::FreezeWatch adding([&] { return gridSavesRun() == savesBefore; });
        const auto t0 = Clock::now();
        // Done only when all 20,000 rows are in and the save counter has risen, for up to 600,000
        // ms.
        runUntil([&] { return book.grid().rowCount() >= rowsBefore + kRecords && gridSavesRun() > savesBefore; },
                 600'000);
        linkMs = msSince(t0);
        linkFreeze = freeze.longestMs();
        linkAddingFreeze = adding.longestMs();
    }
    const int linkAdded = book.grid().rowCount() - rowsBefore;
    w->Desactivado1->trigger();
    zvkbench::untilIdle();

    // The cluster window and a node on this machine.
    QTcpServer node;
    // A local server on a free port; the cluster window connects to it as its node.
    node.listen(QHostAddress::LocalHost, 0);
    app().navigation().show(QStringLiteral("TForm33"));
    TForm33 *cluster = app().forms.Form33;
    if (!cluster) {
        std::fprintf(stderr, "window_peers_bench: no cluster window\n");
        return 1;
    }
    cluster->session().open(QStringLiteral("127.0.0.1"), node.serverPort(), QStringLiteral("EA4ABC"), QString());
    runUntil([&] { return node.hasPendingConnections(); }, 10'000);
    // The server's end of the window's connection: what it writes, the window reads.
    QTcpSocket *peer = node.nextPendingConnection();
    if (!peer) {
        std::fprintf(stderr, "window_peers_bench: the cluster window did not connect\n");
        return 1;
    }
    // A marker in Memo1's text shows the window has read everything written before it.
    auto shown = [&](const char *mark) { return cluster->Memo1->toPlainText().contains(QLatin1String(mark)); };
    double lineFreeze = 0, lineMs = 0;
    {
        // 10 × 1024 × 1024 = 10,485,760 bytes of x with no line break, then the marker line.
        peer->write(QByteArray(10 * 1024 * 1024, 'x') + "\r\nEND-OF-LONG-LINE\r\n");
        zvkbench::FreezeWatch freeze;
        const auto t0 = Clock::now();
        runUntil([&] { return shown("END-OF-LONG-LINE"); }, 600'000);
        lineMs = msSince(t0);
        lineFreeze = freeze.longestMs();
    }
    constexpr int kSpots = 52'000;
    double spotFreeze = 0, spotMs = 0;
    {
        QByteArray flood;
        for (int i = 0; i < kSpots; ++i)
            flood += QStringLiteral("DX de EA4X:  %1.0  K%2ABC  CW  1830Z\r\n").arg(14000 + i % 350).arg(i).toLatin1();
        flood += "END-OF-SPOTS\r\n";
        peer->write(flood);
        zvkbench::FreezeWatch freeze;
        const auto t0 = Clock::now();
        runUntil([&] { return shown("END-OF-SPOTS"); }, 600'000);
        spotMs = msSince(t0);
        spotFreeze = freeze.longestMs();
    }
    // The spots held by the window's list. The check below expects exactly SpotList::kMaxSpots of
    // them, not kSpots.
    const int spotsListed = int(cluster->spots().spots().size());

    zvkbench::report("link_32_silent_peers_600_grid_requests_log_mb", logMb, "MB");
    zvkbench::report("link_32_silent_peers_600_grid_requests_peak_rss_growth", floodPeakGrowth, "MB");
    zvkbench::report("link_32_silent_peers_600_grid_requests_most_queued", mostQueuedMb, "MB");
    zvkbench::report("link_32_silent_peers_dropped", dropped, "peers");
    zvkbench::report("link_500_connect_close_cycles_notices", notices, "notices");
    zvkbench::report("window_link_20000_records_longest_freeze", linkFreeze, "ms");
    zvkbench::report("window_link_20000_records_longest_freeze_adding", linkAddingFreeze, "ms");
    zvkbench::report("window_link_20000_records_all_logged", linkMs, "ms");
    zvkbench::report("window_cluster_10mb_line_longest_freeze", lineFreeze, "ms");
    zvkbench::report("window_cluster_10mb_line_shown", lineMs, "ms");
    zvkbench::report("window_cluster_52000_spots_longest_freeze", spotFreeze, "ms");
    zvkbench::report("window_cluster_52000_spots_all_read", spotMs, "ms");
    std::fprintf(stderr, "link: %d of %d records logged; cluster: %d spots listed\n", linkAdded, kRecords, spotsListed);
    // One yes is queued for any yes/no question the close asks.
    program.prompter.yesNoAnswers = {true};
    w->close();
    zvkbench::untilIdle();
    delete w;
    // Exits with 1 when the rows added differ from 20,000 or the spots listed differ from
    // kMaxSpots; the figures are reported first either way.
    if (linkAdded != kRecords || spotsListed != SpotList::kMaxSpots) {
        std::fprintf(stderr, "window_peers_bench: a step did not do its work\n");
        return 1;
    }
    return 0;
}
