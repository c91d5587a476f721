#include "support/run_tool.h"
#include "support/temp_folder.h"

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
    t.write("bad.zvd", "x\r\n");
    EXPECT_EQ(runTool({"grid-roundtrip", t.file("bad.zvd"), t.file("o2.zvd")}).exitCode, 1);
    EXPECT_EQ(runTool({"grid-roundtrip", t.file("in.zvd")}).exitCode, 2);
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
