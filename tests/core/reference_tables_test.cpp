// Reference files, entity and CB division look-ups, local time.
#include "core/reference_tables.h"

#include "core/geodesy.h"
#include "platform/numbers.h"

#include "platform/codepage.h"
#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

// The look-up tests show the ':'-separated fields: name, CQ zone, ITU zone, continent, latitude,
// longitude with west positive, time offset whose sign is turned on reading, DXCC, and a prefix
// ended by ';'.
const char *kSpain = "Spain:                    14:  37:  EU:   40.37:     4.88:    -1.0:  EA:  EA;";
// Its prefix EA8 starts with Spain's EA, so this pair tests longest-prefix matching.
const char *kCanary = "Canary Islands:           33:  36:  AF:   28.32:    15.85:     0.0:  EA8: EA8;";

// Converts each narrow literal as Latin-1 into one table line.
QStringList lines(std::initializer_list<const char *> l)
{
    QStringList r;
    for (const char *s : l)
        r << QString::fromLatin1(s);
    return r;
}

} // namespace

// --- Entity look-up -------------------------------------------------------------

TEST(EntityLookup, LongestPrefixWinsWhateverTheOrder)
{
    // Tries both orders of the two rows, so a match cannot depend on which row comes first.
    for (bool spainFirst : {true, false}) {
        ReferenceTables t;
        t.setPrefixLines(spainFirst ? lines({kSpain, kCanary}) : lines({kCanary, kSpain}));
        struct Case { const char *call; const char *prefijo; };
        // Matching ignores case ("ea8abc", "Ea8"), and a call equal to a prefix matches it. A call
        // that no prefix starts, and the empty call, give an empty prefix.
        for (const Case c : {Case{"EA8ABC", "EA8"}, Case{"EA1XYZ", "EA"}, Case{"ea8abc", "EA8"},
                             Case{"Ea8", "EA8"}, Case{"EA", "EA"}, Case{"E7AA", ""}, Case{"", ""}}) {
            EXPECT_EQ(t.damedatosindi(QString::fromLatin1(c.call)).prefijo, QString::fromLatin1(c.prefijo))
                << c.call << (spainFirst ? " (Spain first)" : " (Canary first)");
        }
    }
}

TEST(EntityLookup, FillsTheRecordWithTurnedSigns)
{
    ReferenceTables t;
    t.setPrefixLines(lines({"Westland:  5: 8: NA: 10.0: 15.5: 4: WL: W1;",
                            "Eastland:  6: 9: AS: -20.5: -120: -5.5: EL: E1;",
                            "Zero:  1: 2: AF: 0: 0: 0: ZR: Z1;"}));
    // Longitude and offset come back with their signs turned as text: 15.5 gives "-15.5", -120
    // gives "120" and 0 gives "-0". The sign is added or removed, not computed.
    const datosindi w = t.damedatosindi(u"W1ABC");
    EXPECT_EQ(w.prefijo, "W1");
    EXPECT_EQ(w.nombre, "Westland");
    EXPECT_EQ(w.itu, "8");
    EXPECT_EQ(w.cq, "5");
    EXPECT_EQ(w.conti, "NA");
    EXPECT_EQ(w.lati, "10.0");
    EXPECT_EQ(w.longi, "-15.5"); // west positive in the file, east positive here
    EXPECT_EQ(w.huso, "-4");
    EXPECT_EQ(w.dxcc, "WL");
    // The locator is derived from the position after its sign was turned.
    EXPECT_EQ(w.locator, latlong_to_maidenhead(10.0, -15.5));

    const datosindi e = t.damedatosindi(u"E1X");
    EXPECT_EQ(e.longi, "120");
    EXPECT_EQ(e.huso, "5.5");
    const datosindi z = t.damedatosindi(u"Z1");
    EXPECT_EQ(z.longi, "-0");
    EXPECT_EQ(z.huso, "-0");

    // The imports' copy: columns unchanged, no locator; the cluster copy adds the locator.
    const datosindi raw = t.damedatosindiRaw(u"W1ABC");
    EXPECT_EQ(raw.longi, "15.5");
    EXPECT_EQ(raw.huso, "4");
    EXPECT_EQ(raw.locator, "");
    const datosindi cl = t.damedatosindiCluster(u"W1ABC");
    EXPECT_EQ(cl.longi, "15.5");
    EXPECT_EQ(cl.locator, w.locator);
}

