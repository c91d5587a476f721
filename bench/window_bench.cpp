// The main window as the operator meets it, offscreen, on generated logs: opening a
// 100,000-contact log through the log-book browser until the window is idle, adding one
// contact through the add road (the grid file rewritten), sorting by date and by call
// from the picker, rescoring a 20,000-contact contest log, closing after "Sí". Each
// window figure is printed beside the core's own cost of the same work, measured in the
// same run. Then 5,000 contacts arrive from another program in one UDP burst: the longest
// the window does not answer, and how many times the log file is written.
#include "app/startup_sequence.h"
#include "bench_logs.h"
#include "bench_util.h"
#include "window_util.h"
#include "core/contest_scoring.h"
#include "core/grid_file.h"
#include "core/grid_save_hold.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/logbook.h"
#include "core/logbook_config.h"
#include "core/windows/contest_panel.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/main_window.h"
#include "platform/data_folder.h"
#include "platform/ini_file.h"
#include "platform/prompter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>
#include <chrono>
#include <optional>

using namespace zvk;
using zvkbench::openThroughBrowser;
using zvkbench::untilIdle;
using zvkbench::writeLogBook;

namespace {

using zvkbench::Clock;
using zvkbench::msSince;

// Profiling one step: with ZVK_BENCH_PERF_FIFO and ZVK_BENCH_PERF_ACK naming the control
// and acknowledgement fifos of `perf record --control=fifo:CTL,ACK -D -1`, and
// ZVK_BENCH_PERF_STEP naming a step (open, add, sort_date, sort_call, rescore, close), the
// profiler records that step alone.
class PerfStep
{
public:
    explicit PerfStep(const char *step)
    {
        const QByteArray fifo = qgetenv("ZVK_BENCH_PERF_FIFO");
        const QByteArray ack = qgetenv("ZVK_BENCH_PERF_ACK");
        if (fifo.isEmpty() || ack.isEmpty() || qgetenv("ZVK_BENCH_PERF_STEP") != step)
            return;
        m_ctl = std::fopen(fifo.constData(), "w");
        m_ack = std::fopen(ack.constData(), "r");
        if (m_ctl && m_ack)
            send("enable");
    }
    ~PerfStep()
    {
        if (m_ctl && m_ack)
            send("disable");
        if (m_ctl)
            std::fclose(m_ctl);
        if (m_ack)
            std::fclose(m_ack);
    }
    PerfStep(const PerfStep &) = delete;
    PerfStep &operator=(const PerfStep &) = delete;

private:
    void send(const char *command)
    {
        std::fprintf(m_ctl, "%s\n", command);
        std::fflush(m_ctl);
        char reply[16];
        if (!std::fgets(reply, sizeof reply, m_ack))
            std::fprintf(stderr, "window_bench: the profiler did not answer\n");
    }
    FILE *m_ctl = nullptr;
    FILE *m_ack = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    zvkbench::offscreenWithSourceData();
    QApplication qapp(argc, argv);
    constexpr int kContacts = 100'000;
    constexpr int kContest = 20'000;

    zvkbench::BenchProgram program;
    QTemporaryDir &dir = program.dir;
    DataFolder &folder = program.folder;
    const QString logs = program.logs;
    ScriptedPrompter &prompter = program.prompter;
    LogBook &book = program.book;

    // The logs on disk.
    QString bigZvd, contestZvd;
    {
        StringGrid big;
        zvkbench::fillLog(big, kContacts);
        ExpeditionSettings plain;
        plain.nombre = QStringLiteral("GRANDE");
        plain.concurso = QStringLiteral("No");
        plain.indicativo = QStringLiteral("EA4ABC");
        bigZvd = writeLogBook(logs, plain.nombre, plain, big);

        ReferenceTables prefixes;
        prefixes.setPrefixLines(zvkbench::contestPrefixLines());
        StringGrid contest;
        zvkbench::fillContestLog(contest, kContest, prefixes);
        ExpeditionSettings c;
        c.nombre = QStringLiteral("CONCURSO");
        c.indicativo = QStringLiteral("EA4ABC");
        c.concurso = QStringLiteral("Si");
        c.puntosEA = QStringLiteral("1");
        c.puntosDX = QStringLiteral("3");
        c.multiDX = QStringLiteral("1");
        c.multiMatricula = QStringLiteral("1");
        c.multiEA = QStringLiteral("1");
        c.intercambio = QStringLiteral("MU");
        contestZvd = writeLogBook(logs, c.nombre, c, contest);
    }

