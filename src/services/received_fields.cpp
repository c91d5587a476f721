/*
 * Unwraps a received ADIF-style record and normalises single values taken from its parsed fields.
 * unwrappedRecord looks for a COMMAND tag in any case and checks its length head. It then returns
 * the PARAMETERS run that follows, up to the record's end. The two helpers above find a tag head
 * and read its length digits. receivedField and receivedCall then clean one value each from a hash
 * that was already parsed.
 */
#include "services/received_fields.h"

#include "platform/codepage.h"

#include "exchange/adif_scanner.h"

namespace zvk::services {

namespace {

// Where "<NAME:" begins (any case) at or after `from`, or -1.
qsizetype findTagStart(const QByteArray &bytes, QByteArrayView upperName, qsizetype from = 0)
{
    // Only the record's letters are folded to capitals, so `upperName` must already be in
    // capitals. The match starts at k = 1 because indexOf already matched the '<'.
    const QByteArray open = '<' + upperName.toByteArray() + ':';
    for (qsizetype at = bytes.indexOf('<', from); at >= 0; at = bytes.indexOf('<', at + 1)) {
        // Any later '<' has even fewer bytes after it, so none can match either.
        if (bytes.size() - at < open.size())
            return -1;
        bool same = true;
        for (qsizetype k = 1; k < open.size() && same; ++k) {
            char c = bytes[at + k];
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            same = c == open[k];
        }
        if (same)
            return at;
    }
    return -1;
}

// The end of the tag head "<NAME:LEN[:TYPE]>" that begins at `at` (just after its '>'),
// or -1 when LEN is not a number; `length` gets LEN.
qsizetype headEnd(const QByteArray &bytes, qsizetype at, qsizetype nameSize, qint64 *length = nullptr)
{
    // The 2 skips '<' and ':'. For "<PARAMETERS:" at 0 with nameSize 10, the digits start at 12.
    const qsizetype lenStart = at + nameSize + 2;
    const qsizetype close = bytes.indexOf('>', lenStart);
    if (close < 0)
        return -1;
    QByteArrayView len = QByteArrayView(bytes).sliced(lenStart, close - lenStart);
    // A type after the length is dropped: "12:S" reads as "12".
    if (const qsizetype colon = len.indexOf(':'); colon >= 0)
        len = len.first(colon);
    len = len.trimmed();
    // At most 9 digits keeps n below 10^9, so the sum cannot overflow. "<COMMAND:>" fails here.
    if (len.isEmpty() || len.size() > 9)
        return -1;
    qint64 n = 0;
    for (char c : len) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    if (length)
        *length = n;
    return close + 1;
}

} // namespace

std::optional<QByteArray> unwrappedRecord(const QByteArray &record, QString *error)
{
    auto fail = [&](const char *tag) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("Campo %1 con longitud no válida").arg(QLatin1StringView(tag));
        return std::nullopt;
    };
    const qsizetype command = findTagStart(record, "COMMAND");
    if (command < 0)
        return record;
    // The COMMAND value itself is never used, but a malformed head still refuses the record.
    if (headEnd(record, command, 7) < 0)
        return fail("COMMAND");
    const qsizetype parameters = findTagStart(record, "PARAMETERS", command);
    // A COMMAND without PARAMETERS leaves the record as it came.
    if (parameters < 0)
        return record;
    qint64 length = 0;
    const qsizetype start = headEnd(record, parameters, 10, &length);
    if (start < 0)
        return fail("PARAMETERS");
    const qsizetype end = adif::recordEnd(record, start);
    // With no end found, mid(start, -1) takes everything after the head.
    const QByteArray run = record.mid(start, end < 0 ? -1 : end - start);
    // A length may count the blank after the <EOR>, but not run further.
    if (length > run.size() + 1)
        return fail("PARAMETERS");
    // The declared length is only a ceiling. A 40-byte run accepts lengths up to 41, and a shorter
    // length is not refused.
    return run;
}

QString receivedField(const QHash<QString, QString> &fields, const char *tag)
{
    // Controls are blanked before trimming, so a control character at either end is trimmed away
    // too.
    return cp1252::upper(blankedControls(fields.value(QLatin1String(tag))).trimmed());
}

std::optional<QString> receivedCall(const QHash<QString, QString> &fields, QString *error)
{
    // Only spaces are removed, inside as well as at the ends: " ea 4x " becomes "EA4X".
    const QString call = fields.value(QStringLiteral("CALL")).trimmed().toUpper().remove(QLatin1Char(' '));
    QString why;
    if (call.isEmpty())
        why = QStringLiteral("Registro sin indicativo");
    else if (!isCallSignText(call))
        why = QStringLiteral("Indicativo con caracteres no válidos: %1").arg(blankedControls(call).simplified());
    else
        return call;
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace zvk::services
