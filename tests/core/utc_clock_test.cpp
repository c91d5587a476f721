// The UNIX time a contact's date and time fields give: real dates as they stand, parts out
// of range brought into range, what still makes no date the present moment.
#include "core/utc_clock.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

qint64 utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch();
}

} // namespace

TEST(ContactUnixTime, ClampsPartsOutOfRangeAndFallsBackToNow)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(0, 50, 7), QTimeZone::utc());
    struct Case
    {
        const char *date, *time;
        std::optional<qint64> want;
    };
    const Case cases[] = {
        {"1970/01/01", "00:00", 0},
        {"2024/01/15", "09:05", 1705309500},
        {"2199/06/01", "12:00", utc(2199, 6, 1, 12, 0)},
        // The year from 2200 on is this year; month, day, hour and minute their highest.
        {"2300/13/40", "25:61", utc(2026, 12, 31, 23, 59)},
        {"2200/01/01", "00:00", utc(2026, 1, 1, 0, 0)},
        {"2024/12/31", "23:60", utc(2024, 12, 31, 23, 59)},
        // No such day even so: the present moment.
        {"2024/00/10", "10:00", now.toSecsSinceEpoch()},
        {"2024/05/00", "10:00", now.toSecsSinceEpoch()},
        {"2023/04/31", "10:00", now.toSecsSinceEpoch()},
        {"2023/02/29", "10:00", now.toSecsSinceEpoch()},
        {"2024/02/29", "10:00", utc(2024, 2, 29, 10, 0)},
        // Parts that are not digits are no date at all.
        {"2024/1A/15", "10:00", std::nullopt},
        {"2024/01/15", "1:00", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(contactUnixTime(c.date, c.time, now), c.want) << c.date << " " << c.time;
}

TEST(ContactUnixTime, NowIsTakenAsUtcWhateverZoneItComesIn)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(0, 50), QTimeZone::utc());
    const QDateTime east = now.toTimeZone(QTimeZone(3600 * 5));
    EXPECT_EQ(contactUnixTime("2300/01/01", "00:00", east), utc(2026, 1, 1, 0, 0));
    EXPECT_EQ(contactUnixTime("2024/00/01", "00:00", east), now.toSecsSinceEpoch());
}

// Dates and times other programs send, in the log's forms; only shapes that are no date or
// time are refused, parts out of range are kept.
TEST(ReceivedDateTime, AdifAndFieldFormsInTheLogsForm)
{
    const std::pair<const char *, std::optional<QString>> dates[] = {
        {"20240101", "2024/01/01"},   {"2024/01/01", "2024/01/01"}, {"2024-01-01", "2024/01/01"},
        {"23001340", "2300/13/40"},   {" 20240101 ", "2024/01/01"}, {"2024/01-01", std::nullopt},
        {"2024011", std::nullopt},    {"202401011", std::nullopt},  {"2024x101", std::nullopt},
        {"2024/0a/01", std::nullopt}, {"", std::nullopt},           {"2024101/01", std::nullopt},
    };
    for (const auto &[in, want] : dates)
        EXPECT_EQ(receivedDate(in), want) << in;
    const std::pair<const char *, std::optional<QString>> times[] = {
        {"1200", "12:00"},      {"120059", "12:00"},   {"12:00", "12:00"},   {"12:00:59", "12:00"},
        {"2561", "25:61"},      {"125", std::nullopt}, {"12a0", std::nullopt}, {"12:0", std::nullopt},
        {"12:00-59", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &[in, want] : times)
        EXPECT_EQ(receivedTime(in), want) << in;
}
