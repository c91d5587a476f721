// The cluster window's spot list: worked marks from the log, the newest 1,000 kept, and
// the band filter.
#include "core/log_columns.h"
#include "platform/string_grid.h"
#include "radio/spot_list.h"

#include <gtest/gtest.h>

using namespace zvk;

namespace {

// A log grid: title row, contacts (call, band, entity), entry row.
std::unique_ptr<StringGrid> logGrid(const std::vector<std::array<const char *, 3>> &contacts)
{
    auto g = std::make_unique<StringGrid>(logcol::kCount, int(contacts.size()) + 2);
    for (size_t i = 0; i < contacts.size(); ++i) {
        const int r = int(i) + 1;
        g->setCell(logcol::Distintivo, r, QString::fromLatin1(contacts[i][0]));
        g->setCell(logcol::Banda, r, QString::fromLatin1(contacts[i][1]));
        g->setCell(logcol::DXCC, r, QString::fromLatin1(contacts[i][2]));
    }
    return g;
}

Spot spot(const char *call, double khz)
{
    Spot s;
    s.call = QString::fromLatin1(call);
    s.khz = khz;
    s.frequency = QString::number(khz, 'f', 1);
    s.spotter = QStringLiteral("EA4X");
    s.time = QStringLiteral("1200Z");
    return s;
}

// Entities by call prefix, as a look-up would give them.
QString entityOf(const QString &call)
{
    if (call.startsWith(QLatin1String("EA")))
        return QStringLiteral("281");
    if (call.startsWith(QLatin1String("K")) || call.startsWith(QLatin1String("W")))
        return QStringLiteral("291");
    if (call.startsWith(QLatin1String("JA")))
        return QStringLiteral("339");
    return {};
}

TEST(SpotList, WorkedMarksFromTheLog)
{
    auto log = logGrid({{"K1ABC", "20M", "291"}, {"EA1XYZ", "40M", "281"}, {"ZZ9ZZ", "10M", ""}});
    WorkedIndex worked;
    worked.setGrid(log.get());
    SpotList list(entityOf, &worked);
    struct Case
    {
        const char *call;
        double khz;
        const char *dxcc;
        bool worked, onBand;
    };
    const Case cases[] = {
        {"W1AW", 14025, "291", true, true},    // entity worked on 20M
        {"W1AW", 7025, "291", true, false},    // only on 20M, spotted on 40M
        {"EA8AB", 7074, "281", true, true},
        {"JA1ABC", 14074, "339", false, false},
        {"ZZ9ZZ", 28074, "", true, true},      // no entity: the call itself
        {"ZZ8ZZ", 28074, "", false, false},    // no entity, call never worked
        {"W1AW", 3850, "291", true, false},    // 80M: not worked there
        {"W1AW", 8000, "291", true, false},    // no band holds the frequency
    };
    for (const Case &k : cases) {
        const ListedSpot &s = list.add(spot(k.call, k.khz));
        EXPECT_EQ(s.dxcc, QString::fromLatin1(k.dxcc)) << k.call;
        EXPECT_EQ(s.marks.worked, k.worked) << k.call << " " << k.khz;
        EXPECT_EQ(s.marks.onBand, k.onBand) << k.call << " " << k.khz;
    }
}

TEST(SpotList, MarksFollowTheLogAndIgnoreTheEntryRow)
{
    auto log = logGrid({{"K1ABC", "20M", "291"}});
    // The entry row (last) holds a contact being typed: not worked yet.
    log->setCell(logcol::Distintivo, 2, QStringLiteral("JA1ABC"));
    log->setCell(logcol::Banda, 2, QStringLiteral("40M"));
    log->setCell(logcol::DXCC, 2, QStringLiteral("339"));
    WorkedIndex worked;
    worked.setGrid(log.get());
    SpotList list(entityOf, &worked);
    EXPECT_FALSE(list.add(spot("JA1XYZ", 7025)).marks.worked);
    // A contact edited in place is seen at once.
    log->setCell(logcol::DXCC, 1, QStringLiteral("339"));
    list.remark();
    EXPECT_TRUE(list.spots().back().marks.worked);
    EXPECT_FALSE(list.spots().back().marks.onBand);
    log->setCell(logcol::DXCC, 1, QStringLiteral("291"));
    list.remark();
    EXPECT_FALSE(list.spots().back().marks.worked);
    // The contact is added: the entry row becomes a contact row.
    log->setRowCount(4);
    list.remark();
    EXPECT_TRUE(list.spots().back().marks.worked);
    EXPECT_TRUE(list.spots().back().marks.onBand);
    // A removed contact is no longer worked.
    log->deleteRow(2);
    list.remark();
    EXPECT_FALSE(list.spots().back().marks.worked);
}

TEST(SpotList, KeepsTheNewestThousandAndFiltersByBand)
{
    SpotList list;
    for (int i = 0; i < SpotList::kMaxSpots + 250; ++i)
        list.add(spot(QByteArray("K").append(QByteArray::number(i)).constData(),
                      i % 2 ? 14025.0 : 7025.0));
    ASSERT_EQ(int(list.spots().size()), SpotList::kMaxSpots);
    EXPECT_EQ(list.spots().front().spot.call, QStringLiteral("K250"));
    EXPECT_EQ(list.spots().back().spot.call, QStringLiteral("K1249"));
    EXPECT_EQ(list.visible(QStringLiteral("TODAS")).size(), size_t(SpotList::kMaxSpots));
    const std::vector<int> twenty = list.visible(QStringLiteral("20M"));
    EXPECT_EQ(twenty.size(), size_t(SpotList::kMaxSpots / 2));
    for (int i : twenty)
        EXPECT_EQ(list.spots()[size_t(i)].band, QStringLiteral("20M"));
    EXPECT_TRUE(list.visible(QStringLiteral("2M")).empty());
}

} // namespace