TEST(EntityLookup, TopRowWinsAmongEqualPrefixes)
{
    ReferenceTables t;
    // Both rows match K1ABC with one-character prefixes, the lower one written in lower case, and
    // the upper row is taken.
    t.setPrefixLines(lines({"Upper:5:8:NA:40:100:5:K:K;", "Lower:4:7:NA:35:90:6:K2:k;"}));
    EXPECT_EQ(t.damedatosindi(u"K1ABC").nombre, "Upper");
}

TEST(EntityLookup, OddLinesDoNotDisturbTheTable)
{
    ReferenceTables t;
    // A line without ';' has an empty prefix; a blank line gives an empty row; a prefix
    // longer than five characters can never match; blanks and tabs leave the prefix.
    t.setPrefixLines(lines({"No semicolon:1:2:EU:1:1:0:NS:NS", "", "Long:1:2:EU:1:1:0:LG:ABCDEF;",
                            "Spaced:14:37:EU:40:4:-1:SP: S\tP ; comment", kSpain}));
    // Five lines and a last empty row make six rows; each line becomes one row whatever it holds.
    EXPECT_EQ(t.prefixes().rowCount(), 6); // one row per line and a last empty row
    // The line without ';' leaves its prefix column empty, so no call can match it.
    EXPECT_EQ(t.prefixes().cell(8, 0), "");
    EXPECT_EQ(t.prefixes().cell(0, 0), "No semicolon");
    // Row 4 is kSpain, so a good line read after odd ones still lands in its own row with its
    // columns in place.
    EXPECT_EQ(t.prefixes().cell(0, 4), "Spain"); // blanks kept in the name only
    EXPECT_EQ(t.prefixes().cell(7, 4), "EA");
    EXPECT_TRUE(t.damedatosindi(u"").isEmpty());
    EXPECT_TRUE(t.damedatosindi(u"NS1").isEmpty());
    // The call has seven characters, and the only prefix it starts with has six, which is never
    // matched.
    EXPECT_TRUE(t.damedatosindi(u"ABCDEFG").isEmpty());
    // The blanks and tab around "S\tP" are dropped, giving the prefix SP, and " comment" after ';'
    // is ignored.
    EXPECT_EQ(t.damedatosindi(u"SP9X").nombre, "Spaced");
    EXPECT_EQ(t.damedatosindi(u"EA4").nombre, "Spain");
}

TEST(EntityLookup, PrefixesOfAnyCharacters)
{
    ReferenceTables t;
    // The longer of two matching prefixes wins for non-Latin characters too. A call that starts
    // with only the second character matches nothing.
    t.setPrefixLines({QString::fromUtf8("Wide:1:2:AS:1:1:0:WD:\u4E2D\u56FD;"),
                      QString::fromUtf8("Narrow:1:2:AS:1:1:0:NR:\u4E2D;"),
                      QString::fromUtf8("Cyrillic:1:2:EU:1:1:0:CY:\u0416;")});
    EXPECT_EQ(t.damedatosindi(QString::fromUtf8("\u4E2D\u56FD1")).nombre, "Wide");
    EXPECT_EQ(t.damedatosindi(QString::fromUtf8("\u4E2DX")).nombre, "Narrow");
    EXPECT_EQ(t.damedatosindi(QString::fromUtf8("\u0416A")).nombre, "Cyrillic");
    EXPECT_TRUE(t.damedatosindi(QString::fromUtf8("\u56FD")).isEmpty());
}

