/*
 * Turns log-book date and time texts into UTC moments and Unix seconds, rewrites received date and
 * time texts as "yyyy/MM/dd" and "hh:mm", and formats UTC dates and times. The date and time
 * readers share digitsAt, which reads digits at fixed places and never checks the characters
 * between them. The received-text parsers go through digitParts, which accepts digit runs either
 * written together or split by one repeated non-digit character.
 */
#include "core/utc_clock.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>

namespace zvk {

namespace {

// A part of the date or time field: only digits read.
std::optional<int> digitsAt(const QString &text, int from, int count)
{
    if (text.size() < from + count)
        return std::nullopt;
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

std::optional<QDateTime> utcMoment(const QString &date, const QString &time)
{
    // The date is "yyyy?mm?dd" with digits at 0, 5 and 8, and the time is "hh?mm" with digits at 0
    // and 3; the characters between are never checked, so "2024.05.17" reads like "2024-05-17".
    const auto y = digitsAt(date, 0, 4), mo = digitsAt(date, 5, 2), d = digitsAt(date, 8, 2);
    const auto h = digitsAt(time, 0, 2), mi = digitsAt(time, 3, 2);
    if (!y || !mo || !d || !h || !mi)
        return std::nullopt;
    const QDate qd(*y, *mo, *d);
    const QTime qt(*h, *mi, 0);
    // QDate and QTime validity rejects month 13, 31 April, hour 24 and the like.
    if (!qd.isValid() || !qt.isValid())
        return std::nullopt;
    return QDateTime(qd, qt, QTimeZone::utc());
}

std::optional<qint64> contactUnixTime(const QString &date, const QString &time, const QDateTime &nowUtc)
{
    auto y = digitsAt(date, 0, 4), mo = digitsAt(date, 5, 2), d = digitsAt(date, 8, 2);
    const auto h = digitsAt(time, 0, 2), mi = digitsAt(time, 3, 2);
    if (!y || !mo || !d || !h || !mi)
        return std::nullopt;
    // A year of 2200 or more is taken as the current UTC year.
    if (*y >= 2200)
        y = nowUtc.toUTC().date().year();
    // Month and day are capped before the check, so month 14 becomes 12; a date still invalid
    // (month 0, day 0, 30 February) gives the present moment, not nullopt.
    const int month = std::min(*mo, 12), day = std::min(*d, 31);
    if (!QDate::isValid(*y, month, day))
        return nowUtc.toSecsSinceEpoch();
    // Days since 1970-01-01 of the civil date (proleptic Gregorian), without building a
    // QDateTime: imports take this for every contact.
    qint64 yy = *y - (month <= 2);
    // Traced for 1970-01-01: yy 1969, era 4, yoe 369, doy 306, doe 135080, days 0. Subtracting 399
    // makes the division round down for negative years.
    const qint64 era = (yy >= 0 ? yy : yy - 399) / 400;
    const qint64 yoe = yy - era * 400;
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const qint64 days = era * 146097 + doe - 719468;
    // Hours above 23 and minutes above 59 are capped, not rejected; the seconds are always zero.
    return days * 86400 + std::min(*h, 23) * 3600 + std::min(*mi, 59) * 60;
}

namespace {

bool digitsOnly(QStringView text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

// The parts of `text` when it is `parts` runs of `width` digits, either side by side or
// with one separator character between them (the same one throughout).
std::optional<QStringList> digitParts(QStringView text, const std::initializer_list<int> &widths)
{
    int plain = 0;
    for (const int w : widths)
        plain += w;
    // For widths 4, 2, 2 the text must be 8 characters (plain) or 10 (with separators); any other
    // length is rejected.
    const int separated = plain + int(widths.size()) - 1;
    if (text.size() != plain && text.size() != separated)
        return std::nullopt;
    const bool withSeparators = text.size() == separated;
    QStringList out;
    qsizetype at = 0;
    QChar separator;
    for (const int w : widths) {
        if (at > 0 && withSeparators) {
            const QChar s = text[at];
            // The first separator fixes the character for the rest, so "2024-05/17" fails.
            if (s.isDigit() || (!separator.isNull() && s != separator))
                return std::nullopt;
            separator = s;
            ++at;
        }
        const QStringView part = text.sliced(at, w);
        if (!digitsOnly(part))
            return std::nullopt;
        out << part.toString();
        at += w;
    }
    return out;
}

} // namespace

std::optional<QString> receivedDate(const QString &text)
{
    const std::optional<QStringList> p = digitParts(QStringView(text).trimmed(), {4, 2, 2});
    if (!p)
        return std::nullopt;
    // "20240517" and "2024-05-17" both give "2024/05/17"; the numbers are not checked as a date.
    return p->join(QLatin1Char('/'));
}

std::optional<QString> blankedTime(QStringView text)
{
    if (!text.contains(QLatin1Char(' ')))
        return std::nullopt;
    QList<QStringView> words;
    for (const QStringView w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!digitsOnly(w))
            return std::nullopt;
        words << w;
    }
    auto two = [](QStringView w) { return w.size() == 1 ? QLatin1Char('0') + w.toString() : w.toString(); };
    if (words.size() == 1) {
        // Leading blanks for leading zeros; trailing ones for nothing.
        const QStringView w = words.front();
        if (w.size() > 6 || w.size() == 5)
            return std::nullopt;
        // For example "930" pads to "0930" and gives "09:30", and "123456" gives "12:34".
        const QString d = w.toString().rightJustified(w.size() <= 4 ? 4 : 6, QLatin1Char('0'));
        return d.left(2) + QLatin1Char(':') + d.mid(2, 2);
    }
    // Two or three words of one or two digits each: "9 5" gives "09:05", and "12 30 45" gives
    // "12:30" with the third word dropped.
    if (words.size() > 3)
        return std::nullopt;
    for (const QStringView w : words)
        if (w.size() > 2)
            return std::nullopt;
    return two(words[0]) + QLatin1Char(':') + two(words[1]);
}

std::optional<QString> receivedTime(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    // "1230", "12:30", "123045" and "12:30:45" all give "12:30"; the hour and minute values are
    // not range-checked.
    std::optional<QStringList> p = digitParts(t, {2, 2});
    if (!p)
        p = digitParts(t, {2, 2, 2});
    if (!p)
        return blankedTime(t);
    return p->at(0) + QLatin1Char(':') + p->at(1);
}

QString damehorautc(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("HH:mm"));
}

QString damefechautc(const QDateTime &utc)
{
    // The slashes are quoted so the format takes them as plain text.
    return utc.toUTC().toString(QStringLiteral("yyyy'/'MM'/'dd"));
}

QString damehorautc()
{
    return damehorautc(QDateTime::currentDateTimeUtc());
}

QString damefechautc()
{
    return damefechautc(QDateTime::currentDateTimeUtc());
}

} // namespace zvk
