#include "exchange/frequency.h"

#include "core/band_plan.h"
#include "core/frequency_column.h"

namespace zvk::freq {

namespace {

// The digits of a plain decimal text and where its point stands; false when the text is
// no such number. Blanks around are skipped.
struct Digits
{
    char16_t d[64];
    int n = 0;
    int point = 0; // digits before the point
};

bool readDigits(QStringView t, Digits &out)
{
    qsizetype a = 0, b = t.size();
    while (a < b && t[a].isSpace())
        ++a;
    while (b > a && t[b - 1].isSpace())
        --b;
    bool dot = false;
    out.n = 0;
    out.point = -1;
    for (qsizetype i = a; i < b; ++i) {
        const char16_t c = t[i].unicode();
        if (c == u'.') {
            if (dot)
                return false;
            dot = true;
            out.point = out.n;
        } else if (c >= u'0' && c <= u'9') {
            if (out.n >= 60)
                return false;
            out.d[out.n++] = c;
        } else {
            return false;
        }
    }
    if (out.n == 0)
        return false;
    if (!dot)
        out.point = out.n;
    return true;
}

} // namespace

std::optional<QString> normalisedDecimal(const QString &text)
{
    Digits d;
    if (!readDigits(text, d))
        return std::nullopt;
    return text.trimmed();
}

std::optional<QString> shiftDecimal(const QString &text, int places)
{
    Digits d;
    if (!readDigits(text, d) || places > 30 || places < -30)
        return std::nullopt;
    // Lay the digits out with room for zeros on either side, then cut.
    char16_t buf[160];
    const int lead = 40;
    for (int i = 0; i < 160; ++i)
        buf[i] = u'0';
    for (int i = 0; i < d.n; ++i)
        buf[lead + i] = d.d[i];
    const int point = lead + d.point + places; // index in buf where the point goes
    int first = lead < point ? lead : point - 1; // first digit of the whole part
    int last = std::max(lead + d.n, point);      // one past the last digit
    while (first < point - 1 && buf[first] == u'0')
        ++first;
    while (last > point && buf[last - 1] == u'0')
        --last;
    char16_t out[170];
    int k = 0;
    for (int i = first; i < point; ++i)
        out[k++] = buf[i];
    if (last > point) {
        out[k++] = u'.';
        for (int i = point; i < last; ++i)
            out[k++] = buf[i];
    }
    return QString(reinterpret_cast<const QChar *>(out), k);
}

QString bandOfKhzText(const QString &khz)
{
    Digits d;
    if (!readDigits(khz, d) || d.point > 12)
        return {};
    qint64 hz = 0; // the kHz digits and three decimals: a frequency to the hertz
    for (int i = 0; i < d.point + 3; ++i)
        hz = hz * 10 + (i < d.n ? d.d[i] - u'0' : 0);
    return bandplan::bandForHz(hz);
}

QString adifFreqToKhz(const QString &value, const QString &band)
{
    const auto fromMhz = shiftDecimal(value, 3);
    if (!fromMhz)
        return value;
    if (!band.isEmpty() && bandOfKhzText(*fromMhz) != band && bandOfKhzText(value) == band)
        return *shiftDecimal(value, 0);
    return *fromMhz;
}

QString columnKhz(const QString &cell, const QString &band)
{
    QString t = cell;
    t.remove(u',');
    const auto khz = shiftDecimal(t, freqcolumn::holdsMhz(t, band) ? 3 : 0);
    return khz ? *khz : t;
}

QString khzToAdifFreq(const QString &cell, const QString &band)
{
    QString t = cell;
    t.remove(u',');
    if (!normalisedDecimal(t))
        return {};
    return shiftDecimal(columnKhz(t, band), -3).value_or(QString());
}

} // namespace zvk::freq
