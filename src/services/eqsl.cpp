/*
 * Builds the eQSL requests and reads their replies. These cover the upload of one contact as an
 * ADIF record in a URL, the mailbox download in two stages (a page with a link, then the ADIF file
 * read into panel rows), and one contact's card page. Replies are judged by searching for fixed
 * texts, so any other page reads as an error. Panel rows are matched to log contacts by call,
 * date, band and mode, and their eQSL confirmation column is set to "Y", either on a bare grid or
 * through the log book's markQsl.
 */
#include "services/eqsl.h"

#include "core/band_plan.h"
#include "core/log_columns.h"
#include "core/log_index.h"
#include "core/logbook.h"
#include "exchange/adif_scanner.h"
#include "platform/string_grid.h"
#include "services/http_query.h"

#include <algorithm>

namespace zvk::eqsl {
namespace {

// Produces an ADIF field carrying its length in QString characters: tag("MODE", "SSB") gives "
// <MODE:3>SSB".
QString tag(const char *name, const QString &value)
{
    return QStringLiteral(" <%1:%2>%3").arg(QLatin1String(name)).arg(value.size()).arg(value);
}

// An invalid date gives an empty text.
QString mmddyyyy(const QDate &d)
{
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

} // namespace

// The log's date and time lose their slashes and colon, so yyyy/MM/dd and hh:mm become yyyyMMdd
// and hhmm. The band is turned into its ADIF name.
QString uploadRecord(const Credentials &c, const Contact &k, const QString &comment)
{
    QString date = k.date;
    date.remove(QLatin1Char('/'));
    QString time = k.time;
    time.remove(QLatin1Char(':'));
    return QStringLiteral("upload <adIF_ver:5>2.1.9") + tag("EQSL_USER", c.user) + tag("EQSL_PSWD", c.password)
        + QStringLiteral(" <PROGRAMID:11>ZVK Desktop") + tag("BAND", bandplan::adifBandName(k.band)) + tag("CALL", k.call)
        + tag("MODE", k.mode) + tag("QSO_DATE", date) + tag("TIME_ON", time) + tag("RST_SENT", k.rstSent)
        + tag("QSLMSG", comment) + QStringLiteral(" <EOR>");
}

QUrl uploadUrl(const QUrl &host, const QString &record)
{
    // The whole record, account included, travels as one query item.
    return services::requestUrl(host, QStringLiteral("/qslcard/importADIF.cfm"), {{QStringLiteral("ADIFdata"), record}});
}

// Success is recognised only by the exact one-record-added text. The recipient is the raw text
// between "To: " and "Date:", untrimmed, and stays empty when either marker is missing. Any other
// reply that does not report a duplicate is a plain error.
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

// Drops every character from a '<' to the next '>', both included. An unclosed '<' drops the rest
// of the text, and entities stay as they are.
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

// Without a valid start date, the range begins on the first of January of the current year. Salida
// uses the ADIF download with no confirmation filter; Entrada asks the inbox for unconfirmed
// cards, and any other box asks for confirmed ones.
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
    // The link runs from "downloadedfiles/" through the "adi" just before ".ADI". For example, a
    // page holding downloadedfiles/x_1.adi">.ADI gives downloadedfiles/x_1.adi.
    const qsizetype start = page.indexOf(QLatin1String("downloadedfiles/"));
    const qsizetype end = page.indexOf(QLatin1String("adi\">.ADI"));
    if (start < 0 || end < 0 || end < start)
        return {};
    const QString link = page.mid(start, end + 3 - start);
    // Only a plain file name inside the download folder.
    for (const QChar c : QStringView(link).mid(16))
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return {};
    // mid(16) skips the 16-character folder prefix. A name of dots passes the character check,
    // hence the ".." test.
    return link.contains(QLatin1String("..")) ? QString() : link;
}

QUrl downloadUrl(const QUrl &host, const QString &link)
{
    return services::requestUrl(host, QStringLiteral("/qslcard/") + link, {});
}

// skipped counts only records whose lengths cannot be read; records without a call are dropped
// without being counted.
std::vector<PanelRow> readDownload(const QByteArray &raw, int *skipped)
{
    std::vector<PanelRow> rows;
    if (skipped)
        *skipped = 0;
    const adif::Text text = adif::prepare(raw);
    adif::Scanner scanner(text);
    if (!scanner.hasHeader())
        return rows; // eQSL's files always carry a header; without one nothing is read
    adif::Record record;
    while (scanner.next(record)) {
        if (!record.ok()) {
            // A length that cannot be read (not a number, or running past the record's
            // <EOR>) spoils that record only: the reading goes on with the next one.
            if (skipped)
                ++*skipped;
            continue;
        }
        const QHash<QString, QString> v = scanner.values(record);
        // Every value is upper-cased, and a missing field takes the given default (mode SSB,
        // reports 59).
        auto value = [&v](const char *name, const char *fallback) {
            const auto it = v.constFind(QString::fromLatin1(name));
            return (it == v.constEnd() ? QString::fromLatin1(fallback) : *it).toUpper();
        };
        if (v.value(QStringLiteral("CALL")).trimmed().isEmpty())
            continue; // no call (or an empty one): nothing to match in the log
        const QString date = value("QSO_DATE", "00000000").left(8);
        const QString time = value("TIME_ON", "000000");
        PanelRow row;
        row.call = value("CALL", "");
        // dateTime has the fixed-width form yyyy/MM/dd hh:mm. A TIME_ON of 1234 or 123456 both
        // give 12:34.
        row.dateTime = date.left(4) + QLatin1Char('/') + date.mid(4, 2) + QLatin1Char('/') + date.mid(6, 2)
            + QLatin1Char(' ') + time.left(2) + QLatin1Char(':') + time.mid(2, 2);
        // Converted to the log's band name because matchingRows compares it with the log.
        row.band = bandplan::logBandName(value("BAND", ""));
        row.mode = value("MODE", "SSB");
        row.rst = value("RST_SENT", "59") + QLatin1Char('/') + value("RST_RCVD", "59");
        row.message = value("QSLMSG", "");
        rows.push_back(row);
    }
    return rows;
}

// Text comparison orders by time because dateTime is fixed-width with the year first. Equal times
// keep their file order.
void sortNewestFirst(std::vector<PanelRow> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const PanelRow &a, const PanelRow &b) { return a.dateTime > b.dateTime; });
}

