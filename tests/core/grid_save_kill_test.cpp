// A save killed at any moment: the developer's driver saves a large grid file over one that
// holds another log, and is killed with SIGKILL at random moments of its run. The file is
// then always the complete old or the complete new log, and the next save leaves no
// temporary beside it.
#include "core/grid_file.h"
#include "platform/text_file.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

// A log of `rows` contacts whose cells all carry `tag`, so the two logs differ everywhere.
QByteArray bigLog(int rows, const QString &tag)
{
    StringGrid g(30, rows + 2);
    for (int c = 0; c < 30; ++c) {
        g.setColWidth(c, 60 + c);
        g.setCell(c, 0, QStringLiteral("T%1").arg(c));
    }
    for (int r = 1; r <= rows; ++r) {
        g.setCell(0, r, QStringLiteral("%1").arg(r, 5, 10, QLatin1Char('0')));
        for (int c = 1; c < 30; ++c)
            g.setCell(c, r, QStringLiteral("%1-%2-%3").arg(tag).arg(r).arg(c));
    }
    g.setCell(0, rows + 1, QStringLiteral(">>"));
    return gridfile::serialize(g);
}

QStringList temporaries(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*") + QLatin1String(textfile::kTemporaryMark) + u'*'},
                               QDir::Files | QDir::Hidden);
}

} // namespace

TEST(GridSaveKill, FileIsAlwaysTheWholeOldOrTheWholeNewLog)
{
    const QString tool = qEnvironmentVariable("ZVK_TOOL");
    ASSERT_FALSE(tool.isEmpty());
    zvktest::TempFolder t;
    const QByteArray logs[2] = {bigLog(20000, QStringLiteral("A")), bigLog(20000, QStringLiteral("B"))};
    t.write("a.zvd", logs[0]);
    t.write("b.zvd", logs[1]);
    t.write("log.zvd", logs[0]);
    const QString sources[2] = {t.file("a.zvd"), t.file("b.zvd")};
    const QString target = t.file("log.zvd");

    // How long one whole save takes here, so the kills fall across the whole run.
    auto runSave = [&](int which, QProcess &p) {
        p.start(tool, {QStringLiteral("grid-roundtrip"), sources[which], target});
        return p.waitForStarted(30000);
    };
    QElapsedTimer clock;
    clock.start();
    {
        QProcess p;
        ASSERT_TRUE(runSave(1, p));
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    }
    const int runMs = int(std::max<qint64>(clock.elapsed(), 20));
    ASSERT_EQ(t.read("log.zvd"), logs[1]);
    int holds = 1; // which log the file holds

    int kills = 0, endedNew = 0;
    for (int attempt = 0; attempt < 400 && kills < 25; ++attempt) {
        const int next = 1 - holds;
        QProcess p;
        ASSERT_TRUE(runSave(next, p));
        const int delay = int(QRandomGenerator::global()->bounded(runMs + 1));
        if (!p.waitForFinished(delay)) {
            p.kill();
            p.waitForFinished(30000);
            ++kills;
        }
        const QByteArray now = t.read("log.zvd");
        ASSERT_TRUE(now == logs[holds] || now == logs[next])
            << "after a kill at " << delay << " ms the file holds " << now.size() << " bytes, neither log";
        if (now == logs[next]) {
            holds = next;
            ++endedNew;
        }
    }
    EXPECT_GE(kills, 20);
    std::printf("%d kills, the new log in place %d times\n", kills, endedNew);

    // Whatever the kills left, the next save sweeps.
    QProcess p;
    ASSERT_TRUE(runSave(1 - holds, p));
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(t.read("log.zvd"), logs[1 - holds]);
    EXPECT_EQ(temporaries(t.path()), QStringList());
}
