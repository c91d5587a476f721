// Contact entry on a generated 100,000-contact log: the duplicate check with its call
// list per keystroke, one add including the save of the grid file, and every sort item
// in both directions.
#include "bench_util.h"
#include "platform/grid_rows_model.h"

#include "core/add_road.h"
#include "core/entry_search.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/log_index.h"
#include "core/logbook.h"
#include "platform/text_file.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace zvk;

namespace {

// The log has kContacts + 2 rows: the title row, the contacts and the closing ">>" row.
constexpr int kContacts = 100000;

// Repeats weight the draw: bare "EA" is 7 of the 50 entries, so about 14% of calls start with it,
// besides EB, EC, EA6, EA8 and EA9.
const QStringList kPrefixes = {"EA", "EA", "EA", "EA", "EA", "EA", "EA", "EB", "EC", "EA8",
                               "DL", "DL", "DK", "F", "F", "G", "G", "M", "I", "IK",
                               "K", "K", "W", "W", "N", "VE", "JA", "JA", "PY", "LU",
                               "OH", "SM", "LA", "OZ", "ON", "PA", "HB9", "OE", "SP", "OK",
                               "YO", "LZ", "UA", "UR", "9A", "S5", "CT", "CU", "EA6", "EA9"};
const QStringList kBands = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M",
                            "6M", "2M", "11M"};
const QStringList kModes = {"SSB", "CW", "FT8", "FT4", "RTTY", "PSK", "FM"};

// A call is a prefix, one digit and one to three letters; e.g. "DL", 3 and "QZ" give "DL3QZ".
// Prefixes ending in a digit, such as "EA8", get a second digit, as in "EA82K".
QString randomCall(QRandomGenerator &rng)
{
    QString c = kPrefixes[int(rng.bounded(kPrefixes.size()))];
    c += QChar(u'0' + char16_t(rng.bounded(10)));
    const int n = 1 + int(rng.bounded(3));
    for (int i = 0; i < n; ++i)
        c += QChar(u'A' + char16_t(rng.bounded(26)));
    return c;
}

// Builds the whole GridData in memory and swaps it into the grid with one replaceAll. The seed
// 2024 makes the log identical on every run, so timings compare across runs.
void fillLog(StringGrid &g)
{
    QRandomGenerator rng(2024);
    GridData d;
    d.resize(logcol::kCount, kContacts + 2, 64);
    for (int c = 0; c < logcol::kCount; ++c)
        d.cells[0][size_t(c)] = logcol::titles()[c];
    for (int r = 1; r <= kContacts; ++r) {
        auto &row = d.cells[size_t(r)];
        const QString band = kBands[int(rng.bounded(kBands.size()))];
        row[logcol::Numeral] = formatContactNumber(r);
        row[logcol::Distintivo] = randomCall(rng);
        row[logcol::UTC] = QStringLiteral("%1:%2").arg(rng.bounded(24), 2, 10, QLatin1Char('0'))
                               .arg(rng.bounded(60), 2, 10, QLatin1Char('0'));
        row[logcol::Fecha] = QStringLiteral("20%1/%2/%3").arg(10 + rng.bounded(15))
                                 .arg(1 + rng.bounded(12), 2, 10, QLatin1Char('0'))
                                 .arg(1 + rng.bounded(28), 2, 10, QLatin1Char('0'));
        row[logcol::Banda] = band;
        row[logcol::Modo] = kModes[int(rng.bounded(kModes.size()))];
        row[logcol::RstE] = QStringLiteral("59");
        row[logcol::RstR] = QStringLiteral("59");
        // No look-up here: the DXCC cell is just the call's first two characters, so "K2AB" gives
        // "K2" and "EA82K" gives "EA".
        row[logcol::DXCC] = row[logcol::Distintivo].left(2);
        row[logcol::Cont] = QStringLiteral("EU");
        row[logcol::CQ] = QString::number(1 + rng.bounded(40));
        row[logcol::ITU] = QString::number(1 + rng.bounded(90));
        row[logcol::Operador] = QStringLiteral("EA4ZZ");
        row[logcol::UNIX] = QString::number(1300000000 + rng.bounded(400000000));
        for (int c : {logcol::QslEnv, logcol::QslRec, logcol::EqslEn, logcol::EqslRc})
            row[size_t(c)] = rng.bounded(3) ? QStringLiteral("N") : QStringLiteral("Y");
        row[logcol::Nombre] = QStringLiteral("NAME %1").arg(rng.bounded(5000));
        row[logcol::Locator] = QStringLiteral("IN80");
        row[logcol::Frecuencia] = QStringLiteral("14070");
        // Every cell of the row, repeated or not, goes through intern once the row is complete.
        for (auto &cell : row)
            cell = StringGrid::intern(cell);
    }
    d.cells[size_t(kContacts + 1)][0] = QStringLiteral(">>");
    g.replaceAll(std::move(d));
}

// Host for AddRoad in the add timing. entryFields and settings answer with fixed data, and main
// connects saveDue and statisticsDue to saveLog and showStatistics. grid and index must point at
// the LogBook's before press runs, and an empty path turns saving off.
struct BenchHost : AddRoadHost
{
    const StringGrid *grid = nullptr;
    QString path;
    EntryFields fields{"EA4ABC", "59", "59", "14070", "", false, "20M", "SSB", "EA4ZZ",
                       "14:07", "2024/03/05", "EA", "EU", "14", "37"};
    EntryFields entryFields() const override { return fields; }
    AddSettings settings() const override { return {}; }
    void saveLog()
    {
        if (!path.isEmpty())
            gridfile::save(*grid, path);
    }
    void showStatistics() { stats = index->statistics(); }
    const LogIndex *index = nullptr;
    LogStatistics stats;
};

