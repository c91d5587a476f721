#include "exchange/cabrillo_import.h"

#include "exchange/adif_scanner.h"
#include "exchange/field_text.h"
#include "exchange/frequency.h"
#include "exchange/import_merge.h"
#include "platform/codepage.h"
#include "platform/text_file.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace zvk::cabrilloimport {

namespace {

QString cut(const QString &line, int from, int to) // 1-based, inclusive
{
    if (line.size() < from)
        return {};
    return line.mid(from - 1, to - from + 1);
}

QString noBlanks(QString s)
{
    s.remove(u' ');
    s.remove(u'\t');
    return s;
}

struct Parsed
{
    QString freq, mode, date, time, own, sent, call, recv;
};

void splitFixed(const QString &line, Parsed &p)
{
    p.freq = noBlanks(cut(line, 6, 10));
    p.mode = noBlanks(cut(line, 12, 13));
    p.date = noBlanks(cut(line, 15, 24));
    p.time = noBlanks(cut(line, 26, 29));
    p.own = noBlanks(cut(line, 31, 43));
    p.sent = cut(line, 45, 55);
    p.call = noBlanks(cut(line, 56, 67));
    p.recv = cut(line, 70, 80);
}

// A word of a QSO line and where it starts in the line.
struct Word
{
    QString text;
    qsizetype at = 0;
    qsizetype end() const { return at + text.size(); }
};

std::vector<Word> wordsOf(const QString &line)
{
    std::vector<Word> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        const qsizetype start = i;
        while (i < n && line[i] != u' ' && line[i] != u'\t')
            ++i;
        if (i > start)
            out.push_back({line.mid(start, i - start), start});
    }
    return out;
}

// The shape of a call sign: a prefix (one or two letters, a letter and a digit, or a digit
// and one or two letters), its digits, then letters; portable parts before or after it
// ("EA8/DL1ABC", "DL1ABC/P"). Exchange words (59, 599, 14, SCLA, DX, 1A, FN42) have no such
// part.
bool looksLikeCall(const QString &word)
{
    static const QRegularExpression base(QStringLiteral("^(?:[A-Z]{1,2}|[A-Z][0-9]|[0-9][A-Z]{1,2})[0-9]{1,4}[A-Z]{1,5}$"));
    if (word.size() < 3 || word.size() > 20)
        return false;
    const QStringList parts = word.split(u'/');
    if (parts.size() > 3)
        return false;
    bool found = false;
    for (const QString &p : parts) {
        if (p.isEmpty())
            return false;
        for (const QChar c : p)
            if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
                return false;
        found = found || base.match(p).hasMatch();
    }
    return found;
}

// How many words the sent exchange has in the logs of contests whose layout is known.
int knownSentWords(const QString &contest)
{
    static const QHash<QString, int> layouts = {
        {QStringLiteral("CA-QSO-PARTY"), 2}, {QStringLiteral("CQ-WW-CW"), 2},     {QStringLiteral("CQ-WW-SSB"), 2},
        {QStringLiteral("CQ-WW-RTTY"), 3},   {QStringLiteral("CQ-WPX-CW"), 2},    {QStringLiteral("CQ-WPX-SSB"), 2},
        {QStringLiteral("CQ-WPX-RTTY"), 2},  {QStringLiteral("ARRL-DX-CW"), 2},   {QStringLiteral("ARRL-DX-SSB"), 2},
        {QStringLiteral("IARU-HF"), 2},      {QStringLiteral("ARRL-FD"), 2},      {QStringLiteral("ARRL-SS-CW"), 4},
        {QStringLiteral("ARRL-SS-SSB"), 4},  {QStringLiteral("NAQP-CW"), 2},      {QStringLiteral("NAQP-SSB"), 2},
        {QStringLiteral("NAQP-RTTY"), 2},    {QStringLiteral("ARRL-10"), 2},      {QStringLiteral("ARRL-160"), 2},
    };
    return layouts.value(contest, -1);
}

// A QSO line split into its words: "QSO:", frequency, mode, date, time, own call, then the
// sent exchange, the worked call, the received exchange and, in a log of two transmitters,
// the transmitter number.
struct Line
{
    int index = 0;       // in the file
    QString text;        // upper-cased
    std::vector<Word> w; // the words
    std::vector<int> candidates; // words after the own call shaped like a call (index into w)
};

constexpr int kFirstAfterOwn = 6;

} // namespace

const QStringList &previewTitles()
{
    static const QStringList t = {QStringLiteral("IMPORTAR"), QStringLiteral("Indicativo"), QStringLiteral("Fecha"),
                                  QStringLiteral("UTC"),      QStringLiteral("Banda"),      QStringLiteral("Modo"),
                                  QStringLiteral("RST Env."), QStringLiteral("RST Rec."),   QStringLiteral("Operador"),
                                  QStringLiteral("Frecuencia")};
    return t;
}

