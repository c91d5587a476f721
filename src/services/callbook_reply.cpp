/*
 * Turns a callbook's raw XML reply into a Reply and maps its fields onto log columns. parseReply
 * repairs the bytes first, handling stray single bytes in UTF-8, forbidden control characters and
 * references to them. It then reads every element's own text into a flat map by local name and
 * classifies the reply from the error text, the elements seen and the session key. valuesFor
 * chooses, by service and road, which fields go to which column and whether they overwrite.
 * applyValues writes them into a Contact or a grid row and returns the columns it changed.
 */
#include "services/callbook_reply.h"

#include "core/log_columns.h"
#include "platform/codepage.h"
#include "platform/string_grid.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace zvk::callbook {

namespace {

QString rootName(Service s)
{
    return s == Service::HamQth ? QStringLiteral("HamQTH") : QStringLiteral("QRZDatabase");
}

// The encoding the document's declaration names, lower-cased; empty when none is named.
QByteArray declaredEncoding(const QByteArray &body)
{
    if (!body.startsWith("<?xml"))
        return {};
    const qsizetype end = body.indexOf("?>");
    static const QRegularExpression re(QStringLiteral(R"(encoding\s*=\s*["']([A-Za-z0-9._-]+)["'])"));
    // Only the text of the declaration, up to "?>", is searched. With no "?>", nothing is searched
    // and no encoding is found.
    const auto m = re.match(QString::fromLatin1(body.left(end < 0 ? 0 : end)));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

// Bytes no XML text may hold: the control characters but tab, line feed and carriage return.
bool forbiddenControl(uint c)
{
    return c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D;
}

// A reply made readable: in a UTF-8 document (the declared or the default encoding) a
// byte that is no part of a UTF-8 character is taken as the code page's character (a
// Latin-1 "ü" stays "ü"); in any document the control characters no XML text may hold,
// raw or written as character references, are dropped. The rest is left as it came.
QByteArray repairedXml(const QByteArray &body)
{
    // A UTF-16 byte-order mark leaves the body untouched, because byte-wise repair would damage
    // it.
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF"))
        return body; // UTF-16: read as it came
    const QByteArray encoding = declaredEncoding(body);
    // A document that names no encoding is treated as UTF-8.
    const bool utf8 = encoding.isEmpty() || encoding == "utf-8" || encoding == "utf8";
    QByteArray out;
    out.reserve(body.size());
    if (utf8) {
        QString text;
        text.reserve(body.size());
        qsizetype i = 0;
        while (i < body.size()) {
            const uchar b = uchar(body[i]);
            if (b < 0x80) {
                if (!forbiddenControl(b))
                    text += QChar(b);
                ++i;
                continue;
            }
            // The lead byte gives the sequence length. For example, 0xC3 gives 2 and 0xE2 gives 3,
            // while a continuation byte or 0xF8 and above gives 0.
            const int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
            QString one;
            // A sequence cut off by the end of the body is not decoded, so its lead byte falls
            // back to the code page.
            if (len > 0 && i + len <= body.size()) {
                // Each sequence is decoded on its own, so a bad one is flagged and only its first
                // byte falls back. For example, a lone 0xFC has length 0 and becomes "ü".
                QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                one = dec.decode(QByteArrayView(body).sliced(i, len));
                if (dec.hasError())
                    one.clear();
            }
            if (one.isEmpty()) {
                text += cp1252::decode(QByteArrayView(body).sliced(i, 1));
                ++i;
            } else {
                text += one;
                i += len;
            }
        }
        // Writing the text back out as UTF-8 makes the whole body valid UTF-8, which still matches
        // its declaration.
        out = text.toUtf8();
    } else {
        // In any other encoding, only the forbidden control bytes are removed.
        for (const char c : body)
            if (!forbiddenControl(uchar(c)))
                out += c;
    }
    // Character references to control characters (&#1; &#x1B;) are no more readable.
    static const QRegularExpression ref(QStringLiteral("&#(x[0-9A-Fa-f]{1,6}|[0-9]{1,7});"));
    // With no character reference present, there is nothing more to repair.
    if (!out.contains("&#"))
        return out;
    QString s = QString::fromLatin1(out); // byte for byte: only ASCII is looked at
    qsizetype from = 0;
    QString kept;
    kept.reserve(s.size());
    for (auto it = ref.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        const QString n = m.captured(1);
        bool ok = false;
        // A reference is read as hex or decimal. For example, "&#x1B;" is 27 and is dropped,
        // "&#9;" is a tab and is kept, and a value too large to read is kept.
        const uint c = n.startsWith(u'x') ? n.mid(1).toUInt(&ok, 16) : n.toUInt(&ok, 10);
        kept += QStringView(s).mid(from, m.capturedStart() - from);
        if (!(ok && forbiddenControl(c)))
            kept += m.captured(0);
        from = m.capturedEnd();
    }
    kept += QStringView(s).mid(from);
    return kept.toLatin1();
}

// Every element with text of its own, by local name, first occurrence kept. Also says
// whether a given element (the record's) was present.
bool readElements(const QByteArray &body, const QString &root, QHash<QString, QString> &fields,
                  QStringList &seen)
{
    QXmlStreamReader xml(repairedXml(body));
    bool first = true;
    QStringList path;
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // The first element must be the service's root. Otherwise the whole reply is rejected.
            if (first && xml.name().toString() != root)
                return false;
            first = false;
            path << xml.name().toString();
            if (!seen.contains(path.last()))
                seen << path.last();
            // Text is cleared at every start and end tag, so an element's own text is whatever
            // follows its last child.
            text.clear();
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!path.isEmpty()) {
                const QString name = path.takeLast();
                const QString value = text.trimmed();
                // The first non-empty value of a name wins, and an empty occurrence does not block
                // a later one.
                if (!value.isEmpty() && !fields.contains(name))
                    fields.insert(name, value);
            }
            text.clear();
            break;
        default:
            break;
        }
    }
    // A parse error, or a document with no element at all, also counts as a failed read.
    return !xml.hasError() && !first;
}

} // namespace

