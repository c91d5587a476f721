#include "services/eqsl.h"

#include "core/log_columns.h"
#include "core/log_index.h"
#include "platform/string_grid.h"
#include "services/http_query.h"

#include <algorithm>

namespace zvk::eqsl {
namespace {

QString tag(const char *name, const QString &value)
{
    return QStringLiteral(" <%1:%2>%3").arg(QLatin1String(name)).arg(value.size()).arg(value);
}

QString mmddyyyy(const QDate &d)
{
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

// Reads the value of `tagName` ("<CALL:") in an upper-cased record. False when the
// length is not a number (the reading then ends); `found` tells whether the tag is there.
bool fieldOf(const QString &record, const QString &tagName, QString &value, bool &found)
{
    found = false;
    const qsizetype at = record.indexOf(tagName);
    if (at < 0)
        return true;
    const qsizetype colon = record.indexOf(QLatin1Char(':'), at);
    const qsizetype close = record.indexOf(QLatin1Char('>'), colon);
    if (colon < 0 || close < 0)
        return false;
    const QStringView digits = QStringView(record).mid(colon + 1, close - colon - 1);
    if (digits.isEmpty() || digits.size() > 9)
        return false;
    for (const QChar c : digits)
        if (!c.isDigit())
            return false;
    value = record.mid(close + 1, digits.toInt());
    found = true;
    return true;
}

} // namespace

UploadContact contactOfRow(const StringGrid &grid, int row)
{
    return {grid.cell(logcol::Banda, row), grid.cell(logcol::Distintivo, row), grid.cell(logcol::Modo, row),
            grid.cell(logcol::Fecha, row), grid.cell(logcol::UTC, row), grid.cell(logcol::RstE, row)};
}

QString uploadRecord(const Credentials &c, const UploadContact &k, const QString &comment)
{
    QString date = k.date;
    date.remove(QLatin1Char('/'));
    QString time = k.time;
    time.remove(QLatin1Char(':'));
    return QStringLiteral("upload <adIF_ver:5>2.1.9") + tag("EQSL_USER", c.user) + tag("EQSL_PSWD", c.password)
        + QStringLiteral(" <PROGRAMID:11>ZVK Desktop") + tag("BAND", k.band) + tag("CALL", k.call)
        + tag("MODE", k.mode) + tag("QSO_DATE", date) + tag("TIME_ON", time) + tag("RST_SENT", k.rstSent)
        + tag("QSLMSG", comment) + QStringLiteral(" <EOR>");
}

QUrl uploadUrl(const QUrl &host, const QString &record)
{
    return services::requestUrl(host, QStringLiteral("/qslcard/importADIF.cfm"), {{QStringLiteral("ADIFdata"), record}});
}

UploadOutcome evaluateUpload(const QString &reply)
{
    UploadOutcome o;
    if (reply.contains(QLatin1String(" Result: 1 out of 1 records added"))) {
        o.result = UploadResult::Added;
        const qsizetype to = reply.indexOf(QLatin1String("To: "));
        const qsizetype date = reply.indexOf(QLatin1String("Date:"));
        if (to >= 0 && date > to)
            o.to = reply.mid(to + 4, date - to - 4);
        o.statusText = QStringLiteral("eQSL Enviada a ") + o.to;
    } else if (reply.contains(QLatin1String("Bad record: Duplicate"))) {
        o.result = UploadResult::Duplicate;
        o.statusText = QStringLiteral("ERROR eQSL: QSO duplicado");
    } else {
        o.statusText = QStringLiteral("ERROR eQSL");
    }
    return o;
}

QString withoutMarkup(const QString &reply)
{
    QString out;
    out.reserve(reply.size());
    bool inTag = false;
    for (const QChar c : reply) {
        if (inTag) {
            if (c == QLatin1Char('>'))
                inTag = false;
        } else if (c == QLatin1Char('<')) {
            inTag = true;
        } else {
            out += c;
        }
    }
    return out;
}

QUrl mailboxUrl(const QUrl &host, const Credentials &c, Mailbox box, const QDate &from, const QDate &to)
{
    const QDate low = from.isValid() ? from : QDate(QDate::currentDate().year(), 1, 1);
    services::QueryItems q{{QStringLiteral("UserName"), c.user},
                           {QStringLiteral("Password"), c.password},
                           {QStringLiteral("LimitDateLo"), mmddyyyy(low)},
                           {QStringLiteral("LimitDateHi"), mmddyyyy(to)}};
    if (box == Mailbox::Salida)
        return services::requestUrl(host, QStringLiteral("/qslcard/downloadadif.cfm"), q);
    q.append(box == Mailbox::Entrada ? std::pair{QStringLiteral("UnconfirmedOnly"), QStringLiteral("1")}
                                     : std::pair{QStringLiteral("ConfirmedOnly"), QStringLiteral("1")});
    return services::requestUrl(host, QStringLiteral("/qslcard/DownloadInBox.cfm"), q);
}

QString downloadLink(const QString &page)
{
    const qsizetype start = page.indexOf(QLatin1String("downloadedfiles/"));
    const qsizetype end = page.indexOf(QLatin1String("adi\">.ADI"));
    if (start < 0 || end < 0 || end < start)
        return {};
    const QString link = page.mid(start, end + 3 - start);
    // Only a plain file name inside the download folder.
    for (const QChar c : QStringView(link).mid(16))
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return {};
    return link.contains(QLatin1String("..")) ? QString() : link;
}

QUrl downloadUrl(const QUrl &host, const QString &link)
{
    return services::requestUrl(host, QStringLiteral("/qslcard/") + link, {});
}

// A small reader of its own for eQSL's downloads (their fields as the panel needs them);
// to be replaced by the exchange library's ADIF tag scanner once the ADIF import has one.
std::vector<PanelRow> readDownload(const QString &adif)
{
    std::vector<PanelRow> rows;
    qsizetype at = adif.indexOf(QLatin1String("<EOH>"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return rows;
    at += 5;
    for (;;) {
        const qsizetype eor = adif.indexOf(QLatin1String("<EOR>"), at, Qt::CaseInsensitive);
        if (eor < 0)
            break;
        const QString record = adif.mid(at, eor - at).toUpper();
        at = eor + 5;
        QString call, mode = QStringLiteral("SSB"), time = QStringLiteral("000000"), sent = QStringLiteral("59"),
                      rcvd = QStringLiteral("59"), date = QStringLiteral("00000000"), band, msg;
        bool found = false;
        if (!fieldOf(record, QStringLiteral("<CALL:"), call, found))
            return rows;
        if (!found)
            continue;
        const std::pair<const char *, QString *> fields[] = {{"<MODE:", &mode},       {"<RST_RCVD:", &rcvd},
                                                             {"<RST_SENT:", &sent},   {"<TIME_ON:", &time},
                                                             {"<BAND:", &band},       {"<QSLMSG:", &msg}};
        for (const auto &[name, value] : fields) {
            if (!fieldOf(record, QLatin1String(name), *value, found))
                return rows;
        }
        const qsizetype d = record.indexOf(QLatin1String("<QSO_DATE:"));
        if (d >= 0) {
            const qsizetype close = record.indexOf(QLatin1Char('>'), d);
            if (close >= 0)
                date = record.mid(close + 1, 8);
        }
        PanelRow row;
        row.call = call;
        row.dateTime = date.left(4) + QLatin1Char('/') + date.mid(4, 2) + QLatin1Char('/') + date.mid(6, 2)
            + QLatin1Char(' ') + time.left(2) + QLatin1Char(':') + time.mid(2, 2);
        row.band = band;
        row.mode = mode;
        row.rst = sent + QLatin1Char('/') + rcvd;
        row.message = msg;
        rows.push_back(row);
    }
    return rows;
}

void sortNewestFirst(std::vector<PanelRow> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const PanelRow &a, const PanelRow &b) { return a.dateTime > b.dateTime; });
}

QUrl cardUrl(const QUrl &host, const Credentials &c, const PanelRow &r)
{
    const QString &d = r.dateTime;
    return services::requestUrl(host, QStringLiteral("/qslcard/GeteQSL.cfm"),
                                {{QStringLiteral("Username"), c.user},
                                 {QStringLiteral("Password"), c.password},
                                 {QStringLiteral("CallsignFrom"), r.call},
                                 {QStringLiteral("QSOYear"), d.mid(0, 4)},
                                 {QStringLiteral("QSOMonth"), d.mid(5, 2)},
                                 {QStringLiteral("QSODay"), d.mid(8, 2)},
                                 {QStringLiteral("QSOHour"), d.mid(11, 2)},
                                 {QStringLiteral("QSOMinute"), d.mid(14, 2)},
                                 {QStringLiteral("QSOBand"), r.band},
                                 {QStringLiteral("QSOMode"), r.mode}});
}

CardOutcome evaluateCardPage(const QString &page)
{
    CardOutcome o;
    if (page.contains(QLatin1String("Overload"))) {
        o.page = CardPage::Overload;
        return o;
    }
    if (page.contains(QLatin1String("Error: I cannot find that log entry"))) {
        o.page = CardPage::NotFound;
        return o;
    }
    if (page.contains(QLatin1String("Error: That QSO has been Rejected by"))) {
        o.page = CardPage::Rejected;
        return o;
    }
    const qsizetype img = page.indexOf(QLatin1String("<img src=\""));
    if (img < 0)
        return o;
    const qsizetype start = img + 10;
    for (const char *ext : {"PNG\" alt=\"\" />", "JPG\" alt=\"\" />"}) {
        const qsizetype end = page.indexOf(QLatin1String(ext), start);
        if (end < 0)
            continue;
        const QString path = page.mid(start, end + 3 - start);
        // A path on the service's own host: it must begin with "/" and hold no quote,
        // blank or "@" that could turn host + path into another address.
        if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//"))
            || path.contains(QLatin1Char('"')) || path.contains(QLatin1Char('@')) || path.contains(QLatin1Char(' ')))
            return o;
        o.page = CardPage::Picture;
        o.picturePath = path;
        return o;
    }
    return o;
}

namespace {

std::vector<int> matchingRows(const StringGrid &grid, const LogIndex &index, const PanelRow &r, const QString &mode)
{
    std::vector<int> out;
    const QString date = r.dateTime.left(10);
    const int lastContact = grid.rowCount() - 2;
    for (const int row : index.rowsWithCall(r.call)) {
        if (row < 1 || row > lastContact)
            continue;
        if (grid.cell(logcol::Fecha, row) == date && grid.cell(logcol::Banda, row) == r.band
            && grid.cell(logcol::Modo, row) == mode)
            out.push_back(row);
    }
    return out;
}

void mark(StringGrid &grid, int row, MarkResult &result)
{
    if (grid.cell(logcol::EqslRc, row) != QLatin1String("Y"))
        ++result.newlyConfirmed;
    grid.setCell(logcol::EqslRc, row, QStringLiteral("Y"));
    result.rows.push_back(row);
}

} // namespace

MarkResult markOne(StringGrid &grid, const LogIndex &index, const PanelRow &row)
{
    MarkResult result;
    const auto rows = matchingRows(grid, index, row, row.mode);
    if (!rows.empty())
        mark(grid, rows.front(), result);
    return result;
}

MarkResult markAll(StringGrid &grid, const LogIndex &index, const std::vector<PanelRow> &records)
{
    MarkResult result;
    for (const PanelRow &r : records) {
        const QString mode = r.mode == QLatin1String("MFSK") ? QStringLiteral("FT4") : r.mode;
        // Rows are collected first: marking changes the grid the index follows.
        for (const int row : matchingRows(grid, index, r, mode))
            mark(grid, row, result);
    }
    return result;
}

} // namespace zvk::eqsl
