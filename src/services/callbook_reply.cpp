#include "services/callbook_reply.h"

#include "core/log_columns.h"
#include "platform/string_grid.h"

#include <QXmlStreamReader>

namespace zvk::callbook {

namespace {

QString rootName(Service s)
{
    return s == Service::HamQth ? QStringLiteral("HamQTH") : QStringLiteral("QRZDatabase");
}

// Every element with text of its own, by local name, first occurrence kept. Also says
// whether a given element (the record's) was present.
bool readElements(const QByteArray &body, const QString &root, QHash<QString, QString> &fields,
                  QStringList &seen)
{
    QXmlStreamReader xml(body);
    bool first = true;
    QStringList path;
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (first && xml.name().toString() != root)
                return false;
            first = false;
            path << xml.name().toString();
            if (!seen.contains(path.last()))
                seen << path.last();
            text.clear();
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!path.isEmpty()) {
                const QString name = path.takeLast();
                const QString value = text.trimmed();
                if (!value.isEmpty() && !fields.contains(name))
                    fields.insert(name, value);
            }
            text.clear();
            break;
        default:
            break;
        }
    }
    return !xml.hasError() && !first;
}

} // namespace

Reply parseReply(Service service, const QByteArray &body)
{
    Reply r;
    QStringList seen;
    if (!readElements(body, rootName(service), r.fields, seen)) {
        r.fields.clear();
        r.kind = Reply::Failed;
        return r;
    }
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
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F
            || cat == QChar::Other_Control || cat == QChar::Separator_Line
            || cat == QChar::Separator_Paragraph;
        out += control ? QChar(u' ') : c;
    }
    out = out.simplified();
    if (out.size() > kMaxValue)
        out = out.left(kMaxValue).trimmed();
    return out;
}

QString qslRoute(const Reply &reply)
{
    QStringList parts;
    auto flag = [&](const char *element, const char *text) {
        if (reply.value(QString::fromLatin1(element)) == QLatin1String("Y"))
            parts << QString::fromLatin1(text);
    };
    flag("lotw", "LoTW");
    flag("qsl", "Bureau");
    flag("qsldirect", "Directa");
    flag("eqsl", "eQSL");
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
        const bool replace = road == Road::MassDownload;
        return {{Nombre, "fname", replace}, {Nombre, "name", replace}, {Direccion1, "addr1", replace},
                {Direccion2, "addr2", replace}, {Pais, "country", replace}};
    }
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
        out.push_back({rule.column, v, rule.replace});
    }
    return out;
}

std::vector<int> applyValues(Contact &contact, const CallbookValues &values)
{
    std::vector<int> written;
    for (const CallbookValue &v : values) {
        QString Contact::*const field = Contact::field(v.column);
        if (!field || (!v.replace && !(contact.*field).isEmpty()))
            continue;
        contact.*field = v.value;
        written.push_back(v.column);
    }
    return written;
}

std::vector<int> applyValues(StringGrid &grid, int row, const CallbookValues &values)
{
    Contact contact = Contact::fromRow(grid, row);
    const std::vector<int> written = applyValues(contact, values);
    for (const int column : written)
        grid.setCell(column, row, contact.at(column));
    return written;
}

} // namespace zvk::callbook
