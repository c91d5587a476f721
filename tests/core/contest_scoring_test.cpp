// Contest scoring: the linear rescore against a literal row-by-row reference, the worked
// example and the rules' edge cases.
#include "core/contest_scoring.h"
#include "core/log_columns.h"
#include "core/reference_tables.h"
#include "platform/numbers.h"

#include <QRandomGenerator>
#include <limits>
#include <memory>
#include <gtest/gtest.h>

using namespace zvk;
using namespace zvk::scoring;
namespace lc = zvk::logcol;

namespace {

// A prefix table for the tests: Spanish areas, the USA, Germany, Australia, Japan.
const zvk::ReferenceTables &prefixes()
{
    // Built once on first use by the lambda and never freed, so the reference stays valid for the
    // whole run and every look-up shares one table.
    static const zvk::ReferenceTables &t = *[] {
        auto *p = new zvk::ReferenceTables;
        QStringList lines;
        // Spain and the USA appear on several lines that differ only in their last field, so a
        // call with any of those prefixes resolves to the same entity.
        for (const char *l : {"Spain:14:37:EU:40.4:3.7:-1:EA:EA;", "Spain:14:37:EU:40.4:3.7:-1:EA:EB;",
                              "Spain:14:37:EU:40.4:3.7:-1:EA:EC;", "Spain:14:37:EU:40.4:3.7:-1:EA:AM;",
                              "Canary:33:36:AF:28.3:15.8:0:EA8:EA8;", "USA:5:8:NA:37:91:5:K:W;",
                              "USA:5:8:NA:37:91:5:K:K;", "Germany:14:28:EU:51:-10:-1:DL:DL;",
                              "Australia:30:59:OC:-25:-135:-10:VK:VK;", "Japan:25:45:AS:36:-138:-9:JA:JA;",
                              "Canada:5:9:NA:45:75:5:VE:VE;"})
            lines << QString::fromLatin1(l);
        p->setPrefixLines(lines);
        return p;
    }();
    return t;
}

QString lookup(const QString &call)
{
    // Only the entity field is returned. The tests pass this function wherever an entity look-up
    // is taken, and makeLog uses it to fill the entity column.
    return prefixes().damedatosindi(call).dxcc;
}

// A log grid with the given contacts (call, date, band, received report+exchange) and an
// entry row; column 8 holds the entity of the call.
struct Contact
{
    QString call, date, band, rstR;
};

std::unique_ptr<StringGrid> makeLog(const std::vector<Contact> &contacts)
{
    // The grid has titles in row 0, contacts in rows 1 to n, and one last row. With no contacts,
    // that last row stays blank and the grid has only two rows.
    auto grid = std::make_unique<StringGrid>(lc::kCount, int(contacts.size()) + 2);
    StringGrid &g = *grid;
    for (int c = 0; c < lc::kCount; ++c)
        g.setCell(c, 0, lc::titles().at(c));
    for (size_t i = 0; i < contacts.size(); ++i) {
        const int r = int(i) + 1;
        const Contact &k = contacts[i];
        // The serial is the row number padded to five digits, for example row 3 gives "00003".
        g.setCell(lc::Numeral, r, QStringLiteral("%1").arg(r, 5, 10, QLatin1Char('0')));
        g.setCell(lc::Distintivo, r, k.call);
        g.setCell(lc::Fecha, r, k.date);
        g.setCell(lc::Banda, r, k.band);
        g.setCell(lc::RstR, r, k.rstR);
        // The entity is stored as looked up at this point. Tests that overwrite this column later
        // make it disagree with the look-up.
        g.setCell(lc::DXCC, r, lookup(k.call));
    }
    if (!contacts.empty())
        g.setCell(0, g.rowCount() - 1, QStringLiteral(">>"));
    return grid;
}

// Contest values stay text, as typed, so a case can pass something that is not a number, such as
// "x". Districts and Spanish districts default to off, and the Spanish district multiplier
// defaults to "0".
Settings settings(const char *ea, const char *dx, const char *mdx, const char *mmat, int distritos = 0,
                  int distritosea = 0, const char *mea = "0")
{
    Settings s;
    s.puntosea = QString::fromLatin1(ea);
    s.puntosdx = QString::fromLatin1(dx);
    s.multidx = QString::fromLatin1(mdx);
    s.multimatricula = QString::fromLatin1(mmat);
    s.multiea = QString::fromLatin1(mea);
    s.distritos = distritos;
    s.distritosea = distritosea;
    return s;
}

// ---------------------------------------------------------------------------------------
// The literal rule: every contact compared with every later row, the totals summed after
// every step, the label set after every contact.

struct RefTable
{
    // Indexed [column][row]. Row 0 holds the band label of each column, row 1 its points and row 2
    // its multipliers. Column 8 holds the totals; columns 1 to 7 and 9 hold bands.
    QString cell[10][3];
    // Points and multipliers of contacts that have no band or found no free column. They count in
    // the totals but appear in no column. Index 0 is unused.
    qint64 unplaced[3] = {0, 0, 0};
};

// Adds v to row r of the band's column, opening a column for the band if needed, so even a v of 0
// gives the band a column. It fails only when the existing cell is not a whole number.
bool refPlace(RefTable &t, const QString &band, int r, qint64 v)
{
    if (band.isEmpty()) {
        t.unplaced[r] += v;
        return true;
    }
    for (int c = 1; c <= 9; ++c)
        if (t.cell[c][0] == band) {
            if (t.cell[c][r].isEmpty())
                t.cell[c][r] = QStringLiteral("0");
            const auto n = toWholeNumber(t.cell[c][r]);
            if (!n)
                return false;
            t.cell[c][r] = QString::number(*n + v);
            return true;
        }
    // Column 8 is passed over because its row 0 holds the totals label, so the eighth new band
    // lands in column 9.
    for (int c = 1; c <= 9; ++c)
        if (t.cell[c][0].isEmpty()) {
            t.cell[c][0] = band;
            t.cell[c][r] = QString::number(v);
            return true;
        }
    // All nine columns are taken, so the value reaches the totals only through unplaced.
    t.unplaced[r] += v;
    return true;
}

void refSum(RefTable &t, int r)
{
    qint64 s = t.unplaced[r];
    // Cells that are not whole numbers add 0 here instead of failing.
    for (int c : {1, 2, 3, 4, 5, 6, 7, 9})
        s += toWholeNumber(t.cell[c][r]).value_or(0);
    t.cell[8][r] = QString::number(s);
}

QString refLabel(const RefTable &t)
{
    // The score is the points total times the multiplier total; totals of 5 and 5 give "PUNTOS:
    // 25".
    return QStringLiteral("PUNTOS: ")
        + QString::number(toWholeNumber(t.cell[8][1]).value_or(0) * toWholeNumber(t.cell[8][2]).value_or(0));
}

// Scores one row; false on a value that is not a number.
bool refRecalcula(const StringGrid &g, RefTable &t, const Settings &s, const QString &indi, const QString &banda,
                  const QString &fecha, const QString &matricula, int inicio, QString &label)
{
    // The contact's own entity comes from the look-up, but later rows are compared by their stored
    // entity column, which may differ from it.
    const QString dxcc = lookup(indi);
    const bool spanish = isSpanish(dxcc);
    const int rows = g.rowCount();
    auto num = [](const QString &t) { return toInt32(t); };
    // Compared as text, so only the exact string "0" turns the block off. In each block, a contact
    // earns 0 when any later row repeats it, and the entry row counts as a later row here. The
    // block still places that 0 and recomputes the total.
    if (s.multidx != u"0") {
        bool later = false;
        for (int r = inicio + 1; r < rows; ++r)
            if (g.cell(lc::DXCC, r) == dxcc && g.cell(lc::Banda, r) == banda)
                later = true;
        qint64 v = 0;
        if (!later) {
            // A value is parsed only when it is about to be added, so a bad setting fails only on
            // a contact that would earn it. Blocks placed earlier for this row stay in the table.
            if (!num(s.multidx))
                return false;
            v = *num(s.multidx);
        }
        if (!refPlace(t, banda, 2, v))
            return false;
        refSum(t, 2);
    }
    if (s.multimatricula != u"0") {
        bool later = false;
        for (int r = inicio + 1; r < rows; ++r)
            if (damematri(g.cell(lc::RstR, r)) == matricula && g.cell(lc::Banda, r) == banda)
                later = true;
        qint64 v = 0;
        // Only a Spanish call earns the province multiplier. Other calls still place a 0, which
        // gives the band a column.
        if (spanish && !later) {
            if (!num(s.multimatricula))
                return false;
            v = *num(s.multimatricula);
        }
        if (!refPlace(t, banda, 2, v))
            return false;
        refSum(t, 2);
    }
    {
        bool later = false;
        // A repeat for points needs the same call, date and band.
        for (int r = inicio + 1; r < rows; ++r)
            if (g.cell(lc::Distintivo, r) == indi && g.cell(lc::Fecha, r) == fecha && g.cell(lc::Banda, r) == banda)
                later = true;
        qint64 v = 0;
        if (!later) {
            const QString &p = spanish ? s.puntosea : s.puntosdx;
            if (!num(p))
                return false;
            v = *num(p);
        }
        if (!refPlace(t, banda, 1, v))
            return false;
        refSum(t, 1);
    }
    // Only the value 1 switches districts on. Both kinds of district add the DX multiplier value.
    if (s.distritos == 1) {
        qint64 v = 0;
        const QString two = indi.left(2), three = indi.left(3);
        // For W followed by a digit, the district is the first two characters. So W1ABC and W1XYZ
        // share W1, while WA1ABC has no district.
        if (indi.size() >= 2 && indi[0] == u'W' && indi[1].isDigit()) {
            bool later = false;
            for (int r = inicio + 1; r < rows; ++r)
                if (g.cell(lc::Distintivo, r).left(2) == two && g.cell(lc::Banda, r) == banda)
                    later = true;
            if (!later) {
                if (!num(s.multidx))
                    return false;
                v += *num(s.multidx);
            }
        }
        // For VK, VE or JA followed by a digit, the district is the first three characters, for
        // example VK2.
        if (indi.size() >= 3 && (two == u"VK" || two == u"VE" || two == u"JA") && indi[2].isDigit()) {
            bool later = false;
            for (int r = inicio + 1; r < rows; ++r)
                if (g.cell(lc::Distintivo, r).left(3) == three && g.cell(lc::Banda, r) == banda)
                    later = true;
            if (!later) {
                if (!num(s.multidx))
                    return false;
                v += *num(s.multidx);
            }
        }
        if (!refPlace(t, banda, 2, v))
            return false;
        refSum(t, 2);
    }
    if (s.distritosea == 1) {
        qint64 v = 0;
        const QStringList forms = {"EA", "EB", "EC", "EH", "EG", "ED", "AO", "AM"};
        auto eaForm = [&](const QString &c) {
            // Any listed form followed by a digit from 1 to 9 counts. EA1ABC and EB1XYZ are both
            // district 1.
            return c.size() >= 3 && forms.contains(c.left(2)) && c[2] >= u'1' && c[2] <= u'9';
        };
        if (eaForm(indi)) {
            bool later = false;
            for (int r = inicio + 1; r < rows; ++r) {
                const QString &c = g.cell(lc::Distintivo, r);
                // A later call takes the district only if it has a Spanish form too, so DL1XYZ
                // after EA1ABC does not.
                if (eaForm(c) && c[2] == indi[2] && g.cell(lc::Banda, r) == banda)
                    later = true;
            }
            if (!later) {
                if (!num(s.multiea))
                    return false;
                v = *num(s.multiea);
            }
        }
        if (!refPlace(t, banda, 2, v))
            return false;
        refSum(t, 2);
    }
    // The label is refreshed only after a contact whose blocks all succeeded.
    label = refLabel(t);
    return true;
}

struct RefResult
{
    RefTable table;
    bool complete = true;
    // The first row that failed; later failures under skipping do not move it.
    int failedRow = -1;
    // Left unset when scoring stopped before any row had succeeded.
    std::optional<QString> label;
};

RefResult refRescore(const StringGrid &g, RefTable t, const Settings &s, bool skipFailures)
{
    RefResult res;
    // Every labelled band column keeps its label and restarts at "0". An unlabelled column stays
    // empty.
    for (int c = 1; c <= 9; ++c) {
        if (c == 8)
            continue;
        const QString v = t.cell[c][0].isEmpty() ? QString() : QStringLiteral("0");
        t.cell[c][1] = t.cell[c][2] = v;
    }
    t.cell[8][1] = t.cell[8][2] = QStringLiteral("0");
    t.unplaced[1] = t.unplaced[2] = 0;
    QString label;
    bool any = false;
    // The last row is the entry row and is never scored. Each row is scored with itself as inicio,
    // so only later rows can repeat it.
    for (int r = 1; r <= g.rowCount() - 2; ++r) {
        if (!refRecalcula(g, t, s, g.cell(lc::Distintivo, r), g.cell(lc::Banda, r), g.cell(lc::Fecha, r),
                          damematri(g.cell(lc::RstR, r)), r, label)) {
            if (res.complete)
                res.failedRow = r;
            res.complete = false;
            // Stopping returns the table as it stands, with the failing row's earlier blocks
            // applied, and the label left by the last row that succeeded.
            if (!skipFailures) {
                res.table = t;
                if (any)
                    res.label = label;
                return res;
            }
            // Skipping moves on to the next row, and the failing row keeps whatever it added
            // before it failed.
            continue;
        }
        any = true;
    }
    res.table = t;
    // At the end the label is recomputed from the table, so an empty log gives "PUNTOS: 0".
    res.label = refLabel(t);
    return res;
}

RefTable refFrom(const ScoreTable &t)
{
    RefTable r;
    for (int c = 0; c < 10; ++c)
        for (int k = 0; k < 3; ++k)
            r.cell[c][k] = t.cell(c, k);
    return r;
}

void expectSame(const ScoreTable &fast, const RefTable &ref, const std::string &where)
{
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 3; ++r)
            ASSERT_EQ(fast.cell(c, r), ref.cell[c][r]) << where << " cell (" << c << "," << r << ")";
}

