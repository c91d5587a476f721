// zvk-tool rescore: a contest log book on disk scored as the contest panel shows it.
#include "support/logbook_fixtures.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook_config.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace zvk;

TEST(RescoreTool, PrintsTheScoreGridAndTheLabel)
{
    zvktest::TempFolder dir;
    QDir(dir.path()).mkdir("logs");
    dir.write("dxfile.dat", "Spain:14:37:EU:40.4:3.7:-1:EA:EA;\r\nGermany:14:28:EU:51:-10:-1:DL:DL;\r\n");

    ExpeditionSettings s = zvktest::contestSettings("CQ");
    LogBookConfig cfg;
    cfg.create(s, defaultBands(), defaultModes(), 0);
    cfg.setLine(26, "20M"); // a stored table: 20M took column 1 earlier
    cfg.setLine(34, "9");
    cfg.setPath(dir.file("logs/CQ.zde"));
    ASSERT_TRUE(cfg.save());

    // The worked example: S on 40M, another entity on 40M, S again on 40M, S on 20M.
    StringGrid g(logcol::kCount, 6);
    const char *rows[][4] = {{"EA1ABC", "40M", "59 MU", "EA"}, {"DL1XYZ", "40M", "59 12", "DL"},
                             {"EA1ABC", "40M", "59 MU", "EA"}, {"EA1ABC", "20M", "59 MU", "EA"}};
    for (int r = 1; r <= 4; ++r) {
        g.setCell(logcol::Numeral, r, QString::number(r));
        g.setCell(logcol::Distintivo, r, rows[r - 1][0]);
        g.setCell(logcol::Fecha, r, "2026/05/01");
        g.setCell(logcol::Banda, r, rows[r - 1][1]);
        g.setCell(logcol::RstR, r, rows[r - 1][2]);
        g.setCell(logcol::DXCC, r, rows[r - 1][3]);
    }
    g.setCell(0, 5, ">>");
    ASSERT_TRUE(gridfile::save(g, dir.file("logs/CQ.zvd")));

    QProcess p;
    p.start(qEnvironmentVariable("ZVK_TOOL"), {"rescore", dir.file("logs/CQ.zde")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              "B\t20M\t40M\t\t\t\t\t\tT\t\n"
              "P\t1\t4\t\t\t\t\t\t5\t\n"
              "M\t2\t3\t\t\t\t\t\t5\t\n"
              "total=PUNTOS: 25\n");
}

TEST(RescoreTool, DamagedLogIsReported)
{
    zvktest::TempFolder dir;
    dir.write("X.zde", "X\r\n");
    QProcess p;
    p.start(qEnvironmentVariable("ZVK_TOOL"), {"rescore", dir.file("X.zde")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}
