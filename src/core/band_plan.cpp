#include "core/band_plan.h"

#include "platform/numbers.h"

#include <array>

namespace zvk::bandplan {

namespace {

struct Range
{
    const char *band;
    qint64 from;
    qint64 to;
};

constexpr std::array<Range, 21> kRanges{{
    {"160M", 1810, 2000},         {"80M", 3500, 3800},          {"60M", 5200, 5500},
    {"40M", 7000, 7200},          {"30M", 10000, 10150},        {"20M", 14000, 14350},
    {"17M", 18068, 18168},        {"15M", 21000, 21450},        {"12M", 24890, 24990},
    {"11M", 26965, 27405},        {"10M", 28000, 29700},        {"6M", 50000, 52000},
    {"4M", 70000, 70500},         {"2M", 144000, 146000},       {"70CM", 430000, 440000},
    {"23CM", 1240000, 1300000},   {"13CM", 2300000, 2400000},   {"6CM", 5650000, 5850000},
    {"3CM", 10000000, 10500000},  {"1.5CM", 24000000, 24250000}, {"6MM", 47000000, 47200000},
}};

struct Default
{
    const char *band;
    const char *khz;
};

constexpr std::array<Default, 17> kDefaults{{
    {"160M", "1870"},   {"80M", "3580"},     {"60M", "5868"},     {"40M", "7042"},
    {"30M", "10140"},   {"20M", "14070"},    {"17M", "18100"},    {"15M", "21070"},
    {"12M", "24910"},   {"11M", "27165"},    {"10M", "28120"},    {"6M", "51000"},
    {"4M", "70150"},    {"2M", "145500"},    {"70CM", "435000"},  {"23CM", "1272000"},
    {"13CM", "2320000"},
}};

bool isOneOf(const QString &s, std::initializer_list<const char *> list)
{
    for (const char *x : list)
        if (s == QLatin1String(x))
            return true;
    return false;
}

} // namespace

QString bandForKhz(qint64 khz)
{
    for (const Range &r : kRanges)
        if (khz >= r.from && khz <= r.to)
            return QString::fromLatin1(r.band);
    return {};
}

std::optional<QString> defaultFrequency(const QString &band)
{
    for (const Default &d : kDefaults)
        if (band == QLatin1String(d.band))
            return QString::fromLatin1(d.khz);
    return std::nullopt;
}

std::optional<qint64> khzForFieldText(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('.'));
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0)
        t.truncate(comma);
    return toWholeNumber(t);
}

std::optional<QString> bandForFieldText(const QString &text)
{
    const auto khz = khzForFieldText(text);
    if (!khz)
        return std::nullopt;
    QString band = bandForKhz(*khz);
    if (band.isEmpty())
        return std::nullopt;
    return band;
}

QString logFrequencyText(const QString &fieldText)
{
    // "14.250" chose 20M as 14250 kHz: the log holds it so, among its other kHz values.
    if (fieldText.contains(QLatin1Char('.')) && bandForFieldText(fieldText))
        return QString::number(*khzForFieldText(fieldText));
    QString f = fieldText;
    f.remove(QLatin1Char(','));
    f.truncate(8);
    return f;
}

bool frequencyKeyAccepted(QChar c)
{
    const char16_t u = c.unicode();
    if (u == 8 || u == 9 || u == 13 || u == 27)
        return true;
    return (u >= '0' && u <= '9') || u == '.' || u == ',';
}

const QStringList &designedModes()
{
    static const QStringList modes = {
        QStringLiteral("SSB"),  QStringLiteral("CW"),  QStringLiteral("AM"),   QStringLiteral("FM"),
        QStringLiteral("RTTY"), QStringLiteral("PSK"), QStringLiteral("ROS"),  QStringLiteral("SSTV"),
        QStringLiteral("FT4"),  QStringLiteral("FT8"), QStringLiteral("DVOICE"), QStringLiteral("OTRO")};
    return modes;
}

Reports reportsOnCreate(const QString &mode)
{
    Reports r;
    const QString both = isOneOf(mode, {"PSK", "RTTY", "CW"}) ? QStringLiteral("599")
                                                              : QStringLiteral("59");
    r = {both, both};
    if (isOneOf(mode, {"FT8", "FT4"}))
        r = {QStringLiteral("+00"), QStringLiteral("+00")};
    return r;
}

Reports reportsOnModeChange(const QString &mode, int modeIndex)
{
    const QString both = (modeIndex == 1 || modeIndex == 4 || modeIndex == 5)
                             ? QStringLiteral("599")
                             : QStringLiteral("59");
    Reports r{both, both};
    if (isOneOf(mode, {"FT8", "FT4"}))
        r = {QStringLiteral("+00"), QStringLiteral("+00")};
    return r;
}

Reports reportsOnCallEnter(const QString &mode, int modeIndex, Reports current)
{
    Reports r = current;
    if ((modeIndex == 0 || modeIndex == 2 || modeIndex == 3)
        && (r.received == QLatin1String("599") || r.sent == QLatin1String("599")))
        r = {QStringLiteral("59"), QStringLiteral("59")};
    if (isOneOf(mode, {"PSK", "RTTY", "CW"}))
        r = {QStringLiteral("599"), QStringLiteral("599")};
    if (isOneOf(mode, {"FT8", "FT4"}))
        r = {QStringLiteral("+00"), QStringLiteral("+00")};
    return r;
}

} // namespace zvk::bandplan