// A table with the given bands in columns 1.. (values empty), as a log opened earlier.
ScoreTable tableWithBands(const QStringList &bands)
{
    ScoreTable t;
    // Band i goes to column i+1, with its points and multipliers left empty.
    for (int i = 0; i < bands.size(); ++i)
        t.setCell(i + 1, 0, bands.at(i));
    return t;
}

} // namespace

TEST(Damematri, TakesTheExchangeAfterTheReport)
{
    // The report is cut off the front of the exchange. With "5NN TU" a leading blank stays in the
    // result, and a report with nothing after it gives an empty exchange.
    const std::vector<std::pair<QString, QString>> cases = {
        {"59 MU", "MU"}, {"599 12", "12"}, {"59", ""}, {"", ""}, {"5NN TU", " TU"}, {"599", ""},
        {"59 ", ""},     {"599 MU 12", "MU 12"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(damematri(in), out) << in.toStdString();
}

TEST(Scoring, WorkedRescoreExample)
{
    // Points EA 1, DX 3, DX multiplier 1, province multiplier 1, districts off.
    const auto g = makeLog({{"EA1ABC", "2026/05/01", "40M", "59 MU"},
                                  {"DL1XYZ", "2026/05/01", "40M", "59 12"},
                                  {"EA1ABC", "2026/05/01", "40M", "59 MU"},
                                  {"EA1ABC", "2026/05/01", "20M", "59 MU"}});
    ScoreTable t;
    // Row 1 is repeated by row 3 and earns nothing. On 40M the points are DL1XYZ's 3 plus row 3's
    // 1. The multipliers there are DL, EA and MU, since row 2's "12" is not Spanish, making 3. On
    // 20M there is 1 point and EA plus MU, making 2. Totals are 5 and 5, so the score is 25.
    const RescoreResult r = rescore(*g, t, settings("1", "3", "1", "1"), lookup);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(t.cell(1, 0), "40M");
    EXPECT_EQ(t.cell(1, 1), "4");
    EXPECT_EQ(t.cell(1, 2), "3");
    EXPECT_EQ(t.cell(2, 0), "20M");
    EXPECT_EQ(t.cell(2, 1), "1");
    EXPECT_EQ(t.cell(2, 2), "2");
    EXPECT_EQ(t.cell(8, 1), "5");
    EXPECT_EQ(t.cell(8, 2), "5");
    EXPECT_EQ(r.label, QStringLiteral("PUNTOS: 25"));
}

TEST(Scoring, RepeatsCountOncePerBandAndDate)
{
    struct Case
    {
        const char *name;
        std::vector<Contact> log;
        const char *points, *mults;
    };
    const std::vector<Case> cases = {
        {"same call, band, date", {{"DL1A", "d1", "40M", "59"}, {"DL1A", "d1", "40M", "59"}}, "3", "1"},
        {"two dates", {{"DL1A", "d1", "40M", "59"}, {"DL1A", "d2", "40M", "59"}}, "6", "1"},
        {"two bands", {{"DL1A", "d1", "40M", "59"}, {"DL1A", "d1", "20M", "59"}}, "6", "2"},
        {"same entity twice on one band", {{"DL1A", "d1", "40M", "59"}, {"DL2B", "d1", "40M", "59"}}, "6", "1"},
        {"non-Spanish exchange earns no province", {{"DL1A", "d1", "40M", "59 MU"}}, "3", "1"},
    };
    for (const Case &c : cases) {
        ScoreTable t;
        rescore(*makeLog(c.log), t, settings("1", "3", "1", "1"), lookup);
        EXPECT_EQ(t.cell(8, 1), c.points) << c.name;
        EXPECT_EQ(t.cell(8, 2), c.mults) << c.name;
    }
}

TEST(Scoring, NoMultipliersGivesZeroScore)
{
    ScoreTable t;
    // With both multipliers at "0" their blocks are skipped. The points are 3 + 1 = 4, there are
    // no multipliers, and the score is 0.
    const auto r = rescore(*makeLog({{"DL1A", "d1", "40M", "59"}, {"EA1B", "d1", "20M", "59 MU"}}), t,
                           settings("1", "3", "0", "0"), lookup);
    EXPECT_EQ(t.cell(8, 1), "4");
    EXPECT_EQ(t.cell(8, 2), "0");
    EXPECT_EQ(r.label, QStringLiteral("PUNTOS: 0"));
}

TEST(Scoring, EmptyLogZeroesBandsAndKeepsThem)
{
    ScoreTable t = tableWithBands({"40M", "20M"});
    t.setCell(1, 1, "12");
    t.setCell(2, 2, "3");
    // Labelled columns restart at "0", while the unlabelled column 3 stays empty.
    const auto r = rescore(*makeLog({}), t, settings("1", "3", "1", "1"), lookup);
    EXPECT_EQ(t.cell(1, 0), "40M");
    EXPECT_EQ(t.cell(1, 1), "0");
    EXPECT_EQ(t.cell(2, 2), "0");
    EXPECT_EQ(t.cell(8, 1), "0");
    EXPECT_EQ(t.cell(3, 1), "");
    EXPECT_EQ(r.label, QStringLiteral("PUNTOS: 0"));
}

TEST(Scoring, EighthBandTakesColumnNineAndCountsInTotals)
{
    std::vector<Contact> log;
    const QStringList bands = {"160M", "80M", "40M", "20M", "15M", "10M", "6M", "2M", "70CM"};
    for (const QString &b : bands)
        log.push_back({"DL1A", "d1", b, "59"});
    ScoreTable t;
    // Columns 1 to 7 take 160M to 6M, 2M skips the totals column and goes to 9, and 70CM finds no
    // column.
    rescore(*makeLog(log), t, settings("1", "3", "1", "0"), lookup);
    EXPECT_EQ(t.cell(9, 0), "2M");
    EXPECT_EQ(t.cell(9, 1), "3");
    // 9 bands x 3 points, 9 x 1 multiplier: the ninth band has no column but still counts.
    EXPECT_EQ(t.cell(8, 1), "27");
    EXPECT_EQ(t.cell(8, 2), "9");
}

// Bands of the ADIF table that the log's list lacks take the free columns after the
// stored ones, and beyond the columns still count in the totals.
TEST(Scoring, BandsOutsideTheLogsListTakeFreeColumnsAndCount)
{
    ScoreTable t = tableWithBands({"160M", "80M", "40M", "20M", "15M", "10M"});
    std::vector<Contact> log;
    for (const char *b : {"40M", "630M", "1.25M", "33CM", "2190M", "1.25M"})
        log.push_back({"DL1A", "d1", QString::fromLatin1(b), "59"});
    // 630M takes column 7, and 1.25M skips column 8 for column 9. The first 1.25M is repeated by
    // the last and places 0. 33CM and 2190M go uncolumned. The score is 15 × 5 = 75.
    const auto r = rescore(*makeLog(log), t, settings("1", "3", "1", "0"), lookup);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(t.cell(3, 1), "3");        // 40M, stored
    EXPECT_EQ(t.cell(7, 0), "630M");     // the first free column
    EXPECT_EQ(t.cell(9, 0), "1.25M");
    EXPECT_EQ(t.cell(9, 1), "3");        // the repeat on 1.25M earns nothing
    // 5 bands x 3 points, 5 multipliers, 33CM and 2190M without a column among them.
    EXPECT_EQ(t.cell(8, 1), "15");
    EXPECT_EQ(t.cell(8, 2), "5");
    EXPECT_EQ(r.label, QStringLiteral("PUNTOS: 75"));
}

TEST(Scoring, CallAreaDistricts)
{
    ScoreTable t;
    const auto g = makeLog({{"W1ABC", "d1", "20M", "59"}, {"W1XYZ", "d1", "20M", "59"},
                                  {"WA1ABC", "d1", "20M", "59"}, {"VK2AB", "d1", "20M", "59"}});
    // DX multiplier 1: entity K once, VK once; districts: W1 once (at W1XYZ), VK2 once.
    rescore(*g, t, settings("1", "1", "1", "0", 1), lookup);
    EXPECT_EQ(t.cell(8, 2), "4");
    ScoreTable one;
    const auto only = makeLog({{"W1ABC", "d1", "20M", "59"}, {"W1XYZ", "d1", "20M", "59"}});
    // Only row 1 is scored, into a fresh table. W1XYZ in row 2 repeats W1 on 20M, so the district
    // block places 0 in the 20M column.
    ASSERT_TRUE(recalcula(*only, one, settings("1", "1", "0", "0", 1), lookup, "W1ABC", "20M", "d1", "", 1));
    EXPECT_EQ(one.cell(1, 2), "0") << "W1ABC is repeated by W1XYZ";
}

TEST(Scoring, SpanishDistrictIsNotLostToAForeignCall)
{
    // EA1ABC then DL1XYZ on the same band: DL1XYZ is no Spanish district, so EA1ABC keeps
    // its district multiplier; a later EB1 call does take it over.
    ScoreTable t;
    rescore(*makeLog({{"EA1ABC", "d1", "40M", "59"}, {"DL1XYZ", "d1", "40M", "59"}}), t,
            settings("1", "1", "0", "0", 0, 1, "2"), lookup);
    EXPECT_EQ(t.cell(8, 2), "2");
    ScoreTable u;
    rescore(*makeLog({{"EA1ABC", "d1", "40M", "59"}, {"EB1XYZ", "d1", "40M", "59"}, {"EA3Z", "d1", "40M", "59"}}),
            u, settings("1", "1", "0", "0", 0, 1, "2"), lookup);
    EXPECT_EQ(u.cell(8, 2), "4");
}

TEST(Scoring, RescoringTwiceGivesTheSameTable)
{
    // A contact without a band lands in a column without a band; a second rescore must not
    // add it again.
    const auto g = makeLog({{"DL1A", "d1", "", "59"}, {"EA1B", "d1", "40M", "59"}});
    ScoreTable t;
    rescore(*g, t, settings("1", "3", "1", "0"), lookup);
    const ScoreTable first = t;
    rescore(*g, t, settings("1", "3", "1", "0"), lookup);
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(t.cell(c, r), first.cell(c, r)) << c << "," << r;
}

TEST(Scoring, ValueThatIsNotANumberStopsOrSkips)
{
    const auto g = makeLog({{"DL1A", "d1", "40M", "59"}, {"EA1B", "d1", "40M", "59 MU"},
                                  {"DL2C", "d1", "20M", "59"}});
    // Points EA "x": the Spanish contact (row 2) fails.
    ScoreTable stop;
    // Row 2 adds EA's multiplier before its points fail. The stop still reports the label left by
    // row 1: 3 points times 1 multiplier.
    const auto r1 = rescore(*g, stop, settings("x", "3", "1", "0"), lookup, OnFailure::Stop);
    EXPECT_FALSE(r1.complete);
    EXPECT_EQ(r1.failedRow, 2);
    EXPECT_EQ(r1.label, QStringLiteral("PUNTOS: 3")); // as after row 1
    EXPECT_EQ(stop.cell(2, 0), "");                    // row 3 never scored
    ScoreTable skip;
    // Rows 1 and 3 give 3 points each. The multipliers DL on 40M, EA on 40M and DL on 20M make 3,
    // so 6 × 3 = 18.
    const auto r2 = rescore(*g, skip, settings("x", "3", "1", "0"), lookup, OnFailure::SkipRow);
    EXPECT_EQ(r2.failedRow, 2);
    EXPECT_EQ(skip.cell(2, 0), "20M");
    EXPECT_EQ(r2.label, QStringLiteral("PUNTOS: 18")); // 6 points x 3 multipliers (EA took its DX multiplier)
}

// Values typed into the contest boxes, or read from a stored table, near the ends of the
// range: totals and the score stop at the largest number instead of overflowing.
TEST(Scoring, HugeValuesSaturateInsteadOfOverflowing)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const QString max = QString::number(kMax);
    const auto g = makeLog({{"DL1A", "d1", "40M", "59"}, {"DL2B", "d1", "20M", "59"}, {"W1AW", "d1", "15M", "59"}});
    const Settings huge = settings("2147483647", "2147483647", "2147483647", "0");

    ScoreTable fresh;
    // Each row earns its points and a distinct entity-and-band multiplier, so both totals are 3 ×
    // 2147483647. Their product saturates at the largest qint64.
    const RescoreResult r = rescore(*g, fresh, huge, lookup);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(fresh.cell(8, 1), QString::number(3 * qint64(2147483647)));
    EXPECT_EQ(fresh.cell(8, 2), QString::number(3 * qint64(2147483647)));
    EXPECT_EQ(r.label, QStringLiteral("PUNTOS: ") + max);

    // A stored table whose cells already stand at the top: adding to them saturates.
    ScoreTable stored = tableWithBands({"40M", "20M"});
    stored.setCell(1, 1, max);
    stored.setCell(2, 1, max);
    ScoreTable once = stored;
    // DL1A's points join a cell already at the maximum and stay there. A total of two maximal
    // cells also stays at the maximum.
    ASSERT_TRUE(recalcula(*g, once, huge, lookup, "DL1A", "40M", "d1", "", 1));
    EXPECT_EQ(once.cell(1, 1), max);
    EXPECT_EQ(once.cell(8, 1), max);
    EXPECT_EQ(once.label(), QStringLiteral("PUNTOS: ") + max);

    // Negative values typed the same way stop at the other end.
    ScoreTable negative;
    // Points of 3 × -2147483648 times multipliers of 3 × 2147483647 fall below the range and stop
    // at the smallest qint64.
    const RescoreResult n = rescore(*g, negative, settings("-2147483648", "-2147483648", "2147483647", "0"), lookup);
    EXPECT_EQ(n.label, QStringLiteral("PUNTOS: ") + QString::number(std::numeric_limits<qint64>::min()));
}

TEST(Scoring, LinearRescoreMatchesTheLiteralRuleOnRandomLogs)
{
    // The list includes "", "W" and "EA", which are too short for either district form, and calls
    // that share districts across entities.
    const QStringList calls = {"EA1ABC", "EB1X",  "EA3Z",  "EA8Y",  "AM5Q", "ED9K",  "W1AW", "W1XYZ", "W2A",
                               "WA1Q",   "K1ZZ",  "VK2AB", "VK2CD", "VK3X", "JA1X",  "VE3A", "DL1AA", "DL1XY",
                               "F5Z",    "E71A",  "",      "W",     "EA",   "EH1"};
    // "" is a contact without a band, and "T" is the text that column 8 holds in row 0. Each seed
    // uses only the first nb bands.
    const QStringList bands = {"40M", "20M", "15M", "10M", "80M", "160M", "6M", "2M", "70CM", "23CM", "T", ""};
    const QStringList rst = {"59 MU", "59 BA", "599 12", "599 13", "59", "5NN MU", "59 M"};
    // "x" sits at index 8, so it can only be picked when bad lets bounded reach 9.
    const char *values[] = {"0", "1", "2", "3", "0", "1", "2", "3", "x"};
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator rng(seed);
        const int n = int(rng.bounded(60));
        const int nb = 1 + int(rng.bounded(bands.size()));
        std::vector<Contact> log;
        for (int i = 0; i < n; ++i)
            log.push_back({calls.at(rng.bounded(calls.size())), QStringLiteral("d%1").arg(rng.bounded(3)),
                           bands.at(rng.bounded(nb)), rst.at(rng.bounded(rst.size()))});
        auto gp = makeLog(log);
        StringGrid &g = *gp;
        // Column 8 sometimes differs from the look-up (an entity changed since logging).
        for (int r = 1; r < g.rowCount() - 1; ++r)
            if (rng.bounded(8) == 0)
                g.setCell(lc::DXCC, r, QStringLiteral("DL"));
        const bool bad = rng.bounded(6) == 0;
        auto pick = [&] { return values[rng.bounded(bad ? 9 : 8)]; };
        const Settings s = settings(pick(), pick(), pick(), pick(), int(rng.bounded(2)), int(rng.bounded(2)), pick());
        // Some bands already hold columns, as in a log opened with a stored table.
        ScoreTable start;
        // Random labels may repeat a band across columns, or leave gaps before a later labelled
        // column.
        for (int c = 1; c <= 3; ++c)
            if (rng.bounded(3) == 0)
                start.setCell(c, 0, bands.at(rng.bounded(nb)));
        if (n > 0) {
            // One contact scored on its own, into the table as it stands.
            const int row = 1 + int(rng.bounded(n));
            ScoreTable one = start;
            RefTable ref = refFrom(start);
            QString refLabelText;
            const bool ok = recalcula(g, one, s, lookup, g.cell(lc::Distintivo, row), g.cell(lc::Banda, row),
                                      g.cell(lc::Fecha, row), damematri(g.cell(lc::RstR, row)), row);
            const bool refOk = refRecalcula(g, ref, s, g.cell(lc::Distintivo, row), g.cell(lc::Banda, row),
                                            g.cell(lc::Fecha, row), damematri(g.cell(lc::RstR, row)), row,
                                            refLabelText);
            EXPECT_EQ(ok, refOk) << "seed " << seed << " row " << row;
            expectSame(one, ref, "seed " + std::to_string(seed) + " one row");
        }
        // Both failure modes start from the same table, so both are compared with the reference
        // under equal conditions.
        for (const bool skip : {false, true}) {
            ScoreTable fast = start;
            const RescoreResult fr = rescore(g, fast, s, lookup, skip ? OnFailure::SkipRow : OnFailure::Stop);
            const RefResult rr = refRescore(g, refFrom(start), s, skip);
            const std::string where = "seed " + std::to_string(seed) + (skip ? " skip" : " stop");
            expectSame(fast, rr.table, where);
            EXPECT_EQ(fr.complete, rr.complete) << where;
            EXPECT_EQ(fr.failedRow, rr.failedRow) << where;
            EXPECT_EQ(fr.label, rr.label) << where;
        }
    }
}

