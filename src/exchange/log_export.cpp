/*
 * Writes a range of log rows as ADIF, Cabrillo 3.0 or semicolon-separated text. ADIF records are
 * built in row order by adifRecords and split over threads by inParts for large ranges. The parts
 * are joined in order, either as a QString (adifText, adifLines) or straight into code-page bytes
 * with CR LF line ends (writeAdif). Cabrillo output is a header from CabrilloHeader plus one QSO
 * line per contact, whose frequency, mode and band fields are translated by frequencyField,
 * modeCode and categoryBand. CSV lines use the columns chosen by csvColumns. The write functions
 * hand the finished bytes to textfile::writeAtomic.
 */
#include "exchange/log_export.h"

#include "core/band_plan.h"
#include "core/log_columns.h"
#include "exchange/adif_writer.h"
#include "exchange/frequency.h"
#include "platform/codepage.h"
#include "platform/numbers.h"
#include "platform/parallel.h"
#include "platform/text_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace zvk::logexport {

namespace col = zvk::logcol;

// Spaces are removed from `text` itself. The default covers the whole log: contacts 1 to rowCount
// - 2, leaving out the title and entry rows. In a log of 8 contacts "5-10" gives rows 5 to 8 and
// "0-3" is read as 1 to 3. An unreadable part, or a last below the first, leaves the whole log.
Range parseRange(QString &text, const StringGrid &log)
{
    text.remove(u' ');
    Range r;
    const int contacts = std::max(0, log.rowCount() - 2);
    r.last = contacts;
    const qsizetype dash = text.indexOf(u'-');
    QString a = dash < 0 ? QString() : text.left(dash);
    const QString b = dash < 0 ? text : text.mid(dash + 1);
    if (a == QLatin1String("0"))
        a = QStringLiteral("1");
    const auto first = toInt32(a), last = toInt32(b);
    if (!first || !last || *last < *first)
        return r;
    r.whole = false;
    r.first = std::max(1, *first);
    r.last = std::min(*last, contacts);
    return r;
}

// --- ADIF ---------------------------------------------------------------------------

namespace {

} // namespace

QString routeLetter(const QString &route)
{
    // Route names as stored in the log are mapped to QSL_SENT_VIA letters. Any other text is
    // written as it stands.
    if (route == QLatin1String("Directa") || route == QLatin1String("En Mano"))
        return QStringLiteral("D");
    if (route == QLatin1String("Bureau"))
        return QStringLiteral("B");
    if (route == QLatin1String("Eurao"))
        return QStringLiteral("U");
    if (route == QLatin1String("Digital") || route == QLatin1String("Email"))
        return QStringLiteral("E");
    return route;
}

QStringList adifLines(const StringGrid &log, const Range &range, const AdifHeader &h)
{
    // The text is split on LF only, so any CR characters stay inside the lines.
    QStringList lines = adifText(log, range, h).split(u'\n');
    lines.removeLast(); // after the last line ending
    return lines;
}

