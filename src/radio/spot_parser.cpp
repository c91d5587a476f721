/*
 * Turns one raw DX cluster line into a Spot. Control characters are stripped, and the line must
 * begin with "DX de ". The text after the spotter's colon is then split into blank-separated
 * tokens, read from both ends: frequency and call from the front, time and locator from the back.
 * When there is no colon, or it lies at index 17 or later, the node's fixed-column layout is tried
 * first and token reading is the fallback. The clusterbands functions map a frequency to a band
 * through the band plan and test it against the cluster window's filter items.
 */
#include "radio/spot_parser.h"

#include "platform/numbers.h"
#include "core/band_plan.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace zvk {

namespace {

bool isSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

struct Token
{
    qsizetype begin;
    qsizetype end;
};

// Accepts exactly four digits followed by Z or z. The extra > '9' test rejects digits outside
// ASCII that isDigit() admits, because the arithmetic below assumes '0' to '9'. Example: "2359Z"
// gives hh 23 and mm 59 and passes; "2460Z" fails on hh.
bool isTime(QStringView t)
{
    if (t.size() != 5 || (t[4] != QLatin1Char('Z') && t[4] != QLatin1Char('z')))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!t[i].isDigit() || t[i].unicode() > '9')
            return false;
    const int hh = (t[0].unicode() - '0') * 10 + (t[1].unicode() - '0');
    const int mm = (t[2].unicode() - '0') * 10 + (t[3].unicode() - '0');
    return hh < 24 && mm < 60;
}

// The band filter's items after "TODAS": a spot passes an item when the band plan puts
// its frequency in that band.
constexpr std::array<const char *, 14> kFilterItems{
    "160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "4M", "2M", "70CM"};

// The node's fixed columns (0-based here) for a spotter without its ':'.
std::optional<Spot> spotByColumns(QStringView line)
{
    // 74 is the last column read (the time's HHMM at 71-74), so a shorter line cannot follow the
    // fixed layout.
    if (line.size() < 74)
        return std::nullopt;
    // Maps 1-based inclusive columns to a slice whose end is cut at the line's length. With the
    // 74-character minimum, every column read below stays in range.
    const auto column = [&](qsizetype from, qsizetype to) { // 1-based, both ends included
        return line.sliced(from - 1, std::min(to, line.size()) - from + 1);
    };
    const auto noBlanks = [](QStringView t) {
        QString out;
        for (QChar c : t)
            if (!isSpace(c))
                out += c;
        return out;
    };
    Spot s;
    s.spotter = noBlanks(column(7, 17));
    s.frequency = noBlanks(column(18, 26));
    s.call = noBlanks(column(27, 38));
    // The node's time column holds HHMM only; appending Z lets isTime() check it the same way as a
    // token time.
    const QString time = noBlanks(column(71, 74)) + QLatin1Char('Z');
    const auto khz = toReal(s.frequency);
    if (s.spotter.isEmpty() || s.call.isEmpty() || !khz || !std::isfinite(*khz) || *khz <= 0 || !isTime(time))
        return std::nullopt;
    s.khz = *khz;
    s.time = time;
    s.comment = column(40, 69).trimmed().toString();
    return s;
}

} // namespace

QString withoutControls(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            out += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

std::optional<Spot> parseSpot(QStringView raw)
{
    const QString clean = withoutControls(raw);
    const QStringView line(clean);
    // The prefix comparison ignores letter case, so "dx de " and "DX DE " are accepted too.
    if (line.size() < 6 || !line.first(6).startsWith(QLatin1String("DX de "), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype colon = line.indexOf(QLatin1Char(':'), 6);
    // A colon at index 17 or later, or none at all, may mean the spotter filled its column. The
    // fixed layout wins when it checks out; otherwise a colon that was found still goes to token
    // reading.
    if (colon < 0 || colon >= 17)
        if (auto byColumns = spotByColumns(line))
            return byColumns; // the spotter has no ':' of its own
    if (colon < 0)
        return std::nullopt;
    Spot s;
    for (QChar c : line.sliced(6, colon - 6))
        if (!isSpace(c))
            s.spotter += c;
    if (s.spotter.isEmpty())
        return std::nullopt;

    // Tokens after the colon.
    std::array<Token, 64> tokens{};
    int n = 0;
    qsizetype i = colon + 1;
    // At most 64 tokens are kept and the rest of the line is ignored. Because the time is looked
    // for among the last two kept tokens, an overlong line can lose its time.
    while (i < line.size() && n < int(tokens.size())) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        if (i >= line.size())
            break;
        const qsizetype b = i;
        while (i < line.size() && !isSpace(line[i]))
            ++i;
        tokens[size_t(n++)] = {b, i};
    }
    if (n < 3)
        return std::nullopt;
    const auto text = [&](int k) { return line.sliced(tokens[size_t(k)].begin,
                                                      tokens[size_t(k)].end - tokens[size_t(k)].begin); };
    const auto khz = toReal(text(0));
    if (!khz || !std::isfinite(*khz) || *khz <= 0)
        return std::nullopt;
    int timeAt = -1;
    // The time must be one of the last two tokens, and no earlier than index 2. The last token is
    // tried first, then the one before it. So for "FREQ CALL comment 1234Z LOC" the time is found
    // at n-2, and the trailing token becomes the locator.
    for (int k = n - 1; k >= 2 && k >= n - 2; --k)
        if (isTime(text(k))) {
            timeAt = k;
            break;
        }
    if (timeAt < 0)
        return std::nullopt;
    s.frequency = text(0).toString();
    s.khz = *khz;
    s.call = text(1).toString();
    s.time = text(timeAt).toString();
    // The suffix is stored as a capital Z even when the line had a lowercase z.
    s.time[4] = QLatin1Char('Z');
    if (timeAt + 1 < n)
        s.locator = text(timeAt + 1).toString();
    // The comment is taken as raw text from the third token to the token before the time, so blank
    // runs inside it are kept. With timeAt equal to 2 there is no comment.
    if (timeAt > 2)
        s.comment = line.sliced(tokens[2].begin, tokens[size_t(timeAt - 1)].end - tokens[2].begin)
                        .toString();
    return s;
}

namespace clusterbands {

QString bandafrecuencia(double khz) { return bandplan::bandForKhzValue(khz); }

const QStringList &filterItems()
{
    static const QStringList items = [] {
        QStringList l{QStringLiteral("TODAS")};
        for (const char *item : kFilterItems)
            l << QString::fromLatin1(item);
        return l;
    }();
    return items;
}

bool passesFilter(const QString &item, double khz)
{
    // An empty item passes nothing. A frequency in no band yields an empty band, which never
    // equals a non-empty item.
    return item == QLatin1String("TODAS") || (!item.isEmpty() && bandafrecuencia(khz) == item);
}

} // namespace clusterbands

} // namespace zvk
