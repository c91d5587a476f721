// The log grid file with 100,000 contacts: save time, load time, peak memory.
#include "bench_util.h"
#include "core/grid_file.h"
#include "core/log_columns.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace zvk;

namespace {

void fillLog(StringGrid &g, int contacts)
{
    static const char *bands[] = {"160M", "80M", "40M", "20M", "15M", "10M", "11M", "2M"};
    static const char *modes[] = {"SSB", "CW", "FT8", "RTTY"};
    g.setColCount(logcol::kCount);
    g.setRowCount(contacts + 2);
    for (int c = 0; c < logcol::kCount; ++c) {
        g.setColWidth(c, 200);
        g.setCell(c, 0, logcol::titles()[c]);
    }
    for (int r = 1; r <= contacts; ++r) {
        std::vector<QString> row(logcol::kCount);
        row[0] = QStringLiteral("%1").arg(r, 5, 10, QLatin1Char('0'));
        row[1] = QStringLiteral("EA%1X%2").arg(r % 10).arg(QChar(u'A' + r % 26)) + QString::number(r % 997);
        row[2] = QStringLiteral("%1:%2").arg(r % 24, 2, 10, QLatin1Char('0')).arg(r % 60, 2, 10, QLatin1Char('0'));
        row[3] = QStringLiteral("2026/%1/%2").arg(1 + r % 12, 2, 10, QLatin1Char('0')).arg(1 + r % 28, 2, 10, QLatin1Char('0'));
        row[4] = StringGrid::intern(QString::fromLatin1(bands[r % 8]));
        row[5] = StringGrid::intern(QString::fromLatin1(modes[r % 4]));
        row[6] = row[7] = StringGrid::intern(QStringLiteral("59"));
        row[8] = QStringLiteral("Spain");
        row[9] = StringGrid::intern(QStringLiteral("EU"));
        row[10] = StringGrid::intern(QStringLiteral("14"));
        row[11] = StringGrid::intern(QStringLiteral("37"));
        row[12] = QStringLiteral("EA4ABC");
        row[13] = QString::number(1700000000 + r);
        for (int c : {14, 15, 17, 18})
            row[size_t(c)] = StringGrid::intern(QStringLiteral("N"));
        row[19] = QStringLiteral("Operador %1").arg(r);
        row[24] = QStringLiteral("IN80DK");
        row[27] = QStringLiteral("Comentario del contacto %1").arg(r);
        row[29] = QString::number(14000 + r % 350);
        g.setRowCells(r, std::move(row));
    }
    g.setCell(0, contacts + 1, QStringLiteral(">>"));
}

} // namespace

// Loads the file in a process of its own, so the peak memory is the loading program's.
int loadOnly(const QString &path)
{
    double best = 1e300;
    double peak = 0;
    bool ok = true;
    for (int run = 0; run < 5; ++run) {
        StringGrid loaded; // a fresh grid each run, freed outside the timing
        const double ms = zvkbench::bestMs(1, [&] { gridfile::load(loaded, path); });
        best = std::min(best, ms);
        if (run == 0)
            peak = zvkbench::peakRssMb();
        ok = ok && loaded.rowCount() == 100'002;
    }
    zvkbench::report("grid_load_100k_ms", best, "ms");
    zvkbench::report("grid_peak_rss_100k_mb", peak, "MB");
    return ok ? 0 : 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--load"))
        return loadOnly(args[2]);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.zvd"));
    {
        StringGrid g;
        fillLog(g, 100'000);
        const double save = zvkbench::bestMs(5, [&] { gridfile::save(g, path); });
        zvkbench::report("grid_save_100k_ms", save, "ms");
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), path});
    child.waitForFinished(-1);
    return child.exitCode();
}