TEST(EntityLookup, RowWithoutPositionHasNoLocator)
{
    ReferenceTables t;
    // A latitude and longitude that are not numbers still give the entity, but no locator.
    t.setPrefixLines(lines({"Nowhere:1:2:EU:x:y:0:NW:NW;"}));
    const datosindi d = t.damedatosindi(u"NW1");
    EXPECT_EQ(d.nombre, "Nowhere");
    EXPECT_EQ(d.locator, "");
}

// --- Files ------------------------------------------------------------------------

TEST(ReferenceFiles, ReadByteOrderMarksAndTheCodePage)
{
    zvktest::TempFolder dir;
    const QString name = QString::fromUtf8("España");
    const QString line = name + QStringLiteral(":14:37:EU:40.37:4.88:-1.0:EA:EA;");
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    struct Case { const char *file; QByteArray bytes; };
    // The same line is encoded three ways: Windows-1252 with CRLF, UTF-8 after its byte order mark
    // with LF, and UTF-16LE after its byte order mark with CRLF. "España" must read back with its
    // ñ from each.
    const Case cases[] = {
        {"cp1252.dat", cp1252::encode(line) + "\r\n"},
        {"utf8.dat", QByteArray("\xEF\xBB\xBF") + line.toUtf8() + "\n"},
        {"utf16.dat", QByteArray("\xFF\xFE") + QByteArray(utf16(line + QStringLiteral("\r\n")))},
    };
    for (const Case &c : cases) {
        dir.write(QString::fromLatin1(c.file), c.bytes);
        ReferenceTables t;
        ASSERT_TRUE(t.loadPrefixes(dir.file(QString::fromLatin1(c.file)))) << c.file;
        // One line and the last empty row make two rows.
        EXPECT_EQ(t.prefixes().rowCount(), 2) << c.file;
        EXPECT_EQ(t.damedatosindi(u"EA1").nombre, name) << c.file;
    }
}

TEST(ReferenceFiles, EachFileLoadsOnItsOwn)
{
    zvktest::TempFolder dir;
    dir.write(QStringLiteral("dxfile.dat"), QByteArray(kSpain) + "\r\n" + kCanary + "\r\n");
    dir.write(QStringLiteral("dxclist.qdx"), "EA4RCH;dx.example.net;8000;\r\n");
    ReferenceTables t;
    // loadFolder returns the names of the files it could not find and loads the others.
    const QStringList missing = t.loadFolder(dir.path());
    EXPECT_EQ(missing, QStringList{QStringLiteral("divisiones.csv")});
    EXPECT_EQ(t.damedatosindi(u"EA8AA").nombre, "Canary Islands");
    // One cluster line and the last empty row make two rows. Cluster fields are split at ';', so
    // column 0 holds the first field and column 2 the third.
    EXPECT_EQ(t.clusters().rowCount(), 2);
    EXPECT_EQ(t.clusters().cell(0, 0), "EA4RCH");
    EXPECT_EQ(t.clusters().cell(2, 0), "8000");
    // Without divisiones.csv the division table holds only its empty row, and look-ups give "N/A".
    EXPECT_EQ(t.divisions().rowCount(), 1);
    EXPECT_EQ(t.datosdivision(u"30Z").nombre, "N/A");

    // Only the prefix table missing: the other two still load.
    QFile::remove(dir.file(QStringLiteral("dxfile.dat")));
    dir.write(QStringLiteral("divisiones.csv"), "30,Spain,EU,IN80dk\r\n");
    ReferenceTables u;
    EXPECT_EQ(u.loadFolder(dir.path()), QStringList{QStringLiteral("dxfile.dat")});
    // "30ABC" gives division 30, read from its first three characters "30A".
    EXPECT_EQ(u.datosdivision(u"30ABC").nombre, "Spain");
    EXPECT_EQ(u.clusters().cell(1, 0), "dx.example.net");
}

