// The developer tool's look-up and distance commands.
#include "support/temp_folder.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Exit code and standard output of one run of the tool; code stays -1 when the process does not
// finish in time.
struct ToolRun
{
    int code = -1;
    QStringList lines;
};

// Runs the program named by the ZVK_TOOL environment variable with args and waits up to 30
// seconds; on a timeout or a failed start it returns code -1 and no lines.
ToolRun tool(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("ZVK_TOOL"), args);
    ToolRun r;
    if (!p.waitForFinished(30000))
        return r;
    r.code = p.exitCode();
    // SkipEmptyParts drops the empty piece after the last line end, so lines holds only the
    // printed lines.
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return r;
}

} // namespace

// The call is given in lower case and still resolves to EA8, so the look-up does not depend on
// letter case; the ten key=value lines come in a fixed order.
TEST(GeoTool, LookupPrintsTheTenFieldsInOrder)
{
    const ToolRun r = tool({QStringLiteral("lookup"), QStringLiteral("ea8abc")});
    ASSERT_EQ(r.code, 0);
    const QStringList expected = {
        QStringLiteral("prefijo=EA8"), QStringLiteral("nombre=Canary Islands"),
        QStringLiteral("itu=36"),      QStringLiteral("cq=33"),
        QStringLiteral("conti=AF"),    QStringLiteral("locator=IL28bh"),
        QStringLiteral("lati=28.32"),  QStringLiteral("longi=-15.85"),
        QStringLiteral("huso=-0.0"),   QStringLiteral("dxcc=EA8")};
    EXPECT_EQ(r.lines, expected);
}

// Calls every logger places right: the country file's whole calls, the location part of
// a portable call (not /P, /M, /QRP, a rover's /R or a call-area digit, which only moves
// the call within its country), KG4 of the USA; a maritime or aeronautical mobile (/MM,
// /AM) is in no entity.
TEST(GeoTool, LookupOfWholeCallsAndPortableCalls)
{
    struct Case
    {
        const char *call, *nombre, *prefijo;
    };
    // Contrasts worth keeping: KG4 with a two-letter suffix is Guantanamo Bay while one or three
    // letters stay in the USA, a 4U1 call not in the whole-call list falls back to the 4U prefix,
    // and a whole-call match prints the whole call as prefijo.
    const Case cases[] = {
        {"4U1UN", "United Nations HQ", "4U1UN"},    {"4u1itu", "ITU HQ", "4U1ITU"},
        {"4U1GSC", "Italy", "4U"},                   {"DL1ABC/EA8", "Canary Islands", "EA8"},
        {"EA8/DL1ABC", "Canary Islands", "EA8"},     {"DL1ABC/P", "Fed. Rep. of Germany", "DL"},
        {"EA8ABC/M", "Canary Islands", "EA8"},       {"EA8ABC/MM", "", ""},
        {"EA8ABC/AM", "", ""},                       {"DL1ABC/QRP", "Fed. Rep. of Germany", "DL"},
        {"W1AW/4", "United States of America", "W"}, {"VK2/DL1XYZ/MM", "", ""},
        {"W2ICC/R", "United States of America", "W"}, {"UA9ABC/6", "European Russia", "U"},
        {"KG4ABC", "United States of America", "K"}, {"KG4A", "United States of America", "K"},
        {"KG4AB", "Guantanamo Bay", "KG4"},          {"KG4AC", "Guantanamo Bay", "KG4AC"},
        {"W1AW/KG4", "Guantanamo Bay", "W1AW/KG4"},  {"EA4ABC", "Spain", "EA"},
    };
    for (const Case &c : cases) {
        const ToolRun r = tool({QStringLiteral("lookup"), QString::fromLatin1(c.call)});
        ASSERT_EQ(r.code, 0) << c.call;
        // Checking the count first keeps the indexed reads in range; an /MM or /AM call still
        // prints all ten lines, with empty values.
        ASSERT_EQ(r.lines.size(), 10) << c.call;
        EXPECT_EQ(r.lines[1], QStringLiteral("nombre=") + QLatin1String(c.nombre)) << c.call;
        EXPECT_EQ(r.lines[0], QStringLiteral("prefijo=") + QLatin1String(c.prefijo)) << c.call;
    }
}

TEST(GeoTool, LookupOnElevenMetresGivesTheDivision)
{
    // The folder holds a one-line dxfile.dat, a one-line divisiones.csv and an empty dxclist.qdx,
    // and --data points the tool at it, so the result rests only on these lines.
    zvktest::TempFolder dir;
    dir.write(QStringLiteral("dxfile.dat"), "Spain:14:37:EU:40.32:3.43:-1.0:EA:EA;\r\n");
    dir.write(QStringLiteral("divisiones.csv"), "30,Spain,EU,IN80dk\r\n");
    dir.write(QStringLiteral("dxclist.qdx"), "");
    // With band 11M the leading "30" of the call matches divisiones.csv, giving prefijo, dxcc and
    // the locator IN80dk from it; the test expects itu=37, the second number of the Spain line,
    // and huso=1.0 from that line's -1.0.
    const ToolRun r = tool({QStringLiteral("lookup"), QStringLiteral("30AT001"), QStringLiteral("11M"),
                        QStringLiteral("--data"), dir.path()});
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.lines.size(), 10);
    EXPECT_EQ(r.lines[0], "prefijo=30");
    EXPECT_EQ(r.lines[1], "nombre=Spain");
    EXPECT_EQ(r.lines[2], "itu=37");
    EXPECT_EQ(r.lines[5], "locator=IN80dk");
    EXPECT_EQ(r.lines[8], "huso=1.0");
    EXPECT_EQ(r.lines[9], "dxcc=30");
}

// With an empty data folder the tool exits with 1 yet still prints all ten lines, with empty
// values.
TEST(GeoTool, LookupReportsAMissingTable)
{
    zvktest::TempFolder dir;
    const ToolRun r = tool({QStringLiteral("lookup"), QStringLiteral("EA1"), QStringLiteral("--data"), dir.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.lines.size(), 10);
    EXPECT_EQ(r.lines[0], "prefijo=");
}

TEST(GeoTool, DistanceShowsThePanelTexts)
{
    // The single character the tool appends to every bearing text.
    const QString deg = QString(QChar(0x00BA));
    // A four-character locator stands for the centre of its "aa" sub-square, so IN73 and IN73aa
    // are 0 Km apart.
    ToolRun r = tool({QStringLiteral("distance"), QStringLiteral("IN73"), QStringLiteral("IN73aa")});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.lines[0], "distancia=0 Km");

    r = tool({QStringLiteral("distance"), QStringLiteral("IN73aa"), QStringLiteral("JN11ck")});
    ASSERT_EQ(r.code, 0);
    // or_media is the mean of the two bearings: (102 + 107) / 2 = 104.5.
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("distancia=696 Km"), QStringLiteral("or_inicial=102") + deg,
                                    QStringLiteral("or_final=107") + deg, QStringLiteral("or_media=104.5") + deg}));

    // "IN7" is no locator, so the texts show "--" rather than a distance measured from (0, 0).
    r = tool({QStringLiteral("distance"), QStringLiteral("IN73aa"), QStringLiteral("IN7")});
    EXPECT_EQ(r.lines[0], "distancia=--");
    EXPECT_EQ(r.lines[1], "or_inicial=--");
}
