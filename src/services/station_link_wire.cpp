#include "services/station_link_wire.h"

#include "core/band_plan.h"
#include "core/logbook_files.h"
#include "core/utc_clock.h"
#include "exchange/adif_scanner.h"
#include "exchange/adif_writer.h"
#include "exchange/field_text.h"
#include "exchange/frequency.h"
#include "platform/codepage.h"
#include "services/received_fields.h"

#include <QTimeZone>

namespace zvk::services {

namespace {

qsizetype firstNonBlank(QByteArrayView b)
{
    qsizetype i = 0;
    while (i < b.size() && (b[i] == ' ' || (b[i] >= '\t' && b[i] <= '\r'))) // blank, \t \n \v \f \r
        ++i;
    return i;
}

bool startsWithTag(QByteArrayView b, QByteArrayView upperTag)
{
    const qsizetype i = firstNonBlank(b);
    if (b.size() - i < upperTag.size())
        return false;
    for (qsizetype k = 0; k < upperTag.size(); ++k) {
        char c = b[i + k];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != upperTag[k])
            return false;
    }
    return true;
}

bool isBlank(QByteArrayView b) { return firstNonBlank(b) == b.size(); }

// One "<NAME:LEN[:TYPE]>VALUE" tag of a text at or after `from` whose name is `upperName`
// (any case); LEN counts characters. nullopt when there is no such tag or its length is
// not a number or runs past the text.
struct Tag
{
    QString value;
    qsizetype end = 0; // just after the value
};
std::optional<Tag> findTag(const QString &text, QLatin1StringView upperName, qsizetype from = 0, bool *broken = nullptr)
{
    const QString open = QLatin1Char('<') + upperName + QLatin1Char(':');
    const qsizetype at = text.indexOf(open, from, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const qsizetype lenStart = at + open.size();
    const qsizetype close = text.indexOf(QLatin1Char('>'), lenStart);
    auto fail = [&]() -> std::optional<Tag> {
        if (broken)
            *broken = true;
        return std::nullopt;
    };
    if (close < 0)
        return fail();
    QStringView lengthText = QStringView(text).mid(lenStart, close - lenStart);
    if (const qsizetype colon = lengthText.indexOf(QLatin1Char(':')); colon >= 0)
        lengthText = lengthText.left(colon);
    bool ok = false;
    const qint64 len = lengthText.trimmed().toLongLong(&ok);
    if (!ok || len < 0 || len > text.size() - (close + 1))
        return fail();
    return Tag{text.mid(close + 1, qsizetype(len)), close + 1 + qsizetype(len)};
}

// The wire's text is in the Windows-1252 code page.
QString decodeMessage(const QByteArray &message)
{
    return cp1252::decode(message);
}

// A frequency as the log keeps it: digits with at most one '.', or nothing.
bool isFrequencyText(const QString &f)
{
    bool dot = false;
    for (QChar c : f) {
        if (c == QLatin1Char('.')) {
            if (dot)
                return false;
            dot = true;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---- Reader ------------------------------------------------------------------------------

namespace {

// `b` begins (any case) with `upper`, or with a part of it when `partial` is allowed.
bool opensWith(QByteArrayView b, QByteArrayView upper, bool partial, bool caseSensitive = false)
{
    const qsizetype n = std::min(b.size(), upper.size());
    if (n < upper.size() && !partial)
        return false;
    for (qsizetype k = 0; k < n; ++k) {
        char c = b[k];
        if (!caseSensitive && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != upper[k])
            return false;
    }
    return true;
}

} // namespace

LinkMessageReader::LinkMessageReader(qsizetype maxTagged, qsizetype maxPlain)
    : m_maxTagged(maxTagged), m_maxPlain(maxPlain)
{
}

qsizetype LinkMessageReader::limitOfPending() const
{
    if (m_buffer.isEmpty())
        return std::min(m_maxTagged, m_maxPlain); // nothing yet but blanks
    return m_buffer[0] == '<' ? m_maxTagged : m_maxPlain;
}

void LinkMessageReader::dropLeadingBlanks()
{
    qsizetype i = 0;
    while (i < m_buffer.size() && (m_buffer[i] == kLinkMessageEnd || m_buffer[i] == ' '
                                   || (m_buffer[i] >= '\t' && m_buffer[i] <= '\r')))
        ++i;
    if (i > 0) {
        m_buffer.remove(0, i);
        m_scanned = std::max<qsizetype>(0, m_scanned - i);
    }
}

LinkMessageReader::Pending LinkMessageReader::pendingKind(qsizetype *nameEnd) const
{
    const QByteArrayView b(m_buffer);
    if (b.isEmpty())
        return Pending::Nothing;
    if (opensWith(b, "<COMMAND:", false))
        return Pending::Record;
    if (opensWith(b, "<NOMBRE:", false)) {
        // "<NOMBRE:n>" and n characters (one byte each in the code page).
        const qsizetype close = b.indexOf('>');
        if (close < 0)
            return b.size() <= 24 ? Pending::Name : Pending::NameBroken;
        QByteArrayView len = b.sliced(8, close - 8).trimmed();
        if (len.isEmpty() || len.size() > 9)
            return Pending::NameBroken;
        qint64 n = 0;
        for (char c : len) {
            if (c < '0' || c > '9')
                return Pending::NameBroken;
            n = n * 10 + (c - '0');
        }
        if (nameEnd)
            *nameEnd = close + 1 + qsizetype(n);
        return Pending::Name;
    }
    if (opensWith(b, "ZVDesktop", false, true))
        return Pending::GridRequest;
    if (opensWith(b, "<COMMAND:", true) || opensWith(b, "<NOMBRE:", true) || opensWith(b, "ZVDesktop", true, true))
        return Pending::Undecided;
    return Pending::Plain;
}

bool LinkMessageReader::append(QByteArrayView bytes)
{
    if (m_overflow)
        return false;
    m_buffer.append(bytes);
    return true;
}

bool LinkMessageReader::next(QByteArray *message)
{
    while (!m_overflow) {
        dropLeadingBlanks();
        qsizetype nameEnd = -1;
        const Pending kind = pendingKind(&nameEnd);
        if (kind == Pending::Nothing)
            return false;
        // A NUL ends any message; what it is may end it sooner.
        const qsizetype nul = m_buffer.indexOf(kLinkMessageEnd, m_scanned);
        qsizetype end = nul;        // where the message stops
        qsizetype resume = nul + 1; // where the next one starts
        auto endAt = [&](qsizetype at) {
            if (at >= 0 && (nul < 0 || at <= nul)) {
                end = at;
                resume = at;
            }
        };
        switch (kind) {
        case Pending::Record: {
            const QByteArrayView within = QByteArrayView(m_buffer).first(std::min(m_buffer.size(), m_maxTagged + 5));
            endAt(adif::recordEnd(within, std::max<qsizetype>(0, std::min(m_scanned, within.size()) - 4)));
            break;
        }
        case Pending::Name:
            if (nameEnd >= 0 && nameEnd <= m_buffer.size())
                endAt(nameEnd);
            break;
        case Pending::GridRequest:
            endAt(9);
            break;
        case Pending::Nothing:
        case Pending::NameBroken:
        case Pending::Undecided:
        case Pending::Plain:
            break; // a NUL, quiet or the close ends it
        }
        if (end < 0) {
            m_scanned = m_buffer.size();
            if (m_buffer.size() > limitOfPending()) {
                m_overflow = true;
                m_buffer.clear();
                m_scanned = 0;
            }
            return false;
        }
        const qsizetype limit = limitOfPending();
        QByteArray msg = m_buffer.left(end);
        m_buffer.remove(0, resume);
        m_scanned = 0;
        if (msg.size() > limit) {
            m_overflow = true;
            m_buffer.clear();
            return false;
        }
        if (isBlank(msg))
            continue;
        *message = std::move(msg);
        return true;
    }
    return false;
}

bool LinkMessageReader::waitsForQuiet() const
{
    if (m_overflow)
        return false;
    switch (pendingKind()) {
    case Pending::NameBroken:
    case Pending::Undecided:
    case Pending::Plain:
        return !isBlank(m_buffer);
    default:
        return false;
    }
}

bool LinkMessageReader::flush(QByteArray *message)
{
    if (m_overflow || isBlank(m_buffer))
        return false;
    *message = std::exchange(m_buffer, {});
    m_scanned = 0;
    return true;
}

// ---- Messages ----------------------------------------------------------------------------

LinkMessageKind linkMessageKind(const QByteArray &message)
{
    if (startsWithTag(message, "<COMMAND:")) {
        const QString text = decodeMessage(message);
        const std::optional<Tag> cmd = findTag(text, QLatin1StringView("COMMAND"));
        return cmd && cmd->value.trimmed().compare(QLatin1String("LOG"), Qt::CaseInsensitive) == 0
                   ? LinkMessageKind::LogRecord
                   : LinkMessageKind::OtherCommand;
    }
    if (startsWithTag(message, "<NOMBRE:"))
        return LinkMessageKind::NameExchange;
    if (message.contains("ZVDesktop"))
        return LinkMessageKind::GridRequest;
    return LinkMessageKind::Plain;
}

std::optional<TimedContact> readLinkRecord(const QByteArray &message, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<TimedContact> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (linkMessageKind(message) != LinkMessageKind::LogRecord)
        return fail(QStringLiteral("Mensaje sin registro Log"));
    // The contact's fields are the value of "parameters"; without it, the whole record
    // (the command is read as one more field).
    QString why;
    const std::optional<QByteArray> inner = unwrappedRecord(message, &why);
    if (!inner)
        return fail(why);
    const auto values = adif::Scanner::messageValues(*inner, adif::Encoding::Windows1252, &why);
    if (!values)
        return fail(why);
    const QHash<QString, QString> &v = *values;
    auto up = [&](const char *tag) { return receivedField(v, tag); };

    TimedContact c;
    const std::optional<QString> call = receivedCall(v, &why);
    if (!call)
        return fail(why);
    c.call = *call;
    c.band = bandplan::logBandName(up("BAND"));
    c.mode = fieldtext::loggedMode(up("MODE"), up("SUBMODE"));
    c.rstSent = up("RST_SENT");
    c.rstReceived = up("RST_RCVD");
    c.operatorCall = up("OPERATOR");
    c.comment = up("COMMENT");
    c.frequency = up("FREQ").remove(QLatin1Char(',')).left(9);
    if (!isFrequencyText(c.frequency))
        return fail(QStringLiteral("Frecuencia no válida: %1").arg(c.frequency));
    // The sender's frequency column: kHz, or the MHz text of a log of an earlier version.
    if (!c.frequency.isEmpty())
        c.frequency = freq::columnKhz(c.frequency, c.band);
    // The date and time fields' texts ("yyyy/mm/dd", "hh:nn"), or ADIF's "yyyymmdd" and
    // "hhmm[ss]" as other programs write them; both kept in the log's form.
    const QString date = up("QSO_DATE"), time = up("TIME_ON");
    const std::optional<QString> dateText = receivedDate(date), timeText = receivedTime(time);
    const std::optional<qint64> seconds =
        dateText && timeText ? contactUnixTime(*dateText, *timeText) : std::nullopt;
    if (!seconds)
        return fail(QStringLiteral("Fecha u hora no válida: %1 %2").arg(date, time));
    c.moment = QDateTime::fromSecsSinceEpoch(*seconds, QTimeZone::utc());
    // Out of range (month 13, 25:61) they are kept as they came, for the operator to
    // correct; the moment is the nearest one.
    c.date = *dateText;
    c.time = *timeText;
    return c;
}

QByteArray logBookNameRequest() { return QByteArrayLiteral("<NOMBRE:6>nombre"); }

QByteArray logBookNameAnswer(const QString &name)
{
    return cp1252::encode(adif::field(QStringLiteral("NOMBRE"), name));
}

std::optional<QString> readLogBookName(const QByteArray &message, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!startsWithTag(message, "<NOMBRE:"))
        return fail(QStringLiteral("Mensaje sin nombre de log"));
    const std::optional<Tag> t = findTag(decodeMessage(message), QLatin1StringView("NOMBRE"));
    if (!t)
        return fail(QStringLiteral("Campo NOMBRE con longitud no válida"));
    // The name keeps its letter case: file names are told apart by it.
    const QString name = t->value.trimmed();
    if (name.isEmpty())
        return fail(QStringLiteral("Nombre de log vacío"));
    if (const std::optional<QString> problem = logbook::nameProblem(name))
        return fail(QStringLiteral("Nombre de log no válido: ") + *problem);
    return name;
}

QByteArray linkRecord(const TimedContact &contact)
{
    // The frequency as kHz, whichever way the log's column holds it.
    TimedContact c = contact;
    if (!c.frequency.isEmpty())
        c.frequency = freq::columnKhz(c.frequency, c.band);
    return cp1252::encode(adif::stationLinkCommand(c));
}

} // namespace zvk::services