namespace {

// Work split over a few threads when there is enough of it; the parts come back in order.
template<typename Part, typename Make>
std::vector<Part> inParts(qsizetype amount, qsizetype perPart, Make make)
{
    // Parts are stored by their index, so the result keeps row order whatever order the threads
    // finish in. `make` runs on several threads at once.
    const int count = partCount(amount, perPart, int(std::thread::hardware_concurrency()));
    std::vector<Part> parts(static_cast<size_t>(count));
    runInParts(amount, count, [&](int i, qsizetype from, qsizetype to) { parts[size_t(i)] = make(from, to); });
    return parts;
}

// The records of rows first..last (both included).
QString adifRecords(const StringGrid &log, int first, int last, const AdifHeader &h)
{
    // Row limits are inclusive, and a last below first writes nothing. The writer starts with room
    // for about 360 characters per row.
    const qsizetype rows = std::max(0, last - first + 1);
    adif::Writer out(rows * 360 + 64);
    QString address;
    for (int r = first; r <= last; ++r) {
        const auto &c = log.rowCells(r);
        // Rows with fewer cells than the log's column count are left out rather than read past
        // their end.
        if (c.size() < size_t(col::kCount))
            continue;
        // Room for the 22 fields: 24 characters of tag overhead each, 16 for the record end, the
        // station call, and the length of every cell of the row.
        qsizetype chars = 22 * 24 + 16 + h.stationCall.size();
        for (const QString &cell : c)
            chars += cell.size();
        out.room(chars);
        out.field(QLatin1StringView("CALL"), c[col::Distintivo], u':');
        out.field(QLatin1StringView("QSO_DATE"), c[col::Fecha], u'/');
        out.field(QLatin1StringView("TIME_ON"), c[col::UTC], u':');
        out.field(QLatin1StringView("BAND"), bandplan::adifBandName(c[col::Banda]), u':');
        out.field(QLatin1StringView("MODE"), c[col::Modo], u':');
        out.field(QLatin1StringView("RST_SENT"), c[col::RstE], u':');
        out.field(QLatin1StringView("RST_RCVD"), c[col::RstR], u':');
        out.field(QLatin1StringView("STATION_CALLSIGN"), h.stationCall, u':');
        out.field(QLatin1StringView("OPERATOR"), c[col::Operador], u':');
        out.field(QLatin1StringView("QSL_SENT"), c[col::QslEnv], u':');
        out.field(QLatin1StringView("QSL_RCVD"), c[col::QslRec], u':');
        out.field(QLatin1StringView("QSL_SENT_VIA"), routeLetter(c[col::QslVia]), u':');
        out.field(QLatin1StringView("EQSL_QSL_RCVD"), c[col::EqslRc], u':');
        out.field(QLatin1StringView("EQSL_QSL_SENT"), c[col::EqslEn], u':');
        out.field(QLatin1StringView("NAME"), c[col::Nombre], u':');
        // One buffer is reused for every row. The three parts are joined with single blanks even
        // when some of them are empty.
        address.clear();
        address += c[col::Direccion1];
        address += u' ';
        address += c[col::Direccion2];
        address += u' ';
        address += c[col::CP];
        out.field(QLatin1StringView("ADDRESS"), address, u':');
        out.field(QLatin1StringView("COUNTRY"), c[col::Pais], u':');
        out.field(QLatin1StringView("GRIDSQUARE"), c[col::Locator], u':');
        out.field(QLatin1StringView("EMAIL"), c[col::Email], u':');
        out.field(QLatin1StringView("QSL_VIA"), c[col::QslInfo], u':');
        out.field(QLatin1StringView("COMMENT"), c[col::Comentarios], u':');
        out.field(QLatin1StringView("FREQ"), freq::khzToAdifFreq(c[col::Frecuencia], c[col::Banda]), u':');
        out.text(u"<EOR>\n");
    }
    return out.take();
}

} // namespace

namespace {

QString adifHead(const AdifHeader &h)
{
    // The creation time is formatted in the user's locale short format. The head ends with <EOH>
    // and a line feed, so the first record starts on a new line.
    return QStringLiteral("ADIF Creado por ZVK Desktop") + h.version + u'\n'
           + QStringLiteral("ZVK Desktop, libro de guardia para radioaficionados y operadores de CB\n")
           + QStringLiteral("Log de ") + h.logCall + QStringLiteral(" exportado ")
           + QLocale().toString(h.created, QLocale::ShortFormat) + u'\n' + QStringLiteral("<EOH>\n");
}

} // namespace

