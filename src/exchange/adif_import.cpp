#include "exchange/adif_import.h"

#include "core/band_plan.h"
#include "core/utc_clock.h"
#include "exchange/field_text.h"
#include "exchange/frequency.h"
#include "exchange/import_merge.h"

#include <array>
#include <cstring>
#include <limits>
#include <thread>

namespace zvk::adifimport {

namespace {

// A value is read by its length, so "<" and ">" are plain characters in it (a comment
// "<QRP>" comes back as it went out); ":" is refused where the column never holds one.
enum Refuse { Nothing, Colon };

struct FieldRule
{
    const char *tag;
    int column;
    bool required;
    const char *absent;
    Refuse refuse;
};

// In the order the fields are checked: the first one in error names the record's error.
constexpr std::array<FieldRule, 21> kRules{{
    {"CALL", 1, true, "", Colon},         {"MODE", 5, true, "", Nothing},
    {"QSO_DATE", 2, true, "", Nothing},          {"RST_RCVD", 7, false, "", Colon},
    {"RST_SENT", 6, false, "", Colon},    {"TIME_ON", 3, false, "000000", Colon},
    {"BAND", 4, true, "", Colon},         {"OPERATOR", 8, false, "", Colon},
    {"QSL_SENT", 9, false, "N", Colon},   {"QSL_RCVD", 10, false, "N", Colon},
    {"QSL_SENT_VIA", 11, false, "", Colon}, {"EQSL_QSL_RCVD", 12, false, "N", Colon},
    {"EQSL_QSL_SENT", 13, false, "N", Colon}, {"NAME", 14, false, "", Colon},
    {"ADDRESS", 15, false, "", Nothing},         {"COUNTRY", 16, false, "", Nothing},
    {"GRIDSQUARE", 17, false, "", Colon}, {"EMAIL", 18, false, "", Colon},
    {"COMMENT", 20, false, "", Nothing},         {"FREQ", 21, false, "", Colon},
    // The route this program writes on export comes back into "QSL Info".
    {"QSL_VIA", 19, false, "", Nothing},
}};
constexpr int kCall = 0, kMode = 1, kDate = 2, kTime = 5, kBand = 6, kVia = 10, kAddress = 14, kFreq = 19;

// A field name of up to 16 characters packed upper-case into two words; names that do
// not fit get a key no rule has.
struct PackedName
{
    quint64 a = 0, b = 0;
    bool operator==(const PackedName &) const = default;
};

PackedName pack(QByteArrayView name)
{
    PackedName p;
    if (name.size() > 16 || name.isEmpty())
        return {~0ULL, ~0ULL};
    for (qsizetype i = 0; i < name.size(); ++i) {
        uchar c = uchar(name[i]);
        if (c >= 'a' && c <= 'z')
            c = uchar(c - 32);
        (i < 8 ? p.a : p.b) |= quint64(c) << (8 * (i % 8));
    }
    return p;
}

// SUBMODE has no column of its own: it names the mode more closely than MODE does.
bool isSubmode(QByteArrayView name)
{
    static const PackedName key = pack("SUBMODE");
    return pack(name) == key;
}

// Which rule a field name belongs to, or -1.
int ruleOf(QByteArrayView name)
{
    static const auto keys = [] {
        std::array<PackedName, kRules.size()> k{};
        for (size_t i = 0; i < kRules.size(); ++i)
            k[i] = pack(QByteArrayView(kRules[i].tag, qsizetype(std::strlen(kRules[i].tag))));
        return k;
    }();
    const PackedName p = pack(name);
    for (size_t i = 0; i < kRules.size(); ++i)
        if (keys[i] == p)
            return int(i);
    return -1;
}

// A value as the preview shows it: capitals character by character (lengths never
// change), line breaks as the two characters "\n". A "\n" already in the value is a line
// break the log stored that way (its export writes the cell as it stands), so its "n"
// stays small and the comment comes back with its break.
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
            const bool escape = c == 'n' && i > 0 && raw[i - 1] == '\\';
            const bool control = uchar(c) < 0x20 || c == 0x7F;
            buf[i] = control ? u' ' : char16_t((c >= 'a' && c <= 'z' && !escape) ? c - 32 : c);
        }
        return StringGrid::intern(reinterpret_cast<const QChar *>(buf), n);
    }
    QString s = sc.text(raw);
    QChar *d = s.data();
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!d[i].isSurrogate() && !(d[i] == u'n' && i > 0 && d[i - 1] == u'\\'))
            d[i] = d[i].toUpper();
    if (s.contains(u'\r') || s.contains(u'\n')) {
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        s.replace(u'\r', QStringLiteral("\\n"));
        s.replace(u'\n', QStringLiteral("\\n"));
    }
    // Any other control character is a blank, as in every other way into the log.
    return fieldtext::hasControls(s) ? fieldtext::blankedControls(std::move(s)) : s;
}

