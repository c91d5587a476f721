#include "support/run_tool.h"
#include "support/temp_folder.h"

#include <QFile>
#include <sys/stat.h>
#include <gtest/gtest.h>

using zvktest::runTool;

TEST(ZvkTool, GridRoundtripRewritesTheSameBytes)
{
    zvktest::TempFolder t;
    const QByteArray file = "2\r\n2\r\n1\r\n200\r\n-1\r\nNumeral\r\n>>\r\nDirecci\xF3n\r\n\x80\r\n";
    t.write("in.zvd", file);
    const auto r = runTool({"grid-roundtrip", t.file("in.zvd"), t.file("out.zvd")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(t.read("out.zvd"), file);
    // Empty lines after the last cell are no part of the grid; other text is refused.
    t.write("blank.zvd", file + "\r\n");
    const auto blank = runTool({"grid-roundtrip", t.file("blank.zvd"), t.file("blank-out.zvd")});
    EXPECT_EQ(blank.exitCode, 0) << blank.err.toStdString();
    EXPECT_EQ(t.read("blank-out.zvd"), file);
    t.write("more.zvd", file + "\r\nmas\r\n");
    EXPECT_EQ(runTool({"grid-roundtrip", t.file("more.zvd"), t.file("o3.zvd")}).exitCode, 1);
    t.write("bad.zvd", "x\r\n");
    EXPECT_EQ(runTool({"grid-roundtrip", t.file("bad.zvd"), t.file("o2.zvd")}).exitCode, 1);
    EXPECT_EQ(runTool({"grid-roundtrip", t.file("in.zvd")}).exitCode, 2);
}

// The tool reads only a regular file of a log's size: a named pipe or a link to /dev/zero
// is refused at once rather than read without end.
TEST(ZvkTool, GridRoundtripRefusesPipesAndDevices)
{
    zvktest::TempFolder t;
    ASSERT_EQ(::mkfifo(QFile::encodeName(t.file("pipe.zvd")), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", t.file("zero.zvd")));
    for (const char *name : {"pipe.zvd", "zero.zvd"}) {
        const auto r = runTool({"grid-roundtrip", t.file(name), t.file("out.zvd")});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(name[0] == 'p' ? "tubería" : "dispositivo"))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(t.file("out.zvd")));
    }
}

TEST(ZvkTool, IniGetAndSet)
{
    zvktest::TempFolder t;
    const QString ini = t.file("config.ini");
    EXPECT_EQ(runTool({"ini-set", ini, "Callsign", "EA4ABC"}).exitCode, 0);
    EXPECT_EQ(runTool({"ini-get", ini, "callsign"}).out, QStringLiteral("EA4ABC\n"));
    EXPECT_EQ(runTool({"ini-get", ini, "Missing"}).out, QStringLiteral("\n"));
    EXPECT_EQ(t.read("config.ini"), QByteArray("[section 1]\r\nCallsign=EA4ABC\r\n"));
}
