// A backup restored from the menu (offscreen, every question answered yes): an archive of
// 20,000 entries that are not log books. The longest the window does not answer from the
// menu entry until the result box is up, how long that takes, the memory it takes, and the
// result box's size (shown for real and closed as soon as it is up).
#include "app/startup_sequence.h"
#include "bench_util.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "platform/widget_prompter.h"
#include "window_util.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QProcess>

using namespace zvk;

namespace {

// Answers the questions from its queues and shows every message in a real box, which it
// measures and closes once it is up.
class MeasuringPrompter : public ScriptedPrompter
{
public:
    void message(const QString &text) override
    {
        ScriptedPrompter::message(text);
        QTimer::singleShot(0, qApp, [this, text] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                if (text.startsWith(QStringLiteral("Recuperados")))
                    boxSize = box->frameGeometry().size();
                box->accept();
            }
        });
        WidgetPrompter(nullptr).message(text);
    }
    QSize boxSize;
};

bool waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(600'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    zvkbench::offscreenWithSourceData();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    folder.prepare(QString());
    QDir().mkpath(dir.filePath(QStringLiteral("logs")));
    MeasuringPrompter prompter;
    LogBook book;
    AppContext ctx;
    ctx.folder = &folder;
    ctx.prompter = &prompter;
    ctx.book = &book;
    setApp(&ctx);

    const QString archive = dir.filePath(QStringLiteral("notas.csz"));
    QProcess maker;
    maker.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                "    for i in range(20000):\n"
                                "        z.writestr('carpeta/nota_%05d.txt' % i, 'x')\n"),
                 archive});
    if (!maker.waitForFinished(600'000) || maker.exitCode() != 0) {
        std::fprintf(stderr, "bench: the archive could not be made\n");
        return 1;
    }

    TForm1 *w = zvkbench::startProgram();
    if (!w)
        return 1;
    w->show();
    zvkbench::untilIdle();
    QAction *restore = w->findChild<QAction *>(QStringLiteral("RecuperarCopiadeSeguridad1"));
    if (!restore)
        return 1;

    const double rssBefore = zvkbench::rssMb();
    prompter.files.push_back(archive);
    prompter.yesNoAnswers.push_back(true);
    std::optional<zvkbench::FreezeWatch> freeze;
    freeze.emplace();
    const auto t0 = zvkbench::Clock::now();
    QTimer::singleShot(0, restore, &QAction::trigger);
    // The result, shown.
    if (!waitUntil([&] { return !prompter.boxSize.isEmpty(); }))
        return 1;
    const double ms = zvkbench::msSince(t0);
    const double longest = freeze->longestMs();
    freeze.reset();
    std::fprintf(stderr, "told: %s\n", qPrintable(prompter.messages.last()));
    zvkbench::report("window_restore_20000_refused_entries", ms, "ms");
    zvkbench::report("window_restore_20000_refused_entries_longest_freeze", longest, "ms");
    zvkbench::report("window_restore_20000_refused_entries_rss_before", rssBefore, "MB");
    zvkbench::report("window_restore_20000_refused_entries_peak_rss", zvkbench::peakRssMb(), "MB");
    zvkbench::report("window_restore_20000_refused_entries_box_width", prompter.boxSize.width(), "px");
    zvkbench::report("window_restore_20000_refused_entries_box_height", prompter.boxSize.height(), "px");
    w->close();
    delete w;
    setApp(nullptr);
    return 0;
}