TEST(ReferenceFiles, ShippedTablesLoad)
{
    ReferenceTables t;
    // An empty list of missing files means every shipped file was found.
    EXPECT_TRUE(t.loadFolder(zvktest::sourceData()).isEmpty());
    struct Case { const char *call; const char *dxcc; const char *nombre; };
    for (const Case c : {Case{"EA4ABC", "EA", "Spain"}, Case{"EA6XY", "EA6", "Balearic Islands"},
                         Case{"EA8AA", "EA8", "Canary Islands"}, Case{"EA9X", "EA9", "Ceuta & Melilla"},
                         Case{"EC1AA", "EA", "Spain"}, Case{"DL1ABC", "DL", "Fed. Rep. of Germany"},
                         Case{"K1ABC", "K", "United States of America"}, Case{"JA1XYZ", "JA", "Japan"}}) {
        const datosindi d = t.damedatosindi(QString::fromLatin1(c.call));
        EXPECT_EQ(d.dxcc, QString::fromLatin1(c.dxcc)) << c.call;
        EXPECT_EQ(d.nombre, QString::fromLatin1(c.nombre)) << c.call;
        // Each look-up in the shipped table gives a six-character locator.
        EXPECT_EQ(d.locator.size(), 6) << c.call;
    }
    EXPECT_GT(t.divisions().rowCount(), 10);
    EXPECT_GT(t.clusters().rowCount(), 2);
    // Division 30 is Spain, with its zones and offset taken from the prefix-table entity of that
    // name.
    const datosindi es = t.datosdivision(u"30AT001");
    EXPECT_EQ(es.nombre, "Spain");
    EXPECT_EQ(es.cq, "14");
    EXPECT_EQ(es.huso, "1.0");
}

// --- Whole calls and portable calls ------------------------------------------------

TEST(EntityLookup, WholeCallsPortableCallsAndKg4)
{
    ReferenceTables t;
    // Rows whose prefix starts with '=' match only the whole call, and that call then becomes the
    // prefijo.
    t.setPrefixLines(lines({"Italy:15:28:EU:42.82:-12.58:-1.0:I:4U;", "Italy:15:28:EU:42.82:-12.58:-1.0:I:I;",
                            "United Nations HQ:5:8:NA:40.75:73.97:5.0:4U1U:=4U1UN;",
                            "Fed. Rep. of Germany:14:28:EU:51.0:-10.0:-1.0:DL:DL;", kSpain, kCanary,
                            "United States:5:8:NA:37.60:91.87:5.0:K:K;",
                            "Guantanamo Bay:8:11:NA:20.00:75.00:5.0:KG4:KG4;",
                            "Guantanamo Bay:8:11:NA:20.00:75.00:5.0:KG4:=W1AW/KG4;",
                            "United States:4:7:NA:37.60:91.87:5.0:K:=KG4DFX;"}));
    struct Case
    {
        const char *call, *nombre, *prefijo;
    };
    // "4U1UNX" is not a whole-call match, so the prefix 4U places it in Italy. A location may come
    // before or after a slash. /P, /M, /QRP or a digit keeps the home entity, and an unknown
    // location falls back to the home call. Among these KG4 calls only the five-character KG4AB
    // goes to Guantanamo Bay, while KG4ABC and KG4A stay with K. The whole-call rows for KG4DFX
    // and W1AW/KG4 override both.
    const Case cases[] = {
        {"4U1UN", "United Nations HQ", "4U1UN"}, {"4U1GSC", "Italy", "4U"},
        {"4U1UNX", "Italy", "4U"},               // a whole call, not a prefix
        {"DL1ABC/EA8", "Canary Islands", "EA8"}, {"EA8/DL1ABC", "Canary Islands", "EA8"},
        {"dl1abc/ea8", "Canary Islands", "EA8"}, {"DL1ABC/P", "Fed. Rep. of Germany", "DL"},
        {"DL1ABC/M", "Fed. Rep. of Germany", "DL"}, {"DL1ABC/QRP", "Fed. Rep. of Germany", "DL"},
        {"DL1ABC/7", "Fed. Rep. of Germany", "DL"}, {"EA8ABC/P", "Canary Islands", "EA8"},
        {"DL1ABC/XX9", "Fed. Rep. of Germany", "DL"}, // a location in no entity: the home call's
        {"KG4ABC", "United States", "K"},        {"KG4A", "United States", "K"},
        {"KG4AB", "Guantanamo Bay", "KG4"},      {"KG4DFX", "United States", "KG4DFX"},
        {"W1AW/KG4", "Guantanamo Bay", "W1AW/KG4"}, {"K1ABC/KG4", "Guantanamo Bay", "KG4"},
    };
    for (const Case &c : cases) {
        const QString call = QString::fromLatin1(c.call);
        EXPECT_EQ(t.damedatosindi(call).nombre, QLatin1String(c.nombre)) << c.call;
        EXPECT_EQ(t.damedatosindi(call).prefijo, QLatin1String(c.prefijo)) << c.call;
        // The imports' and the cluster's copies place the call alike.
        EXPECT_EQ(t.damedatosindiRaw(call).nombre, QLatin1String(c.nombre)) << c.call;
        EXPECT_EQ(t.damedatosindiCluster(call).nombre, QLatin1String(c.nombre)) << c.call;
    }
    // A whole call's own zones.
    EXPECT_EQ(t.damedatosindi(u"KG4DFX").cq, "4");
}

