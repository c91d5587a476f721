#pragma once
// Helpers of the benchmarks that drive the program's windows (offscreen).
#include "app/startup_sequence.h"
#include "core/grid_file.h"
#include "core/logbook.h"
#include "core/logbook_config.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_browser.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "support/source_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace zvkbench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Offscreen, with the source tree's shipped data, unless the environment says otherwise.
inline void offscreenWithSourceData()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("ZVK_DATA_DIR"))
        qputenv("ZVK_DATA_DIR", zvktest::sourceData().toLocal8Bit());
}

// The bench's own program folder (its config.ini, an empty logs/), a log book and a
// scripted prompter, installed as the program's context while it lives.
struct BenchProgram
{
    BenchProgram()
    {
        folder.prepare(QString());
        QDir(dir.path()).mkpath(QStringLiteral("logs"));
        logs = dir.filePath(QStringLiteral("logs"));
        ctx.folder = &folder;
        ctx.prompter = &prompter;
        ctx.book = &book;
        zvk::setApp(&ctx);
    }
    ~BenchProgram() { zvk::setApp(nullptr); }
    BenchProgram(const BenchProgram &) = delete;
    BenchProgram &operator=(const BenchProgram &) = delete;

    QTemporaryDir dir;
    zvk::DataFolder folder{dir.path()};
    QString logs;
    zvk::ScriptedPrompter prompter;
    zvk::LogBook book;
    zvk::AppContext ctx;
};

// Runs the event loop until nothing is left for it: posted events delivered, queued
// calls run, the windows painted.
inline void untilIdle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The program started as main() starts it; nullptr when it does not start.
inline TForm1 *startProgram()
{
    zvk::StartupOptions o;
    o.sleep = [](int) {};
    o.showModal = [](QDialog *) {};
    TForm1 *w = zvk::runStartup(o);
    if (w)
        untilIdle();
    return w;
}

inline QString writeLogBook(const QString &logs, const QString &name, const zvk::ExpeditionSettings &settings,
                            const zvk::StringGrid &grid)
{
    zvk::LogBookConfig cfg;
    cfg.create(settings, zvk::defaultBands(), zvk::defaultModes(), 0);
    cfg.setPath(logs + u'/' + name + QStringLiteral(".zde"));
    cfg.save();
    zvk::gridfile::save(grid, cfg.rutazvd());
    return cfg.rutazvd();
}

// Opens an entry of the browser as the operator does: the browser shown, the entry
// picked, "&Abrir Log" clicked.
inline void openThroughBrowser(const QString &entry)
{
    TForm19 *b = zvk::app().forms.Form19;
    b->show();
    b->FormShow();
    const auto items = b->ListBox1->findItems(entry, Qt::MatchExactly);
    if (items.size() != 1) {
        std::fprintf(stderr, "bench: %s is not in the browser\n", qPrintable(entry));
        std::exit(1);
    }
    b->ListBox1->setCurrentItem(items.first());
    QTest::mouseClick(b->SpeedButton1, Qt::LeftButton);
}

// The longest the event loop does not answer while it runs: a timer beats every 5 ms and
// the longest gap between beats is the longest freeze. `counts`, when given, says at the
// end of a gap whether it is one to count.
class FreezeWatch
{
public:
    explicit FreezeWatch(std::function<bool()> counts = {})
    {
        QObject::connect(&m_beat, &QTimer::timeout, [this, counts] {
            if (!counts || counts())
                m_longest = std::max(m_longest, msSince(m_tick));
            m_tick = Clock::now();
        });
        m_tick = Clock::now();
        m_beat.start(5);
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_beat;
    Clock::time_point m_tick;
    double m_longest = 0;
};

} // namespace zvkbench