    // The core's own figures: load and save of the grid file, one contact appended and
    // saved, the two sorts.
    const QString scratch = dir.filePath(QStringLiteral("copia.zvd"));
    StringGrid core;
    auto loadSave = [&] {
        gridfile::load(core, bigZvd);
        gridfile::save(core, scratch);
    };
    // The first load meets fresh memory, as the window's first open does.
    const double coreFirstLoadSave = zvkbench::bestMs(1, loadSave);
    const double coreLoadSave = zvkbench::bestMs(3, loadSave);
    const double coreAddSave = zvkbench::bestMs(3, [&] {
        const int at = core.rowCount() - 1;
        core.insertRow(at);
        std::vector<QString> row(logcol::kCount);
        row[logcol::Numeral] = QString::number(at);
        row[logcol::Distintivo] = QStringLiteral("EA4ZZZ");
        core.setRowCells(at, std::move(row));
        gridfile::save(core, scratch);
    });
    double coreSortDate = 1e300, coreSortCall = 1e300;
    for (int round = 0; round < 3; ++round) {
        coreSortDate = std::min(coreSortDate, zvkbench::bestMs(1, [&] { logsort::sortLog(core, 1, true); }));
        coreSortCall = std::min(coreSortCall, zvkbench::bestMs(1, [&] { logsort::sortLog(core, 2, true); }));
    }
    const double coreSave = zvkbench::bestMs(3, [&] { gridfile::save(core, scratch); });

    // The external-program interface listens on this machine only, on a port of its own.
    constexpr quint16 kBurstPort = 52333;
    {
        IniFile ini(folder.file(QStringLiteral("config.ini")), false);
        ini.write(QStringLiteral("section 1"), QStringLiteral("APISoloLocal"), QStringLiteral("TRUE"));
        ini.write(QStringLiteral("section 1"), QStringLiteral("APIPuertoUDP"), QString::number(kBurstPort));
        ini.write(QStringLiteral("section 1"), QStringLiteral("APIPuertoTCP"), QString::number(kBurstPort));
    }

    // The program, started as main() starts it.
    TForm1 *w = zvkbench::startProgram();
    if (!w)
        return 1;

    // The contest log: opened, then rescored from the menu.
    openThroughBrowser(QStringLiteral("CONCURSO.zde"));
    untilIdle();
    double rescore = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        PerfStep perf("rescore");
        w->RecalcularPuntos1->trigger();
        untilIdle();
        rescore = std::min(rescore, msSince(t0));
    }
    const scoring::Settings settings = book.contest;
    const double coreRescore = zvkbench::bestMs(5, [&] {
        scoring::ScoreTable t;
        scoring::rescore(book.grid(), t, settings, [](const QString &c) { return contestpanel::dxccOf(c); });
    });

    // The 100,000-contact log, opened three times from another log book: the first open is
    // its own figure (fresh memory), the best of the three is measured as the core's load is.
    double open = 1e300, firstOpen = 0;
    auto t0 = Clock::now();
    for (int round = 0; round < 3; ++round) {
        if (round > 0) {
            openThroughBrowser(QStringLiteral("CONCURSO.zde"));
            untilIdle();
        }
        t0 = Clock::now();
        {
            PerfStep perf("open");
            openThroughBrowser(QStringLiteral("GRANDE.zde"));
            untilIdle();
        }
        const double ms = msSince(t0);
        if (round == 0)
            firstOpen = ms;
        open = std::min(open, ms);
    }
    const int rowsOpened = book.grid().rowCount();

    // Three contacts added one after the other; the best of the three is the figure, as
    // the core's is the best of its runs (on a busy machine a single run mostly measures
    // the other programs).
    w->activateWindow();
    double add = 1e300;
    constexpr int kAdds = 3;
    for (int i = 0; i < kAdds; ++i) {
        w->Edit1->setFocus();
        QTest::keyClicks(w->Edit1, QStringLiteral("EA4ZZ") + QChar(u'X' + i));
        untilIdle();
        t0 = Clock::now();
        {
            PerfStep perf(i == 0 ? "add" : "add_again");
            QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
            untilIdle();
        }
        add = std::min(add, msSince(t0));
    }
    const bool added = book.grid().rowCount() == rowsOpened + kAdds;