Reply parseReply(Service service, const QByteArray &body)
{
    Reply r;
    QStringList seen;
    if (!readElements(body, rootName(service), r.fields, seen)) {
        // A failed read keeps no partial fields.
        r.fields.clear();
        r.kind = Reply::Failed;
        return r;
    }
    // For HamQTH, any error text decides before the search element does. The expiry text must
    // match exactly, and "not found" may appear anywhere, in any case.
    if (service == Service::HamQth) {
        r.session = r.fields.value(QStringLiteral("session_id"));
        r.error = r.fields.value(QStringLiteral("error"));
        if (r.error == QLatin1String("Session does not exist or expired"))
            r.kind = Reply::SessionExpired;
        else if (r.error.contains(QLatin1String("not found"), Qt::CaseInsensitive))
            r.kind = Reply::NotFound;
        else if (!r.error.isEmpty())
            r.kind = Reply::Refused;
        else if (seen.contains(QLatin1String("search")))
            r.kind = Reply::Data;
        else if (!r.session.isEmpty())
            r.kind = Reply::Session;
        else
            r.kind = Reply::Failed;
    } else {
        r.session = r.fields.value(QStringLiteral("Key"));
        r.error = r.fields.value(QStringLiteral("Error"));
        // For QRZ, a Callsign element outranks any error other than expiry or not found, so a
        // record sent with a warning still counts as data.
        if (r.error.startsWith(QLatin1String("Invalid session key"), Qt::CaseInsensitive)
            || r.error.startsWith(QLatin1String("Session Timeout"), Qt::CaseInsensitive))
            r.kind = Reply::SessionExpired;
        else if (r.error.startsWith(QLatin1String("Not found"), Qt::CaseInsensitive))
            r.kind = Reply::NotFound;
        else if (seen.contains(QLatin1String("Callsign")))
            r.kind = Reply::Data;
        else if (!r.error.isEmpty())
            r.kind = Reply::Refused;
        else if (!r.session.isEmpty())
            r.kind = Reply::Session;
        else
            r.kind = Reply::Failed;
    }
    return r;
}

