#include "exchange/cabrillo_import.h"

#include "exchange/adif_scanner.h"
#include "exchange/frequency.h"
#include "exchange/import_merge.h"
#include "platform/codepage.h"
#include "platform/text_file.h"

#include <QDate>
#include <QRegularExpression>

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

bool splitWords(const QStringList &w, Parsed &p)
{
    // QSO: freq mode date time own <sent...> call <recv...> [transmitter]
    if (w.size() < 9)
        return false;
    qsizetype rest = w.size() - 6;
    if (rest % 2 == 0)
        --rest; // the last word is the transmitter number
    const qsizetype k = (rest - 1) / 2;
    if (k < 1)
        return false;
    p.freq = w[1];
    p.mode = w[2];
    p.date = w[3];
    p.time = w[4];
    p.own = w[5];
    p.sent = w.mid(6, k).join(u' ');
    p.call = w[6 + k];
    p.recv = w.mid(7 + k, k).join(u' ');
    return true;
}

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
const QHash<QString, QString> &classicBands()
{
    static const QHash<QString, QString> classic = {
        {"1800", "160M"}, {"3500", "80M"},  {"5000", "60M"},  {"7000", "40M"},  {"14000", "20M"},
        {"21000", "15M"}, {"28000", "10M"}, {"50", "6M"},     {"70", "4M"},     {"144", "2M"},
        {"432", "70CM"},  {"1.2G", "23CM"}, {"2.3G", "13CM"}, {"5.7G", "6CM"},  {"10G", "3CM"},
        {"24G", "1.5CM"}, {"47G", "6MM"}};
    return classic;
}
} // namespace

QString bandOf(const QString &freq)
{
    const auto it = classicBands().constFind(freq);
    if (it != classicBands().constEnd())
        return *it;
    const QString band = freq::bandOfKhzText(freq);
    return band.isEmpty() ? freq : band;
}

QString modeOf(const QString &code)
{
    if (code == QLatin1String("PH"))
        return QStringLiteral("SSB");
    if (code == QLatin1String("RY"))
        return QStringLiteral("RTTY");
    if (code == QLatin1String("PS"))
        return QStringLiteral("PSK");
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
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));

    auto &rows = res.preview.cells;
    rows.push_back(std::vector<QString>(previewTitles().begin(), previewTitles().end()));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].toUpper();
        if (!line.startsWith(QLatin1String("QSO:")))
            continue;
        ++res.qsoLines;
        Parsed p;
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        if (words.size() < 2 || words[0] != QLatin1String("QSO:") || !splitWords(words, p))
            splitFixed(line, p);
        QString date = p.date;
        date.replace(u'-', u'/');
        const QDate d = QDate::fromString(date, QStringLiteral("yyyy/MM/dd"));
        const bool timeOk = p.time.size() == 4 && p.time.left(2).toUInt() <= 23 && p.time.mid(2).toUInt() <= 59
                            && std::all_of(p.time.begin(), p.time.end(), [](QChar c) { return c.isDigit(); });
        if (!d.isValid() || !timeOk || p.call.trimmed().isEmpty() || p.freq.isEmpty()) {
            res.rejected.push_back({i + 1, lines[i]});
            continue;
        }
        std::vector<QString> row(kPreviewCols);
        row[0] = QString::fromLatin1(importmerge::kTake);
        row[1] = p.call;
        row[2] = date;
        row[3] = p.time.left(2) + u':' + p.time.mid(2);
        row[4] = bandOf(p.freq);
        row[5] = modeOf(p.mode);
        row[6] = p.sent;
        row[7] = p.recv;
        row[8] = p.own;
        // A real frequency (kHz) is kept; a band's name for a frequency is not one.
        if (!classicBands().contains(p.freq) && !freq::bandOfKhzText(p.freq).isEmpty())
            row[9] = freq::shiftDecimal(p.freq, 0).value_or(QString());
        rows.push_back(std::move(row));
    }
    rows.emplace_back(kPreviewCols);
    res.preview.cols = kPreviewCols;
    res.preview.rows = int(rows.size());
    res.preview.widths.assign(kPreviewCols, 64);
    return res;
}

} // namespace zvk::cabrilloimport
