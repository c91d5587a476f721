#include "platform/numbers.h"

#include <cmath>
#include <limits>

namespace zvk {

std::optional<qint64> toWholeNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool neg = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        neg = text[i] == u'-';
        ++i;
    }
    if (i >= n)
        return std::nullopt;
    quint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        if (v > (quint64(std::numeric_limits<qint64>::max()) - (c - '0')) / 10)
            return std::nullopt;
        v = v * 10 + quint64(c - '0');
    }
    return neg ? -qint64(v) : qint64(v);
}

std::optional<int> toInt32(QStringView text)
{
    auto v = toWholeNumber(text);
    if (!v || *v > std::numeric_limits<int>::max() || *v < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(*v);
}

std::optional<quint16> toPort(QStringView text)
{
    const auto v = toWholeNumber(text);
    if (!v || *v < 1 || *v > 65535)
        return std::nullopt;
    return quint16(*v);
}

std::optional<double> toReal(QStringView text)
{
    const QString t = text.trimmed().toString();
    if (t.isEmpty())
        return std::nullopt;
    // Digits, one '.', sign and exponent only; QString::toDouble accepts more (inf, nan).
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    bool digits = false, dot = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128)
            digits = true;
        else if (c == u'.' && !dot)
            dot = true;
        else
            break;
    }
    if (!digits)
        return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        bool expDigits = false;
        while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
            expDigits = true;
            ++i;
        }
        if (!expDigits)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString formatGeneral(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    return s;
}

qint64 roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value);
    // -2^63 is the lowest double that fits; 2^63 is the first one above the range.
    constexpr double kLimit = 9223372036854775808.0;
    if (r >= kLimit)
        return r == INFINITY ? 0 : std::numeric_limits<qint64>::max();
    if (r < -kLimit)
        return r == -INFINITY ? 0 : std::numeric_limits<qint64>::min();
    return qint64(r);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (!__builtin_add_overflow(a, b, &r))
        return r;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 saturatingMul(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (!__builtin_mul_overflow(a, b, &r))
        return r;
    return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

} // namespace zvk
