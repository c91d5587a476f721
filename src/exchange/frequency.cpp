#include "exchange/frequency.h"

#include "core/band_plan.h"

namespace zvk::freq {

std::optional<QString> normalisedDecimal(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int dots = 0, digits = 0;
    for (QChar c : t) {
        if (c == u'.')
            ++dots;
        else if (c >= u'0' && c <= u'9')
            ++digits;
        else
            return std::nullopt;
    }
    if (dots > 1 || digits == 0)
        return std::nullopt;
    return t;
}

std::optional<QString> shiftDecimal(const QString &text, int places)
{
    const auto t = normalisedDecimal(text);
    if (!t)
        return std::nullopt;
    const qsizetype dot = t->indexOf(u'.');
    QString whole = dot < 0 ? *t : t->left(dot);
    QString frac = dot < 0 ? QString() : t->mid(dot + 1);
    QString digits = whole + frac;
    qsizetype point = whole.size() + places; // position of the point within `digits`
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    }
    if (point > digits.size())
        digits.append(QString(point - digits.size(), u'0'));
    whole = digits.left(point);
    frac = digits.mid(point);
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (!frac.isEmpty() && frac.back() == u'0')
        frac.chop(1);
    return frac.isEmpty() ? whole : whole + u'.' + frac;
}

QString bandOfKhzText(const QString &khz)
{
    const auto t = normalisedDecimal(khz);
    if (!t)
        return {};
    const qsizetype dot = t->indexOf(u'.');
    const QString whole = dot < 0 ? *t : t->left(dot);
    if (whole.isEmpty() || whole.size() > 12)
        return {};
    return bandplan::bandForKhz(whole.toLongLong());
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

QString khzToAdifFreq(const QString &cell)
{
    QString t = cell;
    t.remove(u',');
    return shiftDecimal(t, -3).value_or(QString());
}

} // namespace zvk::freq
