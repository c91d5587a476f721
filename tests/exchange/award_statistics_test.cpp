// DXCC matrix of one entity and the 27 MHz division list with its totals.
#include "exchange/award_statistics.h"

#include "core/log_columns.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace zvk;
namespace col = zvk::logcol;
using awards::Cell;

namespace {

// One log row's text for the call, DXCC number, band, mode, paper QSL and eQSL columns. "Y" marks
// a received confirmation.
struct Contact
{
    const char *call, *dxcc, *band, *mode, *qsl, *eqsl;
};

// Fills rows from 1, leaving row 0 and one trailing row empty. Three contacts give a grid of five
// rows.
void makeLog(StringGrid &log, std::initializer_list<Contact> contacts)
{
    log.setColCount(col::kCount);
    log.setRowCount(int(contacts.size()) + 2);
    int r = 1;
    for (const Contact &c : contacts) {
        log.setCell(col::Distintivo, r, c.call);
        log.setCell(col::DXCC, r, c.dxcc);
        log.setCell(col::Banda, r, c.band);
        log.setCell(col::Modo, r, c.mode);
        log.setCell(col::QslRec, r, c.qsl);
        log.setCell(col::EqslRc, r, c.eqsl);
        ++r;
    }
}

} // namespace

TEST(AwardStatistics, DxccMatrix)
{
    StringGrid log;
    makeLog(log, {{"EA1A", "281", "40M", "SSB", "N", "N"},
                  {"EA1B", "281", "40M", "SSB", "Y", "N"},   // confirmed after a worked one
                  {"EA1C", "281", "20M", "RTTY", "N", "N"},  // MGM row
                  {"EA1D", "281", "160M", "FT8", "N", "Y"},  // eQSL confirms
                  {"EA1E", "281", "11M", "AM", "Y", "Y"},    // no column
                  {"EA1F", "281", "70CM", "cw", "N", "N"},   // "cw" is no exact mode: MGM
                  {"DL1A", "230", "30M", "CW", "N", "N"},    // another entity
                  {"EA1G", "2811", "17M", "CW", "N", "N"}}); // not exactly the entity
    // The matrix is indexed as [band column][mode column]. Band 0 is 160M, 3 is 40M, 5 is 20M and
    // 13 is 70CM. Mode column 2 is SSB and 4 collects modes that are not matched exactly.
    const awards::Matrix m = awards::dxccMatrix(log, "281");
    int worked = 0, confirmed = 0;
    for (const auto &b : m)
        for (Cell c : b) {
            worked += c == Cell::Worked;
            confirmed += c == Cell::Confirmed;
        }
    // Two SSB contacts on 40M, one with a paper QSL: the cell is Confirmed, and the second grid
    // below shows the order of rows does not matter.
    EXPECT_EQ(m[3][2], Cell::Confirmed);  // 40M SSB
    EXPECT_EQ(m[5][4], Cell::Worked);     // 20M MGM
    EXPECT_EQ(m[0][4], Cell::Confirmed);  // 160M MGM
    EXPECT_EQ(m[13][4], Cell::Worked);    // 70CM MGM
    // Only four rows reach the matrix. 40M SSB and 160M MGM (by eQSL) count as confirmed, while
    // 20M and 70CM MGM count as worked. The 11M row, entity 230 and entity 2811 add nothing.
    EXPECT_EQ(worked, 2);
    EXPECT_EQ(confirmed, 2);
    // The same two 40M contacts the other way round.
    StringGrid other;
    makeLog(other, {{"EA1B", "281", "40M", "SSB", "Y", "N"}, {"EA1A", "281", "40M", "SSB", "N", "N"}});
    EXPECT_EQ(awards::dxccMatrix(other, "281")[3][2], Cell::Confirmed);
    // Only 11M contacts: all white.
    StringGrid cb;
    makeLog(cb, {{"EA1A", "281", "11M", "SSB", "Y", "N"}});
    for (const auto &b : awards::dxccMatrix(cb, "281"))
        for (Cell c : b)
            EXPECT_EQ(c, Cell::NotWorked);
    // 16 band columns. A band outside them, such as 6CM, has column -1.
    EXPECT_EQ(awards::bandHeadings().size(), 16);
    EXPECT_EQ(awards::bandColumn("13CM"), 15);
    EXPECT_EQ(awards::bandColumn("6CM"), -1);
}

TEST(AwardStatistics, EntityList)
{
    // Column 0 holds the entity name and column 7 its number. Repeats appear once, in order of
    // first appearance, and the final row's "999" is absent from the result.
    StringGrid t(9, 5);
    const char *rows[][2] = {{"Spain", "281"}, {"Spain", "281"}, {"Germany", "230"}, {"Spain", "281"}, {"Last", "999"}};
    for (int r = 0; r < 5; ++r) {
        t.setCell(0, r, rows[r][0]);
        t.setCell(7, r, rows[r][1]);
    }
    EXPECT_EQ(awards::entityItems(t), (QStringList{"281 - Spain", "230 - Germany"}));
    EXPECT_EQ(awards::entityNumber("230 - Germany"), "230");
}

TEST(AwardStatistics, Divisions)
{
    // Column 0 holds the division number and column 1 its name. The all-empty fourth row gives no
    // division, which leaves three rows.
    StringGrid table(4, 4);
    const char *rows[][2] = {{"1", "Italy"}, {"30", "Spain"}, {"161", "Somewhere"}, {"", ""}};
    for (int r = 0; r < 4; ++r) {
        table.setCell(0, r, rows[r][0]);
        table.setCell(1, r, rows[r][1]);
    }
    struct Case
    {
        std::initializer_list<Contact> log;
        QStringList states;
        int worked, confirmed;
    };
    // In the third case, "161XX7" belongs to division 161 and not to 1, and its eQSL confirms it.
    // "1XX005" marks Italy worked. The 20M contact changes nothing, so worked is 2 and confirmed
    // 1, the worked count including confirmed ones.
    const Case cases[] = {
        {{{"30AT012", "", "11M", "SSB", "N", "N"}, {"30XX1", "", "11M", "SSB", "N", "N"}, {"30X", "", "11M", "SSB", "N", "N"}},
         {"", "Trabajada", ""}, 1, 0},
        {{{"30AT012", "", "11M", "SSB", "N", "N"}, {"30XX1", "", "11M", "SSB", "Y", "N"}, {"30X", "", "11M", "SSB", "N", "N"}},
         {"", "Confirmada", ""}, 1, 1},
        {{{"161XX7", "", "11M", "SSB", "N", "Y"}, {"1XX005", "", "11M", "SSB", "N", "N"}, {"EA1ABC", "", "20M", "SSB", "Y", "Y"}},
         {"Trabajada", "", "Confirmada"}, 2, 1},
        {{{"77XX1", "", "11M", "SSB", "Y", "N"}}, {"", "", ""}, 0, 0}, // not in the table: skipped
    };
    for (const Case &c : cases) {
        StringGrid log;
        makeLog(log, c.log);
        const auto s = awards::divisions(log, table);
        ASSERT_EQ(s.rows.size(), 3u);
        QStringList states;
        for (const auto &d : s.rows)
            states << d.state;
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(s.worked, c.worked);
        EXPECT_EQ(s.confirmed, c.confirmed);
    }
    // The summary prints both totals as given. Confirmed above worked is not checked.
    awards::DivisionStats s;
    s.worked = 1;
    s.confirmed = 2;
    EXPECT_EQ(awards::divisionSummary(s),
              QString::fromUtf8("Estadísticas del log:\nEntidades Trabajadas:  1\nEntidades Confirmadas: 2"));
}