// A large log with many distinct dates, exchanges and entities (more than the working
// tables first make room for), rescored several times over on one thread, once with a
// look-up that itself rescores another log: every time the table of the literal rule.
TEST(Scoring, LargeLogsWithManyDistinctValuesMatchTheLiteralRule)
{
    QRandomGenerator rng(77);
    const QStringList pre = {"EA1", "EB7", "EA8", "W1", "K2", "VK2", "DL", "JA1", "VE3", "W", "EA", "AM5"};
    const QStringList bands = {"40M", "20M", "15M", "10M", "80M", "160M", "6M", "2M", "70CM", "23CM"};
    std::vector<Contact> contacts;
    // 2500 contacts with up to 400 dates, exchanges and stored entities each, so the repeat checks
    // have to handle many distinct keys.
    for (int i = 0; i < 2500; ++i) {
        QString call = pre.at(rng.bounded(pre.size()));
        for (int k = 0; k < 2; ++k)
            call += QChar(u'A' + rng.bounded(26));
        contacts.push_back({call, QStringLiteral("2026/%1").arg(rng.bounded(400)), bands.at(rng.bounded(bands.size())),
                            QStringLiteral("59 X%1").arg(rng.bounded(400))});
    }
    auto gp = makeLog(contacts);
    StringGrid &g = *gp;
    for (int r = 1; r < g.rowCount() - 1; ++r)
        if (rng.bounded(2) == 0)
            g.setCell(lc::DXCC, r, QStringLiteral("E%1").arg(rng.bounded(400)));
    const Settings s = settings("1", "3", "1", "1", 1, 1, "1");
    const RefResult ref = refRescore(g, refFrom(ScoreTable()), s, false);
    auto small = makeLog({{"EA1AA", "d", "20M", "59 MU"}, {"W1AW", "d", "40M", "59 BA"}});
    bool nested = false;
    // On its first call, this look-up rescores the small log from inside the outer rescore, so two
    // rescores run at once on one thread. The nested flag keeps that to a single call.
    const DxccLookup rescoringLookup = [&](const QString &call) {
        if (!nested) {
            nested = true;
            ScoreTable inner;
            EXPECT_EQ(rescore(*small, inner, s, lookup).label,
                      refRescore(*small, refFrom(ScoreTable()), s, false).label);
        }
        return lookup(call);
    };
    for (int round = 0; round < 3; ++round) {
        ScoreTable t;
        // Only round 1 uses the re-entrant look-up, but every round must match the same reference
        // table and label.
        const RescoreResult r = rescore(g, t, s, round == 1 ? rescoringLookup : DxccLookup(lookup));
        expectSame(t, ref.table, "round " + std::to_string(round));
        EXPECT_EQ(r.label, ref.label) << round;
        ScoreTable tiny;
        // A small rescore between rounds must not leave anything behind that changes the next
        // round.
        rescore(*small, tiny, s, lookup); // a small log between, in the same working tables
    }
    EXPECT_TRUE(nested);
}

TEST(Scoring, TableGoesIntoTheGridModel)
{
    StringGrid grid(10, 3);
    // toGrid writes the empty table's labels first: "P" in column 0 of row 1 and "T" in column 8
    // of row 0. Rescoring into the grid then has to keep them.
    ScoreTable().toGrid(grid);
    const auto r = rescore(*makeLog({{"DL1A", "d1", "40M", "59"}}), grid, settings("1", "3", "1", "0"), lookup);
    EXPECT_EQ(grid.cell(0, 1), "P");
    EXPECT_EQ(grid.cell(8, 0), "T");
    EXPECT_EQ(grid.cell(1, 0), "40M");
    EXPECT_EQ(grid.cell(8, 1), "3");
    EXPECT_EQ(r.label, QStringLiteral("PUNTOS: 3"));
}
