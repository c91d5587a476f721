#include "exchange/adif_import.h"

#include "exchange/frequency.h"
#include "exchange/import_merge.h"

#include <QDate>
#include <array>

namespace zvk::adifimport {

namespace {

enum Refuse { LtGt, LtGtColon };

struct FieldRule
{
    const char *tag;
    int column;
    bool required;
    const char *absent;
    Refuse refuse;
};

// In the order the fields are checked: the first one in error names the record's error.
constexpr std::array<FieldRule, 20> kRules{{
    {"CALL", 1, true, "", LtGtColon},         {"MODE", 5, true, "", LtGt},
    {"QSO_DATE", 2, true, "", LtGt},          {"RST_RCVD", 7, false, "", LtGtColon},
    {"RST_SENT", 6, false, "", LtGtColon},    {"TIME_ON", 3, false, "000000", LtGtColon},
    {"BAND", 4, true, "", LtGtColon},         {"OPERATOR", 8, false, "", LtGtColon},
    {"QSL_SENT", 9, false, "N", LtGtColon},   {"QSL_RCVD", 10, false, "N", LtGtColon},
    {"QSL_SENT_VIA", 11, false, "", LtGtColon}, {"EQSL_QSL_RCVD", 12, false, "N", LtGtColon},
    {"EQSL_QSL_SENT", 13, false, "N", LtGtColon}, {"NAME", 14, false, "", LtGtColon},
    {"ADDRESS", 15, false, "", LtGt},         {"COUNTRY", 16, false, "", LtGt},
    {"GRIDSQUARE", 17, false, "", LtGtColon}, {"EMAIL", 18, false, "", LtGtColon},
    {"COMMENT", 20, false, "", LtGt},         {"FREQ", 21, false, "", LtGtColon},
}};
constexpr int kCall = 0, kMode = 1, kDate = 2, kTime = 5, kBand = 6, kVia = 10, kFreq = 19;

// Which rule a field name belongs to, or -1.
int ruleOf(QByteArrayView name)
{
    for (size_t i = 0; i < kRules.size(); ++i)
        if (adif::sameName(name, kRules[i].tag))
            return int(i);
    return -1;
}

// A value as the preview shows it: capitals character by character (lengths never
// change), line breaks as the two characters "\n".
QString previewText(const adif::Scanner &sc, QByteArrayView raw)
{
    const qsizetype n = raw.size();
    bool ascii = n <= 64;
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = uchar(raw[i]) < 0x80 && raw[i] != '\r' && raw[i] != '\n';
    if (ascii) {
        char16_t buf[64];
        for (qsizetype i = 0; i < n; ++i) {
            const char c = raw[i];
            buf[i] = char16_t((c >= 'a' && c <= 'z') ? c - 32 : c);
        }
        return StringGrid::intern(reinterpret_cast<const QChar *>(buf), n);
    }
    QString s = sc.text(raw);
    QChar *d = s.data();
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!d[i].isSurrogate())
            d[i] = d[i].toUpper();
    if (s.contains(u'\r') || s.contains(u'\n')) {
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        s.replace(u'\r', QStringLiteral("\\n"));
        s.replace(u'\n', QStringLiteral("\\n"));
    }
    return s;
}

bool refused(const QString &v, Refuse r)
{
    for (QChar c : v)
        if (c == u'<' || c == u'>' || (r == LtGtColon && c == u':'))
            return true;
    return false;
}

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

QString route(const QString &v)
{
    if (v == QLatin1String("D"))
        return QStringLiteral("Directa");
    if (v == QLatin1String("B"))
        return QStringLiteral("Bureau");
    if (v == QLatin1String("U"))
        return QStringLiteral("Eurao");
    if (v == QLatin1String("E"))
        return QStringLiteral("Digital");
    return v;
}

} // namespace

const QStringList &previewTitles()
{
    static const QStringList t = {
        QStringLiteral("IMPORTAR"),   QStringLiteral("Indicativo"), QStringLiteral("Fecha"),
        QStringLiteral("UTC"),        QStringLiteral("Banda"),      QStringLiteral("Modo"),
        QStringLiteral("RST Env."),   QStringLiteral("RST Rec."),   QStringLiteral("Operador"),
        QStringLiteral("QSL Env"),    QStringLiteral("QSL Rcv"),    QStringLiteral("QSL Modo"),
        QStringLiteral("eQSL Rcv"),   QStringLiteral("eQSL Env"),   QStringLiteral("Nombre"),
        QString::fromUtf8("Dirección"), QString::fromUtf8("País"),  QStringLiteral("Locator"),
        QStringLiteral("Email"),      QStringLiteral("QSL Info"),   QStringLiteral("Comentarios"),
        QStringLiteral("Frecuencia")};
    return t;
}