QString adifText(const StringGrid &log, const Range &range, const AdifHeader &h)
{
    const QString head = adifHead(h);
    const qsizetype rows = std::max(0, range.last - range.first + 1);
    // Large logs are written in parts on several threads, joined in row order.
    const std::vector<QString> parts = inParts<QString>(rows, 20000, [&](qsizetype from, qsizetype to) {
        // from and to are offsets within the range, with `to` exclusive, hence the - 1 for
        // adifRecords' inclusive last row.
        return adifRecords(log, range.first + int(from), range.first + int(to) - 1, h);
    });
    // The total size is summed first so that the result is allocated once.
    qsizetype size = head.size();
    for (const QString &p : parts)
        size += p.size();
    QString out;
    out.reserve(size);
    out += head;
    for (const QString &p : parts)
        out += p;
    return out;
}

// --- Cabrillo 3.0 ---------------------------------------------------------------------

namespace {

// Right-padded to `width`; a text that fills it gets one blank so that fields never run
// into each other.
QString padded(const QString &text, int width)
{
    // Example with width 11: "59" becomes "59" and nine blanks, and an 11-character text gets a
    // blank as its twelfth character.
    if (text.size() >= width)
        return text + u' ';
    return text.leftJustified(width, u' ');
}

QString categoryMode(const QString &choice)
{
    // Contest mode choices for CATEGORY-MODE: four pass through, the digital ones become DIGI, and
    // every other choice, an empty one included, becomes SSB.
    if (choice == QLatin1String("CW") || choice == QLatin1String("RTTY") || choice == QLatin1String("FM")
        || choice == QLatin1String("MIXED"))
        return choice;
    if (choice == QLatin1String("PSK") || choice == QLatin1String("ROS") || choice == QLatin1String("FT8")
        || choice == QLatin1String("FT4"))
        return QStringLiteral("DIGI");
    return QStringLiteral("SSB");
}

QString categoryStation(const QString &choice)
{
    return choice == QLatin1String("EXPEDICION") ? QStringLiteral("EXPEDITION") : choice;
}

} // namespace

qint64 claimedScore(qint64 points, qint64 multipliers, double correction)
{
    // Example: 120 points and 30 multipliers give 3600, and a correction of 1.5 gives 5400. A
    // correction of 0, NaN or infinity means no correction, not a zero score.
    const qint64 score = points * multipliers;
    if (correction == 0 || !std::isfinite(correction))
        return score;
    return qint64(std::llround(correction * double(score)));
}

QString modeCode(const QString &mode)
{
    // Case and outer blanks do not matter. The result is one of CW, FM, RY, DG, or PH for
    // everything else, including SSB, AM or an empty cell.
    const QString m = mode.trimmed().toUpper();
    if (m == QLatin1String("CW"))
        return QStringLiteral("CW");
    if (m == QLatin1String("FM"))
        return QStringLiteral("FM");
    if (m == QLatin1String("RTTY"))
        return QStringLiteral("RY");
    if (m == QLatin1String("RY"))
        return QStringLiteral("RY");
    static const QStringList digital = {"DG",    "DIGI",   "DIGITAL", "DATA",  "PSK",    "ROS",    "SSTV", "FT4",
                                        "FT8",   "JT65",   "JT9",     "MFSK",  "OLIVIA", "CONTESTIA", "HELL", "THOR",
                                        "THRB",  "DOMINO", "MT63",    "PACKET", "PKT",   "JS8",    "FST4", "Q65",
                                        "MSK144", "WSPR",  "FSK441",  "ISCAT", "PAC",    "PACTOR", "VARA", "ARDOP",
                                        "WINMOR", "CLOVER", "AMTOR",  "GTOR",  "CHIP",   "OPERA",  "FAX"};
    if (digital.contains(m))
        return QStringLiteral("DG");
    // The members of a family by their names: PSK31, QPSK63, MFSK16, JT4, OLIVIA 8/250...
    static const QStringList families = {"PSK", "QPSK", "MFSK", "OLIVIA", "CONTESTIA", "THOR", "DOMINO", "HELL",
                                         "MT63", "JT", "FT", "Q65", "ROS", "PAX", "DIGI"};
    // A family matches only when its name is followed by a non-letter. "PSK31" and "JT4" give DG,
    // while "PSKR" does not, because R is a letter.
    for (const QString &f : families)
        if (m.startsWith(f) && m.size() > f.size() && !m.at(f.size()).isLetter())
            return QStringLiteral("DG");
    return QStringLiteral("PH");
}