// Rovers keep their home entity ("/R" after the call is no Russian location); a station at
// sea or in the air is in no entity; a lone call-area digit places the call in that area
// of its own country, which moves a Russian call between European and Asiatic Russia.
TEST(EntityLookup, RoversMaritimeAndCallAreas)
{
    ReferenceTables t;
    t.setPrefixLines(lines({"European Russia:16:29:EU:53.65:-41.37:-4.0:UA:R;",
                            "European Russia:16:29:EU:53.65:-41.37:-4.0:UA:U;",
                            "Asiatic Russia:17:30:AS:55.88:-84.08:-7.0:UA9:UA9;",
                            "Asiatic Russia:17:30:AS:55.88:-84.08:-7.0:UA9:UA0;",
                            "Asiatic Russia:17:30:AS:55.88:-84.08:-7.0:UA9:R9;",
                            "United States:5:8:NA:37.60:91.87:5.0:K:K;", "United States:5:8:NA:37.60:91.87:5.0:K:N;",
                            "United States:5:8:NA:37.60:91.87:5.0:K:W;",
                            "Fed. Rep. of Germany:14:28:EU:51.0:-10.0:-1.0:DL:DL;",
                            "South Cook Islands:32:62:OC:-21.93:157.95:10.0:E5:E5;",
                            "Thailand:26:49:AS:12.60:-99.70:-7.0:HS:E2;", kSpain, kCanary}));
    struct Case { const char *call, *nombre; };
    // A call-area suffix places the call as if that digit were its own area digit: UA9ABC/6 lands
    // where UA6ABC would (European Russia, through U), UA3ABC/0 in Asiatic Russia, EA8ABC/1 in
    // Spain, and E51ABC/2 stays in E5. The order of /P and the digit makes no difference.
    const Case cases[] = {
        // Rovers of VHF contests.
        {"W2ICC/R", "United States"},   {"NF2RS/R", "United States"}, {"W3ICC/R1", "United States"},
        {"K1ABC/R12", "United States"}, {"DL1ABC/R", "Fed. Rep. of Germany"},
        // A prefix before the call is still a location.
        {"R9/DL1ABC", "Asiatic Russia"},
        // At sea, in the air: no entity.
        {"DL1ABC/MM", ""},              {"DL1ABC/AM", ""},            {"EA8/DL1ABC/MM", ""},
        {"dl1abc/mm", ""},
        // Call areas.
        {"UA9ABC/6", "European Russia"}, {"UA9ABC", "Asiatic Russia"}, {"UA3ABC/9", "Asiatic Russia"},
        {"UA3ABC/0", "Asiatic Russia"},  {"R9ABC/3", "European Russia"}, {"UA0ABC/1", "European Russia"},
        {"W1ABC/4", "United States"},    {"DL1ABC/7", "Fed. Rep. of Germany"},
        {"E51ABC/2", "South Cook Islands"}, // the area digit is the 1, not the 5 of E5
        {"EA8ABC/1", "Spain"},           {"EA1ABC/8", "Canary Islands"},
        {"UA9ABC/6/P", "European Russia"}, {"UA9ABC/P/6", "European Russia"},
    };
    for (const Case &c : cases) {
        const QString call = QString::fromLatin1(c.call);
        EXPECT_EQ(t.damedatosindi(call).nombre, QLatin1String(c.nombre)) << c.call;
        EXPECT_EQ(t.damedatosindiRaw(call).nombre, QLatin1String(c.nombre)) << c.call;
        EXPECT_EQ(t.damedatosindiCluster(call).nombre, QLatin1String(c.nombre)) << c.call;
    }
    // No entity is the look-up's empty answer, every field.
    const datosindi &none = t.damedatosindi(u"DL1ABC/MM");
    // The maritime call gives a record whose prefix, DXCC, continent and locator are all empty.
    EXPECT_TRUE(none.prefijo.isEmpty() && none.dxcc.isEmpty() && none.conti.isEmpty() && none.locator.isEmpty());
}