QString rejectionMessage(int record, const QString &tag)
{
    return QStringLiteral("Hay un error en el QSO %1 campo %2, este contacto no se procesa.").arg(record).arg(tag);
}

void limpiaimporta(StringGrid &preview)
{
    GridData g;
    g.resize(kPreviewCols, 2, preview.defaultColWidth());
    for (int c = 0; c < kPreviewCols; ++c)
        g.cells[0][size_t(c)] = previewTitles()[c];
    preview.replaceAll(std::move(g));
}

ReadResult read(const QByteArray &fileBytes)
{
    ReadResult res;
    const adif::Text text = adif::prepare(fileBytes);
    adif::Scanner sc(text);
    res.hasHeader = sc.hasHeader();
    res.encoding = text.encoding;

    auto &rows = res.preview.cells;
    rows.reserve(size_t(fileBytes.size() / 200 + 2));
    {
        std::vector<QString> titles(kPreviewCols);
        for (int c = 0; c < kPreviewCols; ++c)
            titles[size_t(c)] = previewTitles()[c];
        rows.push_back(std::move(titles));
    }
    const QString take = QString::fromLatin1(importmerge::kTake);

    adif::Record rec;
    std::array<const adif::Field *, kRules.size()> found{};
    while (sc.next(rec)) {
        ++res.records;
        if (!rec.ok()) {
            res.rejected.push_back({rec.number, QString::fromLatin1(rec.brokenTag)});
            continue;
        }
        found.fill(nullptr);
        for (const adif::Field &f : rec.fields) {
            const int k = ruleOf(f.name);
            if (k >= 0 && !found[size_t(k)])
                found[size_t(k)] = &f;
        }
        std::vector<QString> row(kPreviewCols);
        int bad = -1;
        for (size_t k = 0; k < kRules.size() && bad < 0; ++k) {
            const FieldRule &rule = kRules[k];
            if (!found[k]) {
                if (rule.required)
                    bad = int(k);
                else
                    row[size_t(rule.column)] = StringGrid::intern(QString::fromLatin1(rule.absent));
                continue;
            }
            QString v = previewText(sc, found[k]->value);
            if (int(k) == kTime)
                v.replace(u' ', u'0');
            if (refused(v, rule.refuse) || (rule.required && v.trimmed().isEmpty())) {
                bad = int(k);
                continue;
            }
            row[size_t(rule.column)] = std::move(v);
        }
        if (bad < 0) {
            // Date yyyymmdd and time hhmm[ss], both real.
            const QString &d = row[2];
            if (d.size() < 8 || !allDigits(QStringView(d).left(8))
                || !QDate(d.left(4).toInt(), d.mid(4, 2).toInt(), d.mid(6, 2).toInt()).isValid())
                bad = kDate;
            else
                row[2] = d.left(4) + u'/' + d.mid(4, 2) + u'/' + d.mid(6, 2);
        }
        if (bad < 0) {
            const QString &t = row[3];
            if (t.size() < 4 || !allDigits(QStringView(t).left(4)) || t.left(2).toInt() > 23 || t.mid(2, 2).toInt() > 59)
                bad = kTime;
            else
                row[3] = StringGrid::intern(t.left(2) + u':' + t.mid(2, 2));
        }
        if (bad >= 0) {
            res.rejected.push_back({rec.number, QString::fromLatin1(kRules[size_t(bad)].tag)});
            continue;
        }
        row[size_t(kRules[kVia].column)] = route(row[size_t(kRules[kVia].column)]);
        QString &f = row[size_t(kRules[kFreq].column)];
        if (!f.isEmpty())
            f = freq::adifFreqToKhz(f, row[size_t(kRules[kBand].column)]);
        row[0] = take;
        rows.push_back(std::move(row));
    }
    rows.emplace_back(kPreviewCols);
    res.preview.cols = kPreviewCols;
    res.preview.rows = int(rows.size());
    res.preview.widths.assign(kPreviewCols, 64);
    Q_UNUSED(kCall);
    Q_UNUSED(kMode);
    return res;
}

} // namespace zvk::adifimport