namespace {
// The band names Cabrillo 3.0 writes for a frequency (kHz below 30 MHz, the band's
// designator from 50 MHz up) and the log's band for each.
const QHash<QString, QString> &classicBands()
{
    static const QHash<QString, QString> classic = {
        {"1800", "160M"}, {"3500", "80M"},   {"5000", "60M"},  {"7000", "40M"},  {"14000", "20M"},
        {"21000", "15M"}, {"28000", "10M"},  {"50", "6M"},     {"70", "4M"},     {"144", "2M"},
        {"222", "1.25M"}, {"432", "70CM"},   {"902", "33CM"},  {"1.2G", "23CM"}, {"2.3G", "13CM"},
        {"3.4G", "9CM"},  {"5.7G", "6CM"},   {"10G", "3CM"},   {"24G", "1.5CM"}, {"47G", "6MM"},
        {"75G", "4MM"},   {"122G", "2.5MM"}, {"134G", "2MM"},  {"241G", "1MM"},  {"LIGHT", "SUBMM"}};
    return classic;
}
} // namespace

QString bandOf(const QString &freq)
{
    const auto it = classicBands().constFind(freq);
    if (it != classicBands().constEnd())
        return *it;
    return freq::bandOfKhzText(freq);
}

QString modeOf(const QString &code)
{
    if (code == QLatin1String("PH"))
        return QStringLiteral("SSB");
    if (code == QLatin1String("RY"))
        return QStringLiteral("RTTY");
    if (code == QLatin1String("PS"))
        return QStringLiteral("PSK");
    // N1MM writes digital contacts as "DI"; Cabrillo 3.0 names them "DG".
    if (code == QLatin1String("DI"))
        return QStringLiteral("DG");
    return code;
}

QString Rejection::message() const
{
    return QStringLiteral("Hay un error en la línea %1, este contacto no se procesa: %2").arg(line).arg(text);
}