namespace {

// A frequency in kHz inside `band` from a band's classic one: the classic value when the
// band plan's range holds it, else the first whole kHz of the range.
QString insideBand(const QString &band, const QString &classic)
{
    // rangeOf gets the band trimmed and upper-cased, and the classic value is trimmed before it is
    // read.
    const bandplan::BandRange *r = bandplan::rangeOf(band.trimmed().toUpper());
    bool ok = false;
    const qint64 khz = classic.trimmed().toLongLong(&ok);
    // From 50 MHz up the classic value is the band's designator in MHz ("   50").
    if (!r || !ok || khz < 1000 || (khz * 1000 >= r->fromHz && khz * 1000 <= r->toHz))
        return classic;
    // Rounds the range's lower edge up to whole kHz. A range starting at 1 810 500 Hz gives 1811,
    // written as " 1811".
    return QString::number((r->fromHz + 999) / 1000).rightJustified(5, u' ');
}

} // namespace

QString frequencyField(const QString &band, const QString &khz)
{
    // Below 30 MHz the contact's own whole kHz, when the log holds a frequency in its band.
    {
        // Example: when columnKhz gives 14025.5 for a 20M contact and that frequency lies in 20M,
        // the field is "14025". A frequency from another band is passed over in favour of the
        // band's fixed value.
        const QString own = freq::columnKhz(khz, band);
        const QString whole = own.section(u'.', 0, 0);
        bool ok = false;
        const qint64 kHz = whole.toLongLong(&ok);
        if (ok && kHz > 0 && kHz < 30000 && freq::normalisedDecimal(own)
            && freq::bandOfKhzText(own).compare(band.trimmed(), Qt::CaseInsensitive) == 0)
            return whole.rightJustified(5, u' ');
    }
    static const QHash<QString, QString> classic = {
        {"160M", " 1800"}, {"80M", " 3500"},  {"60M", " 5355"},  {"40M", " 7000"}, {"30M", "10000"},
        {"20M", "14000"},  {"17M", "18900"},  {"15M", "21000"},  {"12M", "24900"}, {"11M", "27000"},
        {"10M", "28000"},  {"6M", "   50"},   {"4M", "   70"},   {"2M", "  144"},  {"70CM", "  432"}};
    // The classic table is looked up with the band text as stored, neither trimmed nor
    // upper-cased.
    const auto it = classic.constFind(band);
    if (it != classic.constEnd())
        return insideBand(band, *it);
    // Another band of the plan below 30 MHz, no frequency logged: its first whole kHz.
    if (const bandplan::BandRange *r = bandplan::rangeOf(band.trimmed().toUpper());
        r && r->toHz < 30000000 && !freq::normalisedDecimal(freq::columnKhz(khz, band)))
        return QString::number((r->fromHz + 999) / 1000).rightJustified(5, u' ');
    // From 50 MHz up Cabrillo 3.0 writes the band, not the frequency, in the same 5 columns.
    static const QHash<QString, QString> byName = {
        {"1.25M", "222"}, {"33CM", "902"}, {"23CM", "1.2G"}, {"13CM", "2.3G"}, {"9CM", "3.4G"},
        {"6CM", "5.7G"},  {"3CM", "10G"},  {"1.5CM", "24G"}, {"1.25CM", "24G"}, {"6MM", "47G"},
        {"4MM", "75G"},   {"2.5MM", "122G"}, {"2MM", "134G"}, {"1MM", "241G"}, {"SUBMM", "LIGHT"}};
    const auto named = byName.constFind(band.trimmed().toUpper());
    if (named != byName.constEnd())
        return named->rightJustified(5, u' ');
    // A logged frequency decides what is left: its whole kHz below 30000, otherwise the designator
    // of the span that holds it. For example 145500 kHz gives "  144".
    const QString k = freq::columnKhz(khz, band);
    if (const auto d = freq::normalisedDecimal(k)) {
        const QString whole = d->section(u'.', 0, 0);
        bool ok = false;
        const qint64 kHz = whole.toLongLong(&ok);
        if (ok && !whole.isEmpty() && kHz < 30000)
            return whole.rightJustified(5, u' ');
        if (ok) {
            struct Span
            {
                qint64 from, to; // kHz
                const char *designator;
            };
            static const Span spans[] = {
                {50000, 54000, "50"},          {69900, 71500, "70"},          {144000, 148000, "144"},
                {219000, 225000, "222"},       {420000, 450000, "432"},       {902000, 928000, "902"},
                {1240000, 1300000, "1.2G"},    {2300000, 2450000, "2.3G"},    {3300000, 3500000, "3.4G"},
                {5650000, 5925000, "5.7G"},    {10000000, 10500000, "10G"},   {24000000, 24250000, "24G"},
                {47000000, 47200000, "47G"},   {75500000, 81000000, "75G"},   {119980000, 123000000, "122G"},
                {134000000, 149000000, "134G"}, {241000000, 250000000, "241G"}};
            for (const Span &sp : spans)
                if (kHz >= sp.from && kHz <= sp.to)
                    return QString::fromLatin1(sp.designator).rightJustified(5, u' ');
        }
    }
    // Anything unmatched writes the band itself. rightJustified does not cut, so a longer text
    // widens the field.
    return band.trimmed().rightJustified(5, u' ');
}

