// The log grid file with 100,000 contacts: save time, load time, peak memory.
#include "bench_logs.h"
#include "bench_util.h"
#include "core/grid_file.h"
#include "core/log_columns.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace zvk;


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
        zvkbench::fillLog(g, 100'000);
        const double save = zvkbench::bestMs(5, [&] { gridfile::save(g, path); });
        zvkbench::report("grid_save_100k_ms", save, "ms");
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), path});
    child.waitForFinished(-1);
    return child.exitCode();
}