QString slug(int item)
{
    static const char *names[] = {"numero", "fecha_hora", "indicativo", "banda", "modo", "dxcc",
                                  "continente", "zona_cq", "zona_itu", "operador", "eqsl_rc",
                                  "qsl_rc"};
    return QString::fromLatin1(names[item]);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StringGrid grid(logcol::kCount, 2);
    fillLog(grid);
    LogIndex index(&grid);
    zvkbench::report("index_rebuild_ms", zvkbench::bestMs(3, [&] { index.rebuild(); }), "ms");
    // With ZVK_BENCH_REBUILD_ONLY set, the program only rebuilds the index 20 more times and
    // exits, skipping every timing below.
    if (qEnvironmentVariableIsSet("ZVK_BENCH_REBUILD_ONLY")) {
        for (int i = 0; i < 20; ++i)
            index.rebuild();
        return 0;
    }

    // Typing calls one character at a time; each keystroke runs the duplicate check and
    // builds the call list.
    {
        // Each call is typed prefix by prefix ("E", "EA", "EA4" ...), so the six calls make 6 + 6
        // + 4 + 5 + 5 + 6 = 32 keystrokes, the divisor of the average below.
        const QStringList typed = {"EA4ABC", "DL1XYZ", "K2AB", "JA1QQ", "EA8ZZ", "HB9ZZZ"};
        double total = 0, worst = 0;
        int keystrokes = 0;
        size_t listed = 0;
        GridRowsModel list(&grid, logcol::Distintivo);
        for (const QString &call : typed)
            for (int n = 1; n <= call.size(); ++n) {
                // Each keystroke is timed best of five and includes moving the result rows into
                // the list model.
                const double ms = zvkbench::bestMs(5, [&] {
                    DupCheckResult r = compruebapartereves(index, grid, call.left(n), QStringLiteral("20M"),
                                                           QStringLiteral("SSB"));
                    list.setRows(std::move(r.rows));
                });
                listed = std::max(listed, list.rows().size());
                total += ms;
                worst = std::max(worst, ms);
                ++keystrokes;
            }
        zvkbench::report("dupcheck_keystroke_ms", total / keystrokes, "ms");
        zvkbench::report("dupcheck_keystroke_worst_ms", worst, "ms");
        zvkbench::report("dupcheck_longest_list", double(listed), "calls");
    }

    {
        QTemporaryDir dir;
        // save is timed whole, then split into serialize and writeAtomic so the two shares can be
        // set beside it.
        const double ms = zvkbench::bestMs(3, [&] { gridfile::save(grid, dir.filePath("x.zvd")); });
        zvkbench::report("save_only_ms", ms, "ms");
        QByteArray b;
        zvkbench::report("serialize_only_ms", zvkbench::bestMs(3, [&] { b = gridfile::serialize(grid); }), "ms");
        zvkbench::report("file_bytes", double(b.size()), "bytes");
        zvkbench::report("write_only_ms", zvkbench::bestMs(3, [&] { textfile::writeAtomic(dir.filePath("y.zvd"), b); }), "ms");
    }
    // One add with its save.
    {
        QTemporaryDir dir;
        LogBook book;
        // The LogBook gets a snapshot copy, so the adds never reach grid, which the sorts below
        // still start from.
        book.replaceLog(grid.snapshot());
        BenchHost host;
        host.grid = &book.grid();
        host.index = &book.index();
        host.path = dir.filePath(QStringLiteral("bench.zvd"));
        AddRoad road(&book, &host);
        // These connections make the saveDue and statisticsDue signals run the host's save and
        // statistics, and that work falls inside the timed press.
        QObject::connect(&road, &AddRoad::saveDue, [&host] { host.saveLog(); });
        QObject::connect(&road, &AddRoad::statisticsDue, [&host] { host.showStatistics(); });
        double total = 0;
        const int adds = 10;
        for (int i = 0; i < adds; ++i) {
            // Each add uses a new call, "EA4AA" to "EA4AJ" here and "EA4BA" to "EA4BJ" below, so
            // no two adds repeat a contact.
            host.fields.call = QStringLiteral("EA4A%1").arg(QChar(u'A' + i));
            total += zvkbench::bestMs(1, [&] { road.press(); });
        }
        zvkbench::report("add_and_save_ms", total / adds, "ms");
        // An empty path makes saveLog return at once, so this second round times the add alone.
        host.path.clear();
        total = 0;
        for (int i = 0; i < adds; ++i) {
            host.fields.call = QStringLiteral("EA4B%1").arg(QChar(u'A' + i));
            total += zvkbench::bestMs(1, [&] { road.press(); });
        }
        zvkbench::report("add_without_save_ms", total / adds, "ms");
    }

    // Every sort item in both directions, each from the generated order.
    const GridData original = grid.snapshot();
    for (int item = 0; item < logsort::itemTexts().size(); ++item)
        for (bool asc : {true, false}) {
            // Items that sort ascending only get no descending run and no report line.
            if (!asc && logsort::ascendingOnly(item))
                continue;
            // The generated order is restored before each sort, so no sort starts from the
            // previous one's output.
            grid.replaceAll(original);
            const double ms = zvkbench::bestMs(1, [&] { logsort::sortLog(grid, item, asc); });
            // slug indexes a table of twelve names, so it covers items 0 to 11.
            const QString name = QStringLiteral("sort_%1_%2_ms").arg(slug(item), asc ? "asc" : "des");
            zvkbench::report(name.toLatin1().constData(), ms, "ms");
        }
    // Peak resident memory of the whole run, with the index, the LogBook copy and the sorts
    // included.
    zvkbench::report("peak_rss", zvkbench::peakRssMb(), "MB");
    return 0;
}
