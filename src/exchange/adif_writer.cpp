/*
 * Builds ADIF text directly in one QString buffer through a raw char16_t pointer, growing it only
 * when room() finds too little space. field() counts the characters to drop, head() writes the tag
 * with the resulting length, and data() copies the value and a trailing blank. take() hands over
 * the buffer and leaves the writer empty. The free functions size a Writer from their fields,
 * write each field, end records with "<EOR>", and map a contact to a fixed list of fields.
 */
#include "exchange/adif_writer.h"

#include "core/band_plan.h"

#include <algorithm>
#include <cstring>

namespace zvk::adif {

Writer::Writer(qsizetype expected)
{
    // m_s is sized, not reserved, so m_len rather than m_s.size() marks the end of what has been
    // written.
    m_s.resize(std::max<qsizetype>(expected, 64));
    // m_p must be refreshed after every resize, because resizing may move the buffer.
    m_p = reinterpret_cast<char16_t *>(m_s.data());
}

void Writer::room(qsizetype chars)
{
    if (m_len + chars <= m_s.size())
        return;
    // Doubling keeps growth amortised, and m_len + chars covers a single request larger than
    // double the current size.
    m_s.resize(std::max(m_s.size() * 2, m_len + chars));
    m_p = reinterpret_cast<char16_t *>(m_s.data());
}

void Writer::text(QStringView t)
{
    room(t.size());
    std::memcpy(m_p + m_len, t.data(), size_t(t.size()) * sizeof(char16_t));
    m_len += t.size();
}

namespace {
qsizetype countOf(QStringView data, char16_t drop)
{
    // A drop of 0 means nothing is dropped, even when the data holds NUL characters.
    if (drop == 0)
        return 0;
    qsizetype n = 0;
    for (const QChar c : data)
        n += c.unicode() == drop;
    return n;
}
} // namespace

void Writer::head(QStringView name, qsizetype length)
{
    // The 24 covers '<', ':', '>' and the decimal digits of any qsizetype.
    room(name.size() + 24);
    char16_t *o = m_p + m_len;
    *o++ = u'<';
    std::memcpy(o, name.data(), size_t(name.size()) * sizeof(char16_t));
    o += name.size();
    *o++ = u':';
    char16_t digits[24];
    int d = 0;
    // Digits come out least significant first, and the d == 0 test still writes "0" for an empty
    // value. For example, length 12 gives '2', '1', which are written back as "12".
    for (qsizetype n = length; d == 0 || n > 0; n /= 10)
        digits[d++] = char16_t(u'0' + n % 10);
    while (d > 0)
        *o++ = digits[--d];
    *o++ = u'>';
    m_len = o - m_p;
}

void Writer::data(QStringView data, char16_t drop, qsizetype dropped)
{
    // The extra character is the blank written after the data.
    room(data.size() + 1);
    char16_t *o = m_p + m_len;
    // With nothing to drop the value goes in one block copy; otherwise it is filtered character by
    // character.
    if (dropped == 0) {
        // An empty value may have no storage at all: nothing to copy then.
        if (!data.isEmpty())
            std::memcpy(o, data.data(), size_t(data.size()) * sizeof(char16_t));
        o += data.size();
    } else {
        for (const QChar c : data)
            if (c.unicode() != drop)
                *o++ = c.unicode();
    }
    *o++ = u' ';
    m_len = o - m_p;
}

void Writer::field(QStringView name, QStringView value, char16_t drop)
{
    // The length in the tag must count only what data() writes: "a\nb" with drop '\n' gives
    // "<NAME:2>ab ".
    const qsizetype dropped = countOf(value, drop);
    head(name, value.size() - dropped);
    data(value, drop, dropped);
}

void Writer::field(QLatin1StringView name, QStringView value, char16_t drop)
{
    char16_t wide[64];
    // The name is widened into a stack array, and only its first 64 characters are written.
    const qsizetype n = std::min<qsizetype>(name.size(), 64);
    for (qsizetype i = 0; i < n; ++i)
        wide[i] = name[i].unicode();
    field(QStringView(wide, n), value, drop);
}

QString Writer::take()
{
    // Truncating removes the unused capacity past m_len. Moving out leaves m_s empty, and m_p
    // stays null until room() is called again.
    m_s.truncate(m_len);
    m_len = 0;
    m_p = nullptr;
    return std::move(m_s);
}

QString field(const QString &name, const QString &data)
{
    Writer w(name.size() + data.size() + 24);
    w.field(QStringView(name), data);
    return w.take();
}

QString record(const QList<OutField> &fields)
{
    // The count allows 5 for "<EOR>" plus 24 per field for the tag punctuation and digits.
    qsizetype chars = 5;
    for (const OutField &f : fields)
        chars += f.name.size() + f.data.size() + 24;
    Writer w(chars);
    for (const OutField &f : fields)
        w.field(QStringView(f.name), f.data);
    w.text(u"<EOR>");
    return w.take();
}

QString stationLinkRecord(const TimedContact &c)
{
    return record({{QStringLiteral("BAND"), c.band},
                   {QStringLiteral("CALL"), c.call},
                   {QStringLiteral("FREQ"), c.frequency},
                   {QStringLiteral("MODE"), c.mode},
                   {QStringLiteral("QSO_DATE"), c.date},
                   {QStringLiteral("TIME_ON"), c.time},
                   {QStringLiteral("RST_SENT"), c.rstSent},
                   {QStringLiteral("RST_RCVD"), c.rstReceived},
                   {QStringLiteral("OPERATOR"), c.operatorCall}});
}

QString stationLinkCommand(const TimedContact &c)
{
    // The whole record, including its own <EOR>, becomes the value of one "parameters" field,
    // whose length counts every character of it.
    return QStringLiteral("<COMMAND:3>Log ") + field(QStringLiteral("parameters"), stationLinkRecord(c));
}

QString udpDatagram(const TimedContact &c)
{
    // Unlike the station link record, BAND goes through the band plan's ADIF name, and the date
    // and time come from moment rather than from entry text.
    return record({{QStringLiteral("BAND"), bandplan::adifBandName(c.band)},
                   {QStringLiteral("CALL"), c.call},
                   {QStringLiteral("FREQ"), c.frequency},
                   {QStringLiteral("MODE"), c.mode},
                   {QStringLiteral("QSO_DATE"), c.moment.toString(QStringLiteral("yyyyMMdd"))},
                   {QStringLiteral("TIME_ON"), c.moment.toString(QStringLiteral("hhmmss"))},
                   {QStringLiteral("RST_SENT"), c.rstSent},
                   {QStringLiteral("RST_RCVD"), c.rstReceived},
                   {QStringLiteral("STATION_CALLSIGN"), c.operatorCall},
                   {QStringLiteral("COMMENT"), c.comment}});
}

} // namespace zvk::adif