QString categoryBand(const QString &band)
{
    // Bands from 70 cm up become Cabrillo designators. Any other band is returned trimmed and
    // upper-cased, so " 20m" gives "20M".
    const QString b = band.trimmed().toUpper();
    static const QHash<QString, QString> byName = {
        {"70CM", "432"},  {"1.25M", "222"}, {"33CM", "902"}, {"23CM", "1.2G"}, {"13CM", "2.3G"},
        {"9CM", "3.4G"},  {"6CM", "5.7G"},  {"3CM", "10G"},  {"1.5CM", "24G"}, {"1.25CM", "24G"},
        {"6MM", "47G"},   {"4MM", "75G"},   {"2.5MM", "122G"}, {"2MM", "134G"}, {"1MM", "241G"},
        {"SUBMM", "LIGHT"}};
    const auto it = byName.constFind(b);
    return it != byName.constEnd() ? *it : b;
}

QStringList cabrilloLines(const StringGrid &log, const Range &range, const CabrilloHeader &h)
{
    QStringList lines;
    lines << QStringLiteral("START-OF-LOG: 3.0") << QStringLiteral("CALLSIGN: ") + h.call;
    // Contest lines are written only for a contest log. A transmitter or station of "No utilizar"
    // leaves its line out.
    if (h.contest) {
        lines << QStringLiteral("LOCATION: DX") << QStringLiteral("CLUB: ") + h.club
              << QStringLiteral("CONTEST: ") + h.contestName
              << QStringLiteral("CATEGORY-BAND: ") + (h.multiBand ? QStringLiteral("ALL") : categoryBand(h.band))
              << (h.multiOperator ? QStringLiteral("CATEGORY-OPERATOR: MULTI-OP")
                                  : QStringLiteral("CATEGORY-OPERATOR: SINGLE-OP"));
        if (h.transmitter != QLatin1String("No utilizar"))
            lines << QStringLiteral("CATEGORY-TRANSMITTER: ") + h.transmitter;
        if (h.station != QLatin1String("No utilizar"))
            lines << QStringLiteral("CATEGORY-STATION: ") + categoryStation(h.station);
        lines << QStringLiteral("CATEGORY-POWER: ") + h.power << QStringLiteral("CATEGORY-MODE: ") + categoryMode(h.mode)
              << QStringLiteral("CLAIMED-SCORE: ") + QString::number(claimedScore(h.points, h.multipliers, h.correction));
    }
    QString ops;
    // Operators are written last first, each followed by a blank, so the line ends in one.
    for (qsizetype i = h.operators.size() - 1; i >= 0; --i)
        ops += h.operators[i] + u' ';
    lines << QStringLiteral("OPERATORS: ") + ops << QStringLiteral("NAME: ") + h.name
          << QStringLiteral("ADDRESS: ") + h.address << QStringLiteral("ADDRESS-STATE-PROVINCE: ") + h.state
          << QStringLiteral("ADDRESS-POSTALCODE: ") + h.postalCode << QStringLiteral("ADDRESS-COUNTRY: ") + h.country
          << QStringLiteral("SOAPBOX: ") + h.soapbox << QStringLiteral("CREATED-BY: ZVKDesktop") + h.version;
    for (int r = range.first; r <= range.last; ++r) {
        const auto &c = log.rowCells(r);
        if (c.size() < size_t(col::kCount))
            continue;
        // Date slashes become dashes and the colon is removed from the time, so 14:07 gives 1407.
        QString date = c[col::Fecha];
        date.replace(u'/', u'-');
        QString time = c[col::UTC];
        time.remove(u':');
        QString line = QStringLiteral("QSO: ");
        // The columns are fixed by padding: frequency at least 5, own call 13, sent report 11 or
        // more, other call 14 or more, received report 9. leftJustified never cuts, so an overlong
        // text pushes the later fields right.
        line += frequencyField(c[col::Banda], c[col::Frecuencia]).leftJustified(5, u' ');
        line += u' ';
        line += modeCode(c[col::Modo]);
        line += u' ';
        line += date;
        line += u' ';
        line += time;
        line += u' ';
        line += h.call.leftJustified(13, u' ');
        line += u' ';
        line += padded(c[col::RstE], 11);
        line += padded(c[col::Distintivo], 14);
        line += c[col::RstR].leftJustified(9, u' ');
        lines << line;
    }
    lines << QStringLiteral("END-OF-LOG:");
    return lines;
}