    // The picker: the order list stepped down from "Número de Contacto" to "Fecha y Hora",
    // then to "Indicativo"; three times, stepped back up between the rounds.
    w->ComboBox4->setFocus();
    double sortDate = 1e300, sortCall = 1e300;
    for (int round = 0; round < 3; ++round) {
        if (round > 0) {
            QTest::keyClick(w->ComboBox4, Qt::Key_Up);
            QTest::keyClick(w->ComboBox4, Qt::Key_Up);
            untilIdle();
        }
        t0 = Clock::now();
        {
            PerfStep perf("sort_date");
            QTest::keyClick(w->ComboBox4, Qt::Key_Down);
            untilIdle();
        }
        sortDate = std::min(sortDate, msSince(t0));
        t0 = Clock::now();
        {
            PerfStep perf("sort_call");
            QTest::keyClick(w->ComboBox4, Qt::Key_Down);
            untilIdle();
        }
        sortCall = std::min(sortCall, msSince(t0));
    }
    const bool sorted = w->ComboBox4->currentIndex() == 2;

    // The burst: the interface opened from its menu entry, the datagrams sent, then the
    // window's event loop watched until every contact is in and the log written.
    const int rowsBeforeBurst = book.grid().rowCount();
    const int savesBefore = gridSavesRun();
    w->PermitirQSOExterno1->trigger();
    constexpr int kBurst = 5000;
    {
        QUdpSocket program;
        for (int i = 0; i < kBurst; ++i) {
            const QByteArray call = QStringLiteral("EA%1UDP%2").arg(i % 10).arg(i).toLatin1();
            program.writeDatagram("<call:" + QByteArray::number(call.size()) + ">" + call
                                      + " <band:3>20m <mode:3>FT8 <qso_date:8>20250819 <time_on:6>101500"
                                        " <rst_sent:3>-05 <rst_rcvd:3>-09 <eor>",
                                  QHostAddress::LocalHost, kBurstPort);
            if (i % 500 == 499)
                QThread::msleep(1); // the listener drains the socket
        }
    }
    std::optional<zvkbench::FreezeWatch> freeze;
    freeze.emplace();
    t0 = Clock::now();
    while ((book.grid().rowCount() < rowsBeforeBurst + kBurst || gridSavesRun() == savesBefore) && msSince(t0) < 300'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double burstMs = msSince(t0);
    const double longestGap = freeze->longestMs();
    freeze.reset();
    const int burstAdded = book.grid().rowCount() - rowsBeforeBurst;
    // Saves that were still to come.
    const auto settle = Clock::now();
    while (msSince(settle) < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const int burstSaves = gridSavesRun() - savesBefore;

    prompter.yesNoAnswers = {true};
    t0 = Clock::now();
    {
        PerfStep perf("close");
        w->close();
        untilIdle();
    }
    const double close = msSince(t0);
    const bool closed = !w->isVisible();

    zvkbench::report("window_open_100k", open, "ms");
    zvkbench::report("window_first_open_100k", firstOpen, "ms");
    zvkbench::report("core_load_save_100k", coreLoadSave, "ms");
    zvkbench::report("core_first_load_save_100k", coreFirstLoadSave, "ms");
    zvkbench::report("window_add_contact_100k", add, "ms");
    zvkbench::report("core_add_save_100k", coreAddSave, "ms");
    zvkbench::report("window_sort_date_100k", sortDate, "ms");
    zvkbench::report("core_sort_date_100k", coreSortDate, "ms");
    zvkbench::report("window_sort_call_100k", sortCall, "ms");
    zvkbench::report("core_sort_call_100k", coreSortCall, "ms");
    zvkbench::report("window_rescore_20k", rescore, "ms");
    zvkbench::report("core_rescore_20k", coreRescore, "ms");
    zvkbench::report("window_close_100k", close, "ms");
    zvkbench::report("core_save_100k", coreSave, "ms");
    zvkbench::report("window_udp_burst_5000_longest_freeze", longestGap, "ms");
    zvkbench::report("window_udp_burst_5000_saves", burstSaves, "saves");
    zvkbench::report("window_udp_burst_5000_all_logged", burstMs, "ms");
    std::fprintf(stderr, "udp burst: %d of %d contacts logged\n", burstAdded, kBurst);
    delete w;
    if (!added || !sorted || !closed || rowsOpened != kContacts + 2 || burstAdded != kBurst) {
        std::fprintf(stderr, "window_bench: a step did not do its work (rows %d, added %d, sorted %d, closed %d, burst %d)\n",
                     rowsOpened, added, sorted, closed, burstAdded);
        return 1;
    }
    return 0;
}