QString sanitise(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto cat = c.category();
        // Controls, DEL and line or paragraph separators become spaces, and simplified() then
        // collapses the runs and trims. For example, "A\tB\n C" becomes "A B C".
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F
            || cat == QChar::Other_Control || cat == QChar::Separator_Line
            || cat == QChar::Separator_Paragraph;
        out += control ? QChar(u' ') : c;
    }
    out = out.simplified();
    // The cut is followed by a trim, so the result may be shorter than kMaxValue.
    if (out.size() > kMaxValue)
        out = out.left(kMaxValue).trimmed();
    return out;
}

QString qslRoute(const Reply &reply)
{
    QStringList parts;
    auto flag = [&](const char *element, const char *text) {
        // Only an exact "Y" counts, so "y" or "Yes" adds no route.
        if (reply.value(QString::fromLatin1(element)) == QLatin1String("Y"))
            parts << QString::fromLatin1(text);
    };
    flag("lotw", "LoTW");
    flag("qsl", "Bureau");
    flag("qsldirect", "Directa");
    flag("eqsl", "eQSL");
    // For example, lotw and eqsl both set gives "LoTW+eQSL". None set gives empty text, and
    // valuesFor then skips the column.
    return parts.join(u'+');
}

namespace {

struct Rule
{
    int column;
    const char *element; // null: the QSL route
    bool replace;
};

using namespace zvk::logcol;

std::vector<Rule> rulesFor(Service service, Road road)
{
    if (service == Service::Qrz) {
        // QRZ values overwrite filled fields only on the mass-download road.
        const bool replace = road == Road::MassDownload;
        return {{Nombre, "fname", replace}, {Nombre, "name", replace}, {Direccion1, "addr1", replace},
                {Direccion2, "addr2", replace}, {Pais, "country", replace}};
    }
    // For HamQTH, the zip code overwrites only on the QRZ-then-HamQTH road, while the grid and the
    // QSL route always overwrite.
    const bool zipReplaces = road == Road::QrzThenHamQth;
    return {{Nombre, "nick", false},       {Direccion1, "adr_street1", false},
            {Direccion2, "adr_city", false}, {CP, "adr_zip", zipReplaces},
            {Pais, "adr_country", false},    {Locator, "grid", true},
            {Email, "email", false},         {QslInfo, nullptr, true}};
}

} // namespace

CallbookValues valuesFor(Service service, Road road, const Reply &reply)
{
    CallbookValues out;
    if (reply.kind != Reply::Data)
        return out;
    for (const Rule &rule : rulesFor(service, road)) {
        QString v;
        if (rule.element) {
            // Element values are upper-cased, but the QSL route keeps its mixed case.
            v = sanitise(reply.value(QString::fromLatin1(rule.element))).toUpper();
        } else {
            v = sanitise(qslRoute(reply));
        }
        if (v.isEmpty())
            continue;
        // QRZ's first name, or its name when no first name is given.
        if (service == Service::Qrz && rule.column == Nombre
            && std::any_of(out.begin(), out.end(), [](const CallbookValue &x) { return x.column == Nombre; }))
            continue;
        // Because "fname" is listed before "name", a QRZ first name takes the name column whenever
        // both are given.
        out.push_back({rule.column, v, rule.replace});
    }
    return out;
}

std::vector<int> applyValues(Contact &contact, const CallbookValues &values)
{
    std::vector<int> written;
    for (const CallbookValue &v : values) {
        QString Contact::*const field = Contact::field(v.column);
        // A column that has no Contact field is skipped, and a non-replacing value leaves an
        // already filled field alone.
        if (!field || (!v.replace && !(contact.*field).isEmpty()))
            continue;
        contact.*field = v.value;
        written.push_back(v.column);
    }
    return written;
}

std::vector<int> applyValues(StringGrid &grid, int row, const CallbookValues &values)
{
    // The row is copied into a Contact, and only the columns actually written are set back into
    // the grid.
    Contact contact = Contact::fromRow(grid, row);
    const std::vector<int> written = applyValues(contact, values);
    for (const int column : written)
        grid.setCell(column, row, contact.at(column));
    return written;
}

} // namespace zvk::callbook