ReadResult read(const QByteArray &fileBytes)
{
    ReadResult res;
    const adif::Text text = adif::prepare(fileBytes);
    const QString all = text.encoding == adif::Encoding::Utf8 ? QString::fromUtf8(text.bytes) : cp1252::decode(text.bytes);
    const QStringList lines = textfile::splitLines(all);

    // The header lines that tell the layout, and the QSO lines split into words.
    QString contest, transmitter;
    std::vector<Line> qsos;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].toUpper();
        if (line.startsWith(QLatin1String("CONTEST:")))
            contest = line.mid(8).trimmed();
        else if (line.startsWith(QLatin1String("CATEGORY-TRANSMITTER:")))
            transmitter = line.mid(21).trimmed();
        if (!line.startsWith(QLatin1String("QSO:")))
            continue;
        Line q;
        q.index = i;
        q.text = line;
        q.w = wordsOf(line);
        if (q.w.size() > size_t(kFirstAfterOwn) && q.w[0].text == QLatin1String("QSO:")) {
            const QString &own = q.w[5].text;
            for (int j = kFirstAfterOwn; j < int(q.w.size()); ++j)
                if (q.w[size_t(j)].text != own && looksLikeCall(q.w[size_t(j)].text))
                    q.candidates.push_back(j);
        }
        qsos.push_back(std::move(q));
    }
    res.qsoLines = int(qsos.size());

    // The sent exchange has as many words on every line of a log (the logger writes it):
    // the lines where one word only is shaped like a call tell how many; without such
    // lines, the contest's known layout.
    std::map<int, int> votes;
    for (const Line &q : qsos)
        if (q.candidates.size() == 1)
            ++votes[q.candidates.front() - kFirstAfterOwn];
    int sentWords = knownSentWords(contest);
    int best = 0;
    for (const auto &[words, count] : votes)
        if (count > best) {
            best = count;
            sentWords = words;
        }
    auto callAt = [&](const Line &q) {
        const int n = int(q.w.size());
        if (q.candidates.empty())
            return -1;
        const int expected = kFirstAfterOwn + std::max(sentWords, 0);
        if (sentWords >= 0 && std::find(q.candidates.begin(), q.candidates.end(), expected) != q.candidates.end())
            return expected;
        // As many words received as sent, or one more (a transmitter number).
        for (const int c : q.candidates) {
            const int sent = c - kFirstAfterOwn, received = n - c - 1;
            if (received == sent || received == sent + 1)
                return c;
        }
        return q.candidates.front();
    };
    // A log of two transmitters ends every line with the transmitter's number (0 or 1).
    int withNumber = 0, placed = 0;
    for (const Line &q : qsos) {
        const int c = callAt(q);
        if (c < 0)
            continue;
        ++placed;
        const int n = int(q.w.size());
        const QString &last = q.w.back().text;
        withNumber += n - c - 1 == c - kFirstAfterOwn + 1 && (last == u'0' || last == u'1');
    }
    const bool twoTransmitters = transmitter == QLatin1String("TWO") || (placed > 0 && withNumber * 2 > placed);

    auto &rows = res.preview.cells;
    rows.push_back(std::vector<QString>(previewTitles().begin(), previewTitles().end()));
    for (const Line &q : qsos) {
        const QString &line = q.text;
        Parsed p;
        const int n = int(q.w.size());
        int c = callAt(q);
        if (c < 0 && n > kFirstAfterOwn && q.w[0].text == QLatin1String("QSO:")) {
            // No word shaped like a call (a call of an unusual shape): the word after as
            // many sent words as the rest of the log (or the contest's layout) sends;
            // without either, as many words received as sent, and perhaps a transmitter
            // number.
            if (sentWords >= 0 && kFirstAfterOwn + sentWords < n) {
                c = kFirstAfterOwn + sentWords;
            } else {
                int rest = n - kFirstAfterOwn;
                if (rest % 2 == 0)
                    --rest;
                c = kFirstAfterOwn + (rest - 1) / 2;
            }
        }
        if (c >= 0) {
            p.freq = q.w[1].text;
            p.mode = q.w[2].text;
            p.date = q.w[3].text;
            p.time = q.w[4].text;
            p.own = q.w[5].text;
            p.call = q.w[size_t(c)].text;
            // The exchanges as they stand in the line, blanks included, up to the next field.
            if (c > kFirstAfterOwn)
                p.sent = line.mid(q.w[kFirstAfterOwn].at, q.w[size_t(c)].at - q.w[kFirstAfterOwn].at);
            int last = n - 1;
            if (twoTransmitters && last > c && (q.w[size_t(last)].text == u'0' || q.w[size_t(last)].text == u'1'))
                --last;
            if (last > c) {
                const qsizetype from = q.w[size_t(c) + 1].at;
                const qsizetype to = last == n - 1 ? line.size() : q.w[size_t(last) + 1].at;
                p.recv = line.mid(from, to - from);
            }
            p.sent.replace(u'\t', u' ');
            p.recv.replace(u'\t', u' ');
        } else {
            // No word shaped like a call: the classic fixed positions.
            splitFixed(line, p);
        }
        QString date = p.date;
        date.replace(u'-', u'/');
        const QDate d = QDate::fromString(date, QStringLiteral("yyyy/MM/dd"));
        const bool timeOk = p.time.size() == 4 && p.time.left(2).toUInt() <= 23 && p.time.mid(2).toUInt() <= 59
                            && std::all_of(p.time.begin(), p.time.end(), [](QChar ch) { return ch.isDigit(); });
        // A frequency in no band (or a word that is no band designator) is reported like
        // any other line that cannot be logged: its kHz are never stored as a band.
        const QString band = bandOf(p.freq);
        if (!d.isValid() || !timeOk || !fieldtext::isCallSignText(p.call) || band.isEmpty()) {
            res.rejected.push_back({q.index + 1, lines[q.index]});
            continue;
        }
        std::vector<QString> row(kPreviewCols);
        row[0] = QString::fromLatin1(importmerge::kTake);
        row[1] = p.call;
        row[2] = date;
        row[3] = p.time.left(2) + u':' + p.time.mid(2);
        row[4] = band;
        row[5] = modeOf(p.mode);
        row[6] = p.sent;
        row[7] = p.recv;
        row[8] = p.own;
        // A real frequency (kHz) is kept; a band's name for a frequency is not one.
        if (!classicBands().contains(p.freq) && !freq::bandOfKhzText(p.freq).isEmpty())
            row[9] = freq::shiftDecimal(p.freq, 0).value_or(QString());
        // No control character reaches a cell, as in every other way into the log.
        for (QString &cell : row)
            if (fieldtext::hasControls(cell))
                cell = fieldtext::blankedControls(std::move(cell));
        // The blanks that pad an exchange to its column are the line's layout, not part of
        // the exchange (an ADIF export would carry them); those between its words stay.
        row[6] = row[6].trimmed();
        row[7] = row[7].trimmed();
        rows.push_back(std::move(row));
    }
    rows.emplace_back(kPreviewCols);
    res.preview.cols = kPreviewCols;
    res.preview.rows = int(rows.size());
    res.preview.widths.assign(kPreviewCols, 64);
    return res;
}

} // namespace zvk::cabrilloimport
