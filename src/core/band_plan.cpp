#include "core/band_plan.h"

#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zvk::bandplan {

namespace {

// In hertz, both ends included, in order of frequency: the ADIF band table, with the log's
// own names (ADIF's "1.25cm" is the log's "1.5CM"), and "11M", the 27 MHz citizens' band
// with the low CB channels below 26.5 MHz.
constexpr std::array<BandRange, 34> kRanges{{
    {"2190M", 135700, 137800},
    {"630M", 472000, 479000},
    {"560M", 501000, 504000},
    {"160M", 1800000, 2000000},
    {"80M", 3500000, 4000000},
    {"60M", 5060000, 5450000},
    {"40M", 7000000, 7300000},
    {"30M", 10100000, 10150000},
    {"20M", 14000000, 14350000},
    {"17M", 18068000, 18168000},
    {"15M", 21000000, 21450000},
    {"12M", 24890000, 24990000},
    {"11M", 26000000, 27999999},
    {"10M", 28000000, 29700000},
    {"8M", 40000000, 45000000},
    {"6M", 50000000, 54000000},
    {"5M", 54000001, 69900000},
    {"4M", 70000000, 71000000},
    {"2M", 144000000, 148000000},
    {"1.25M", 222000000, 225000000},
    {"70CM", 420000000, 450000000},
    {"33CM", 902000000, 928000000},
    {"23CM", 1240000000, 1300000000},
    {"13CM", 2300000000, 2450000000},
    {"9CM", 3300000000, 3500000000},
    {"6CM", 5650000000, 5925000000},
    {"3CM", 10000000000, 10500000000},
    {"1.5CM", 24000000000, 24250000000},
    {"6MM", 47000000000, 47200000000},
    {"4MM", 75500000000, 81000000000},
    {"2.5MM", 119980000000, 123000000000},
    {"2MM", 134000000000, 149000000000},
    {"1MM", 241000000000, 250000000000},
    {"SUBMM", 300000000000, 7500000000000000},
}};

// The highest frequency of the plan, in kHz.
constexpr qint64 kTopKhz = 7500000000000;

struct Default
{
    const char *band;
    const char *khz;
};

constexpr std::array<Default, 17> kDefaults{{
    {"160M", "1870"},   {"80M", "3580"},     {"60M", "5357"},     {"40M", "7042"},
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

// kHz in the shortest exact form: 7023500 -> "7023.5", 14250000 -> "14250".
QString khzText(qint64 hz)
{
    QString t = QString::number(hz / 1000);
    const qint64 rest = hz % 1000;
    if (rest != 0) {
        QString frac = QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
        while (frac.endsWith(u'0'))
            frac.chop(1);
        t += u'.' + frac;
    }
    return t;
}

std::optional<FieldFrequency> inBand(std::optional<qint64> hz)
{
    if (!hz)
        return std::nullopt;
    QString band = bandForHz(*hz);
    if (band.isEmpty())
        return std::nullopt;
    return FieldFrequency{*hz, band, khzText(*hz)};
}

// The column keeps 8 characters; the kHz of a band from 100 GHz up keep all their whole
// digits (a cut would store another frequency), only decimals are dropped.
QString cutToColumn(QString t)
{
    const qsizetype point = t.indexOf(u'.');
    t.truncate(std::max<qsizetype>(8, point < 0 ? t.size() : point));
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

} // namespace

std::optional<qint64> hzOfDecimal(QStringView t, int scale, bool roundHalfUp)
{
    qint64 whole = 0;
    qint64 frac = 0;
    int wholeDigits = 0, fracDigits = 0;
    bool point = false, beyond = false, roundUp = false;
    for (QChar c : t) {
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int d = c.unicode() - u'0';
        if (!point) {
            if (++wholeDigits > 12)
                return std::nullopt;
            whole = whole * 10 + d;
        } else if (fracDigits < scale) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (!beyond) {
            // The first digit beyond the hertz.
            roundUp = roundHalfUp && d >= 5;
            beyond = true;
        }
    }
    if (wholeDigits + fracDigits == 0)
        return std::nullopt;
    qint64 unit = 1;
    for (int i = 0; i < scale; ++i)
        unit *= 10;
    for (int i = fracDigits; i < scale; ++i)
        frac *= 10;
    return whole * unit + frac + (roundUp ? 1 : 0);
}


std::span<const BandRange> bandRanges() { return kRanges; }

const BandRange *rangeOf(const QString &band)
{
    for (const BandRange &r : kRanges)
        if (band == QLatin1String(r.band))
            return &r;
    return nullptr;
}

QString bandForHz(qint64 hz)
{
    for (const BandRange &r : kRanges)
        if (hz >= r.fromHz && hz <= r.toHz)
            return QString::fromLatin1(r.band);
    return {};
}

QString bandForKhz(qint64 khz)
{
    if (khz < 0 || khz > kTopKhz)
        return {};
    return bandForHz(khz * 1000);
}

QString bandForKhzValue(double khz)
{
    if (!std::isfinite(khz) || khz < 0 || khz > double(kTopKhz))
        return {};
    return bandForHz(roundHalfEven(khz * 1000.0));
}

bool isLogBand(const QString &band, const QStringList &logBands)
{
    return !band.isEmpty() && (rangeOf(band) != nullptr || logBands.contains(band));
}

QString logBandName(const QString &text)
{
    QString b = text.trimmed();
    for (QChar &c : b)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    if (b == QLatin1String("1.25CM"))
        return QStringLiteral("1.5CM");
    return b;
}

QString adifBandName(const QString &band)
{
    if (band == QLatin1String("1.5CM"))
        return QStringLiteral("1.25cm");
    return band;
}

QString agreeingFrequency(const QString &band, const QString &fieldText)
{
    const BandRange *r = rangeOf(band);
    if (!r)
        return fieldText;
    if (const auto f = readFieldFrequency(fieldText); f && f->band == band)
        return fieldText;
    if (const auto d = defaultFrequency(band))
        return *d;
    return khzText(r->fromHz);
}

std::optional<QString> defaultFrequency(const QString &band)
{
    for (const Default &d : kDefaults)
        if (band == QLatin1String(d.band))
            return QString::fromLatin1(d.khz);
    return std::nullopt;
}

std::optional<FieldFrequency> readFieldFrequency(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // 1. kHz, '.' or ',' as the decimal separator.
    QString decimal = t;
    decimal.replace(u',', u'.');
    if (auto f = inBand(hzOfDecimal(decimal, 3)))
        return f;
    // 2. MHz.
    if (t.contains(u'.') && !t.contains(u','))
        if (auto f = inBand(hzOfDecimal(t, 6)))
            return f;
    // 3. Every '.' dropped, cut at the first ','.
    QString dotless = t;
    dotless.remove(u'.');
    if (const qsizetype comma = dotless.indexOf(u','); comma >= 0)
        dotless.truncate(comma);
    if (const auto whole = toWholeNumber(dotless); whole && *whole >= 0 && *whole <= 1000000000)
        if (auto f = inBand(*whole * 1000))
            return f;
    // 4. ',' separating thousands.
    if (t.contains(u',')) {
        QString thousands = t;
        thousands.remove(u',');
        if (auto f = inBand(hzOfDecimal(thousands, 3)))
            return f;
    }
    return std::nullopt;
}

std::optional<QString> bandForFieldText(const QString &text)
{
    if (auto f = readFieldFrequency(text))
        return f->band;
    return std::nullopt;
}

QString logFrequencyText(const QString &fieldText)
{
    if (const auto f = readFieldFrequency(fieldText))
        return cutToColumn(f->khzText);
    QString t = fieldText;
    t.remove(QLatin1Char(','));
    t.truncate(8);
    return t;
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
