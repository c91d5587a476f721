// Radio figures:
//   spots_per_second        cluster lines cut from a byte stream, parsed, given band and
//                           entity, marked as worked against a 100,000-contact log and
//                           filtered by band (the spot list's whole path per spot)
//   worked_index_build      one rebuild of the worked index over that log
//   cat_poll_cpu            CPU of this process while the rig link polls a real rigctld
//                           (Hamlib's dummy rig) every 100 ms, as a share of one core
#include "bench_util.h"

#include "core/log_columns.h"
#include "core/reference_tables.h"
#include "platform/string_grid.h"
#include "radio/cluster_lines.h"
#include "radio/rigctld_client.h"
#include "radio/spot_list.h"
#include "support/source_paths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <random>
#include <sys/resource.h>

namespace {

// kBands and kKhz are read with the same index b, so the two tables must keep the same length and
// order.
const char *const kBands[] = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "2M"};
const double kKhz[] = {1830, 3550, 7025, 10120, 14025, 18080, 21025, 24900, 28025, 50110, 144300};

// Returns this process's user plus system CPU time in seconds. For example, 1 s 500,000 µs of user
// time and 0 s 250,000 µs of system time give 1.75.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
           + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void catPoll()
{
    // Listening on port 0 lets the system pick a free port. The port is closed again so rigctld
    // can bind to it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess rigctld;
    rigctld.start(QStringLiteral("rigctld"),
                  {"-m", "1", "-T", "127.0.0.1", "-t", QString::number(port)});
    // If rigctld cannot be started, the CAT figure is skipped, and main still returns 0.
    if (!rigctld.waitForStarted(5000)) {
        std::fprintf(stderr, "rigctld not available: no CAT poll figure\n");
        return;
    }
    zvk::RigctldClient client;
    client.setEndpoint(QStringLiteral("127.0.0.1"), port);
    client.setConnectRetryWindow(5000);
    // The loop quits on whichever comes first, linkUp or linkDown. isUp then tells which one it
    // was.
    QEventLoop loop;
    QObject::connect(&client, &zvk::RigControl::linkUp, &loop, &QEventLoop::quit);
    QObject::connect(&client, &zvk::RigControl::linkDown, &loop, &QEventLoop::quit);
    client.open();
    loop.exec();
    if (!client.isUp()) {
        std::fprintf(stderr, "rigctld did not come up: no CAT poll figure\n");
        return;
    }
    int polls = 0;
    QObject::connect(&client, &zvk::RigControl::polled, [&] { ++polls; });
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, &client, &zvk::RigControl::poll);
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    timer.start();
    // The same loop is reused, and the linkDown connection still quits it. A dropped link
    // therefore ends the run early, and wall time is measured rather than assumed to be 5 s.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    // For example, 0.05 s of CPU over 5.0 s of wall time is 1% of one core.
    zvkbench::report("cat_poll_cpu", 100.0 * cpu / wall, "% of one core");
    zvkbench::report("cat_polls_answered", polls, "polls in 5 s");
    client.close();
    rigctld.kill();
    rigctld.waitForFinished(5000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zvk::ReferenceTables tables;
    if (!tables.loadFolder(zvktest::sourceData()).isEmpty()) {
        std::fprintf(stderr, "cannot read the reference tables\n");
        return 1;
    }
    // The fixed seed gives the same log and spot stream on every run.
    std::mt19937 rng(7);
    // Rows are drawn from 0 to rowCount − 2, so the table's last row is never picked.
    const int prefixRows = tables.prefixes().rowCount() - 1;
    std::uniform_int_distribution<int> row(0, prefixRows - 1), digit(0, 9), letter(0, 25),
        band(0, int(std::size(kBands)) - 1);
    const auto randomCall = [&] {
        // A call is a prefix-table cell followed by one digit and three letters, so a prefix P can
        // give "P7QRS".
        QString call = tables.prefixes().cell(8, row(rng));
        call += QChar(u'0' + digit(rng));
        for (int k = 0; k < 3; ++k)
            call += QChar(u'A' + letter(rng));
        return call;
    };

    // The log: 100,000 contacts and the entry row.
    const int contacts = 100000;
    // The loop fills rows 1 to 100,000. Row 0 and the last row are left empty.
    zvk::StringGrid log(zvk::logcol::kCount, contacts + 2);
    for (int r = 1; r <= contacts; ++r) {
        const QString call = randomCall();
        log.setCell(zvk::logcol::Distintivo, r, call);
        log.setCell(zvk::logcol::Banda, r, QString::fromLatin1(kBands[band(rng)]));
        log.setCell(zvk::logcol::DXCC, r, tables.damedatosindi(call).dxcc);
    }
    zvk::WorkedIndex worked;
    worked.setGrid(&log);
    zvkbench::report("worked_index_build", zvkbench::bestMs(3, [&] { worked.rebuild(); }), "ms");

    // The node's stream: 20,000 spot lines with an announcement every 20th, sent in
    // chunks of 1,400 bytes that cut lines anywhere.
    QByteArray stream;
    const int spots = 20000;
    for (int i = 0; i < spots; ++i) {
        const int b = band(rng);
        // The frequency is the band's base plus a digit, with one decimal: 14025 + 3 gives
        // "14028.0". The time is an hour from 10 to 19 and a minute of 10 + 4d, so for example
        // "1434Z".
        stream += QStringLiteral("DX de EA%1ABC-#:  %2  %3      CQ CQ test       %4%5Z JN11\r\n")
                      .arg(digit(rng))
                      .arg(kKhz[b] + digit(rng), 0, 'f', 1)
                      .arg(randomCall())
                      .arg(10 + digit(rng))
                      .arg(10 + digit(rng) * 4)
                      .toLatin1();
        // Announcements come at i = 0, 20, 40 and so on, giving 1,000 in all. parseSpot rejects
        // them, and the rate divides by the 20,000 spots only.
        if (i % 20 == 0)
            stream += "To ALL de G3XYZ: contest this weekend\r\n";
    }
    size_t listed = 0;
    const double ms = zvkbench::bestMs(3, [&] {
        // The splitter and list are built inside the timed run, so each of the three runs starts
        // empty.
        zvk::ClusterLineSplitter splitter;
        zvk::SpotList list(
            [&](const QString &call) { return tables.damedatosindiCluster(call).dxcc; }, &worked);
        // Slices are 1,400 bytes, and the last one is shorter. A 3,000-byte stream gives slices of
        // 1,400, 1,400 and 200 bytes.
        for (qsizetype at = 0; at < stream.size(); at += 1400) {
            for (const QString &line : splitter.feed(QByteArrayView(stream).sliced(
                     at, std::min<qsizetype>(1400, stream.size() - at)))) {
                const auto spot = zvk::parseSpot(line);
                if (!spot)
                    continue;
                list.add(*spot);
                // listed adds up over all three runs. It serves only to show that some spot
                // passed.
                if (zvk::clusterbands::passesFilter(QStringLiteral("20M"), spot->khz))
                    ++listed;
            }
        }
    });
    // For example, 20,000 spots in 250 ms gives 80,000 spots a second.
    zvkbench::report("spots_per_second", spots / (ms / 1000.0), "1/s");
    if (listed == 0)
        std::fprintf(stderr, "no spot passed the filter\n");

    catPoll();
    return 0;
}