// --- CSV --------------------------------------------------------------------------------

std::vector<int> csvColumns(const StringGrid &log, bool allColumns)
{
    // Numeral, call, date and time come first, then every column from Banda on in index order.
    // UNIX is never exported.
    std::vector<int> order = {col::Numeral, col::Distintivo, col::Fecha, col::UTC};
    for (int c = col::Banda; c < col::kCount; ++c)
        if (c != col::UNIX)
            order.push_back(c);
    if (allColumns)
        return order;
    std::vector<int> shown;
    for (int c : order)
        if (c == col::Numeral || log.colWidth(c) >= 0)
            shown.push_back(c);
    return shown;
}

namespace {

void addCsv(QString &line, const QString &value)
{
    // A value is quoted only when it holds a semicolon, a quote, CR or LF, and the quotes inside
    // are doubled, so a"b becomes "a""b". Every value, the last included, is followed by a
    // semicolon.
    bool quote = false;
    for (QChar ch : value)
        if (ch == u';' || ch == u'"' || ch == u'\r' || ch == u'\n') {
            quote = true;
            break;
        }
    if (quote) {
        QString v = value;
        v.replace(u'"', QStringLiteral("\"\""));
        line += u'"';
        line += v;
        line += u'"';
    } else {
        line += value;
    }
    line += u';';
}

} // namespace

QStringList csvLines(const StringGrid &log, const Range &range, bool allColumns)
{
    const std::vector<int> cols = csvColumns(log, allColumns);
    QStringList lines;
    QString title;
    for (int c : cols)
        addCsv(title, log.cell(c, 0));
    lines << title;
    for (int r = range.first; r <= range.last; ++r) {
        QString line;
        for (int c : cols)
            addCsv(line, log.cell(c, r));
        lines << line;
    }
    return lines;
}