bool refused(const QString &v, Refuse r)
{
    return r == Colon && v.contains(u':');
}

int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// QSO_DATE "yyyymmdd..." as "yyyy/mm/dd" when its first 8 characters are digits. A date
// out of range (2300/13/40) is kept as it stands for the operator to correct; its UNIX
// time is brought into range when it is merged.
bool previewDate(QByteArrayView raw, QString &out)
{
    if (raw.size() < 8)
        return false;
    const char *p = raw.data();
    if (digits(p, 8) < 0)
        return false;
    const char16_t t[10] = {char16_t(p[0]), char16_t(p[1]), char16_t(p[2]), char16_t(p[3]), u'/',
                            char16_t(p[4]), char16_t(p[5]), u'/',           char16_t(p[6]), char16_t(p[7])};
    out = QString(reinterpret_cast<const QChar *>(t), 10);
    return true;
}

// TIME_ON "hhmm..." as "hh:nn" when its first 4 characters are digits; a time out of
// range (25:61) is kept like a date out of range. A writer that left blanks in it meant
// them as parts set apart ("9 5 " is 09:05) or leading zeros (" 905"); other blanks are
// zeros.
bool previewTime(QByteArrayView raw, QString &out)
{
    if (raw.size() < 4)
        return false;
    if (raw.contains(' ')) {
        if (const std::optional<QString> t = blankedTime(QString::fromLatin1(raw))) {
            out = StringGrid::intern(*t);
            return true;
        }
    }
    char p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = raw[i] == ' ' ? '0' : raw[i];
    if (digits(p, 4) < 0)
        return false;
    const char16_t t[5] = {char16_t(p[0]), char16_t(p[1]), u':', char16_t(p[2]), char16_t(p[3])};
    out = StringGrid::intern(reinterpret_cast<const QChar *>(t), 5);
    return true;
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

namespace {

// The preview rows and refusals of the records one scanner reads; record numbers count
// from 1 within the part.
struct Part
{
    std::vector<std::vector<QString>> rows;
    std::vector<Rejection> rejected; // the first `keep` of the part
    int rejectedCount = 0;
    int records = 0;
    size_t keep = 0;

    void refuse(int record, const QString &tag)
    {
        ++rejectedCount;
        if (rejected.size() < keep)
            rejected.push_back({record, tag});
    }
};

void readPart(adif::Scanner &sc, Part &out)
{
    // The rules' tags, shared by every refusal that names them.
    static const auto ruleTags = [] {
        std::array<QString, kRules.size()> t;
        for (size_t k = 0; k < kRules.size(); ++k)
            t[k] = QString::fromLatin1(kRules[k].tag);
        return t;
    }();
    const QString take = QString::fromLatin1(importmerge::kTake);
    std::array<QString, kRules.size()> absent;
    for (size_t k = 0; k < kRules.size(); ++k)
        absent[k] = StringGrid::intern(QString::fromLatin1(kRules[k].absent));
    const QString midnight = StringGrid::intern(QStringLiteral("00:00"));
    adif::Record rec;
    std::array<const adif::Field *, kRules.size()> found{};
    while (sc.next(rec)) {
        ++out.records;
        if (!rec.ok()) {
            out.refuse(rec.number, out.rejected.size() < out.keep ? QString::fromLatin1(rec.brokenTag) : QString());
            continue;
        }
        found.fill(nullptr);
        const adif::Field *submode = nullptr;
        for (const adif::Field &f : rec.fields) {
            const int k = ruleOf(f.name);
            if (k >= 0 && !found[size_t(k)])
                found[size_t(k)] = &f;
            else if (k < 0 && !submode && isSubmode(f.name))
                submode = &f;
        }
        std::vector<QString> row(kPreviewCols);
        int bad = -1;
        for (size_t k = 0; k < kRules.size() && bad < 0; ++k) {
            const FieldRule &rule = kRules[k];
            if (!found[k]) {
                if (rule.required)
                    bad = int(k);
                else
                    row[size_t(rule.column)] = absent[k];
                continue;
            }
            if (int(k) == kDate || int(k) == kTime) {
                // Digits only, so no character of them can be refused.
                const bool ok = int(k) == kDate ? previewDate(found[k]->value, row[size_t(rule.column)])
                                                : previewTime(found[k]->value, row[size_t(rule.column)]);
                if (!ok)
                    bad = int(k);
                continue;
            }
            QString v = previewText(sc, found[k]->value);
            // A call holds call-sign characters only (a control character is none); its
            // blanks are dropped.
            if (int(k) == kCall) {
                v.remove(u' ');
                if (!fieldtext::isCallSignText(v) || fieldtext::hasControls(sc.text(found[k]->value))) {
                    bad = int(k);
                    continue;
                }
            }
            // The export joins the three address lines with blanks: an address of one line
            // comes back without the blanks it went out with.
            if (int(k) == kAddress)
                while (v.endsWith(u' '))
                    v.chop(1);
            // A band of the ADIF table under the log's name ("1.25cm" is "1.5CM"); a text
            // that names no band is refused.
            if (int(k) == kBand) {
                v = bandplan::logBandName(v);
                if (!bandplan::rangeOf(v)) {
                    bad = int(k);
                    continue;
                }
            }
            if (refused(v, rule.refuse) || (rule.required && v.trimmed().isEmpty())) {
                bad = int(k);
                continue;
            }
            row[size_t(rule.column)] = std::move(v);
        }
        if (bad < 0 && !found[kTime])
            row[3] = midnight;
        if (bad >= 0) {
            out.refuse(rec.number, ruleTags[size_t(bad)]);
            continue;
        }
        // The mode as every way into the log reads it: FT4 sent as MFSK with its submode.
        if (submode) {
            QString &mode = row[size_t(kRules[kMode].column)];
            mode = fieldtext::loggedMode(mode, previewText(sc, submode->value).trimmed());
        }
        row[size_t(kRules[kVia].column)] = route(row[size_t(kRules[kVia].column)]);
        QString &f = row[size_t(kRules[kFreq].column)];
        if (!f.isEmpty())
            f = freq::adifFreqToKhz(f, row[size_t(kRules[kBand].column)]);
        row[0] = take;
        out.rows.push_back(std::move(row));
    }
}

// Texts this large are read in parts, one thread each.
constexpr qsizetype kPartBytes = 4 * 1024 * 1024;

} // namespace

ReadResult read(const QByteArray &fileBytes, int keepRejections)
{
    const size_t keep = keepRejections < 0 ? std::numeric_limits<size_t>::max() : size_t(keepRejections);
    ReadResult res;
    const adif::Text text = adif::prepare(fileBytes);
    const adif::Scanner head(text);
    res.hasHeader = head.hasHeader();
    res.encoding = text.encoding;

    // Parts end right after a record's <EOR>.
    const qsizetype size = text.bytes.size();
    const qsizetype first = head.position();
    const int threads = int(std::clamp<qsizetype>((size - first) / kPartBytes, 1,
                                                  std::max(1, int(std::thread::hardware_concurrency()) / 2)));
    std::vector<qsizetype> bounds = {first};
    for (int i = 1; i < threads; ++i) {
        qsizetype end = adif::recordEnd(text.bytes, std::max(bounds.back(), first + (size - first) * i / threads));
        // An <EOR> inside a counted value is data: a part ends at one that a line break
        // follows (no value this program writes holds a line break), when one is near.
        for (int tries = 0; end >= 0 && end < size && text.bytes[end] != '\r' && text.bytes[end] != '\n' && tries < 64;
             ++tries) {
            const qsizetype next = adif::recordEnd(text.bytes, end);
            if (next < 0)
                break;
            end = next;
        }
        if (end < 0)
            break;
        bounds.push_back(end);
    }
    bounds.push_back(size);
    std::vector<Part> parts(bounds.size() - 1);
    for (Part &p : parts)
        p.keep = keep;
    auto readOne = [&](size_t i) {
        adif::Scanner sc = i == 0 && parts.size() == 1 ? head : adif::Scanner(text, bounds[i], bounds[i + 1]);
        readPart(sc, parts[i]);
    };
    if (parts.size() == 1) {
        readOne(0);
    } else {
        std::vector<std::thread> pool;
        for (size_t i = 1; i < parts.size(); ++i)
            pool.emplace_back(readOne, i);
        readOne(0);
        for (auto &t : pool)
            t.join();
    }

    auto &rows = res.preview.cells;
    size_t total = 2;
    for (const Part &p : parts)
        total += p.rows.size();
    rows.reserve(total);
    rows.push_back(std::vector<QString>(previewTitles().begin(), previewTitles().end()));
    for (Part &p : parts) {
        for (auto &r : p.rows)
            rows.push_back(std::move(r));
        for (Rejection &r : p.rejected) {
            if (res.rejected.size() >= keep)
                break;
            r.record += res.records;
            res.rejected.push_back(std::move(r));
        }
        res.rejectedCount += p.rejectedCount;
        res.records += p.records;
    }
    rows.emplace_back(kPreviewCols);
    res.preview.cols = kPreviewCols;
    res.preview.rows = int(rows.size());
    res.preview.widths.assign(kPreviewCols, 64);
    return res;
}

} // namespace zvk::adifimport