// --- CB divisions ---------------------------------------------------------------

TEST(Division, NumberFromTheFirstThreeCharacters)
{
    struct Case { const char *call; int n; };
    // The number is read from the first three characters only and stops at the first non-digit:
    // "3456AT" gives 345 and "30AT123" gives 30. A leading blank is accepted (" 14A" gives 14),
    // while a minus sign, a leading letter or an empty call gives 0.
    for (const Case c : {Case{"12Z", 12}, Case{"345Z", 345}, Case{"1ZZ", 1}, Case{"ZZ1", 0},
                         Case{"3456AT", 345}, Case{"30AT123", 30}, Case{" 14A", 14}, Case{"", 0},
                         Case{"-12", 0}})
        EXPECT_EQ(damedivision(QString::fromLatin1(c.call)), c.n) << '"' << c.call << '"';
}

TEST(Division, LooksUpTheDivisionTable)
{
    ReferenceTables t;
    t.setPrefixLines(lines({kSpain, "United States:5:8:NA:37.53:91.67:5.0:K:K;"}));
    // Division lines are comma-separated: number, name, continent, locator.
    t.setDivisionLines(lines({"30,Old Spain,EU,IN80aa", "30, Spain ,EU,IN80dk extra",
                              "2,United States,NA,EM27",  "99,Atlantis,AF,", "7,Nowhere,SA,ZZ99zz"}));
    EXPECT_EQ(t.divisions().cell(1, 0), "OldSpain"); // blanks leave every field
    // The locator column keeps "IN80dk" without the text that followed it.
    EXPECT_EQ(t.divisions().cell(3, 1), "IN80dk");

    // Of the two rows for 30, the later one wins. Zones and offset come from the prefix-table
    // entity named Spain (kSpain: CQ 14, ITU 37, offset -1.0 turned to "1.0"), and the position
    // comes from the locator through maidenhead_to_latlong.
    const datosindi es = t.datosdivision(u"30ZZ");
    EXPECT_EQ(es.prefijo, "30");
    EXPECT_EQ(es.dxcc, "30");
    EXPECT_EQ(es.nombre, "Spain"); // the later of two rows "30"
    EXPECT_EQ(es.conti, "EU");
    EXPECT_EQ(es.locator, "IN80dk");
    const auto p = maidenhead_to_latlong(u"IN80dk");
    EXPECT_EQ(es.lati, formatGeneral(p->lat));
    EXPECT_EQ(es.longi, formatGeneral(p->lon));
    EXPECT_EQ(es.itu, "37");
    EXPECT_EQ(es.cq, "14");
    EXPECT_EQ(es.huso, "1.0");

    // A name that lost its blanks still finds its entity.
    const datosindi us = t.datosdivision(u"2AT");
    // "UnitedStates" matches the entity "United States", and its offset 5.0 is turned to "-5.0".
    EXPECT_EQ(us.nombre, "UnitedStates");
    EXPECT_EQ(us.cq, "5");
    EXPECT_EQ(us.huso, "-5.0");

    // A name that is no entity: "N/A" zones, no local time; no locator, no position.
    const datosindi at = t.datosdivision(u"99X");
    EXPECT_EQ(at.itu, "N/A");
    EXPECT_EQ(at.cq, "N/A");
    EXPECT_EQ(at.huso, "");
    EXPECT_EQ(at.lati, "");
    // "ZZ99zz" is a locator that names no position, so the latitude is empty.
    EXPECT_EQ(t.datosdivision(u"7X").lati, ""); // a locator that names no position

    const datosindi none = t.datosdivision(u"ABC");
    // "ABC" gives division 0, which no row has, so the prefix is "0" and the other fields are
    // "N/A".
    EXPECT_EQ(none.prefijo, "0");
    EXPECT_EQ(none.nombre, "N/A");
    EXPECT_EQ(none.conti, "N/A");
    EXPECT_EQ(none.locator, "");
}