bool writeLines(const QString &path, const QStringList &lines, QString *error)
{
    return textfile::writeAtomic(path, textfile::joinCrLf(lines), error);
}

namespace {

// Lines in the code page, each ended by CR LF: LF and a lone CR become CR LF; a last line
// gets one.
void appendCrLfLines(QByteArray &out, QStringView text)
{
    // Example: "a\r\nb\rc\n" gives a, b and c, each ended by CR LF. An empty line between two LFs
    // stays as a bare CR LF. A trailing LF adds no empty line, because the loop stops at the end
    // of the text.
    const QChar *p = text.data();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && p[end] != u'\n' && p[end] != u'\r')
            ++end;
        cp1252::appendEncoded(out, text.sliced(start, end - start));
        out.append("\r\n", 2);
        // A CR followed by LF is one line end, so the LF is skipped along with it.
        if (end + 1 < n && p[end] == u'\r' && p[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

} // namespace

bool writeText(const QString &path, QStringView text, QString *error)
{
    // A large text is encoded in parts on several threads, each part ending after a line
    // end, so the parts join into the same bytes.
    const std::vector<QByteArray> parts = inParts<QByteArray>(text.size(), 4 << 20, [&](qsizetype from, qsizetype to) {
        // Each part starts after the first line end at or past its share's start and ends
        // after the first line end at or past its share's end (the whole text for the last).
        auto after = [&](qsizetype at) {
            // Both ends of every part go through this function, so one part's end is the next
            // part's start. The parts therefore cover the text once, with no overlap.
            if (at <= 0)
                return qsizetype(0);
            if (at >= text.size())
                return text.size();
            // Searching from at - 1 keeps the start of a share that already begins just after a
            // line feed. Parts split only after LF, so a CR LF pair is never split. A share with
            // no LF after it runs to the end of the text.
            const qsizetype nl = text.indexOf(u'\n', at - 1);
            return nl < 0 ? text.size() : nl + 1;
        };
        const qsizetype a = after(from), b = after(to);
        QByteArray bytes;
        // A share that holds no line end gives an empty part, because its text already went to an
        // earlier part.
        if (b > a) {
            // Room for one added CR per 16 characters plus a final CR LF.
            bytes.reserve(b - a + (b - a) / 16 + 2);
            appendCrLfLines(bytes, text.sliced(a, b - a));
        }
        return bytes;
    });
    QByteArray out;
    qsizetype size = 0;
    for (const QByteArray &p : parts)
        size += p.size();
    out.reserve(size);
    for (const QByteArray &p : parts)
        out += p;
    return textfile::writeAtomic(path, out, error);
}

bool writeAdif(const QString &path, const StringGrid &log, const Range &range, const AdifHeader &h, QString *error)
{
    const qsizetype rows = std::max(0, range.last - range.first + 1);
    // Each part converts its own records to bytes on its own thread, so only the joining runs on
    // one thread.
    std::vector<QByteArray> parts = inParts<QByteArray>(rows, 20000, [&](qsizetype from, qsizetype to) {
        const QString text = adifRecords(log, range.first + int(from), range.first + int(to) - 1, h);
        QByteArray bytes;
        bytes.reserve(text.size() + text.size() / 16 + 2);
        appendCrLfLines(bytes, text);
        return bytes;
    });
    QByteArray out;
    // The head goes through the same line-end conversion first, so its lines also end in CR LF.
    appendCrLfLines(out, adifHead(h));
    qsizetype size = out.size();
    for (const QByteArray &p : parts)
        size += p.size();
    out.reserve(size);
    for (const QByteArray &p : parts)
        out += p;
    return textfile::writeAtomic(path, out, error);
}

} // namespace zvk::logexport