QUrl cardUrl(const QUrl &host, const Credentials &c, const PanelRow &r)
{
    const QString &d = r.dateTime;
    // The date parts are cut at the fixed positions of readDownload's dateTime layout.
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

// The error texts are checked first, in this order. The picture path runs from just after the
// first <img src=" through its extension. PNG is tried first, and a PNG path that fails the check
// ends the search without trying JPG.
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

// Candidates come from the call index, and rows outside 1..rowCount()-2 are ignored. Date (the
// first 10 characters of dateTime), band and mode must equal the log cells, and every matching row
// is returned.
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

// Sets the confirmation on the grid directly; newlyConfirmed grows only for rows that were not "Y"
// yet.
void mark(StringGrid &grid, int row, MarkResult &result)
{
    if (grid.cell(logcol::EqslRc, row) != QLatin1String("Y"))
        ++result.newlyConfirmed;
    grid.setCell(logcol::EqslRc, row, QStringLiteral("Y"));
    result.rows.push_back(row);
}

} // namespace

// Only the first matching row is marked.
MarkResult markOne(StringGrid &grid, const LogIndex &index, const PanelRow &row)
{
    MarkResult result;
    const auto rows = matchingRows(grid, index, row, row.mode);
    if (!rows.empty())
        mark(grid, rows.front(), result);
    return result;
}

namespace {

// The rows to mark and how many of them were not confirmed yet; a row matched twice
// counts once.
MarkResult rowsToMark(const StringGrid &grid, const std::vector<int> &rows)
{
    MarkResult result;
    for (const int row : rows) {
        if (std::find(result.rows.begin(), result.rows.end(), row) != result.rows.end())
            continue;
        if (grid.cell(logcol::EqslRc, row) != QLatin1String("Y"))
            ++result.newlyConfirmed;
        result.rows.push_back(row);
    }
    return result;
}

// All rows go to the book in one markQsl call, which is skipped when there are none.
MarkResult markRows(LogBook &book, const std::vector<int> &rows)
{
    MarkResult result = rowsToMark(book.grid(), rows);
    if (!result.rows.empty())
        book.markQsl(QList<int>(result.rows.begin(), result.rows.end()), logcol::EqslRc);
    return result;
}

} // namespace

// Like the grid version this marks only the first match, but it goes through the book.
MarkResult markOne(LogBook &book, const PanelRow &row)
{
    const auto rows = matchingRows(book.grid(), book.index(), row, row.mode);
    return markRows(book, rows.empty() ? std::vector<int>{} : std::vector<int>{rows.front()});
}

MarkResult markAll(LogBook &book, const std::vector<PanelRow> &records)
{
    std::vector<int> rows;
    for (const PanelRow &r : records) {
        // A download's MFSK is compared with the log as FT4. Every matching row of every record is
        // gathered, and rowsToMark merges repeats.
        const QString mode = r.mode == QLatin1String("MFSK") ? QStringLiteral("FT4") : r.mode;
        const auto matched = matchingRows(book.grid(), book.index(), r, mode);
        rows.insert(rows.end(), matched.begin(), matched.end());
    }
    return markRows(book, rows);
}

MarkResult markAll(StringGrid &grid, const LogIndex &index, const std::vector<PanelRow> &records)
{
    MarkResult result;
    for (const PanelRow &r : records) {
        // A row matched by two records counts as newly confirmed only once, since the second pass
        // already finds "Y".
        const QString mode = r.mode == QLatin1String("MFSK") ? QStringLiteral("FT4") : r.mode;
        // Rows are collected first: marking changes the grid the index follows.
        for (const int row : matchingRows(grid, index, r, mode))
            mark(grid, row, result);
    }
    return result;
}

} // namespace zvk::eqsl