// --- Local time -------------------------------------------------------------------

// Offsets of half and quarter hours move the minutes too (India is 5:30 ahead, Nepal 5:45,
// Newfoundland 3:30 behind, the Chatham Islands 12:45 ahead).
TEST(LocalTime, WrapsAroundMidnightWithTheOffsetsMinutes)
{
    // Offsets are decimal hours, and a positive one adds time; the fraction moves the minutes. 5.5
    // adds 5:30 (10:38 → 16:08), 12.75 adds 12:45 (12:00 → 00:45), and -5.5 takes away 5:30 (03:07
    // → 21:37). Only hours and minutes come back, so a change of date does not show.
    struct Case { const char *utc; const char *huso; const char *local; };
    const Case cases[] = {
        {"2026-01-01T23:50:00Z", "1", "00:50"},    {"2026-01-01T00:10:00Z", "-1", "23:10"},
        {"2026-01-01T23:59:00Z", "0", "23:59"},    {"2026-01-01T10:38:00Z", "5.5", "16:08"},
        {"2026-01-01T12:34:00Z", "4.5", "17:04"},  {"2026-01-01T20:05:00Z", "-0", "20:05"},
        {"2026-01-01T03:07:00Z", "-5.5", "21:37"}, {"2026-01-01T22:00:00Z", "14", "12:00"},
        {"2026-01-01T05:00:00Z", "5.75", "10:45"}, {"2026-01-01T01:10:00Z", "-3.5", "21:40"},
        {"2026-01-01T12:00:00Z", "12.75", "00:45"}, {"2026-01-01T18:20:00Z", "9.5", "03:50"},
    };
    for (const Case &c : cases) {
        const QDateTime utc = QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate);
        EXPECT_EQ(damehoralocal(QString::fromLatin1(c.huso), utc), QString::fromLatin1(c.local))
            << c.utc << ' ' << c.huso;
    }
    // An offset that is not a number gives no time.
    EXPECT_FALSE(damehoralocal(u"abc", QDateTime::currentDateTimeUtc()));
}
