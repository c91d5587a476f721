// The prefix table "dxfile.dat" and the entity look-up over it. Any bytes load into a
// table of one row per line plus an empty one; the look-up of a call agrees with a plain
// scan of the table (the longest of the call's first 5..1 characters that equals a prefix,
// ASCII letter case ignored, the upper row first), and its answer is that row's fields.
#include "core/geodesy.h"
#include "core/reference_tables.h"
#include "fuzz/fuzz_support.h"
#include "platform/text_file.h"

using namespace zvk;

namespace {

QString upperAscii(QStringView s)
{
    QString r = s.toString();
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    return r;
}

// `prefixes`: the table's prefix column, upper-cased.
int plainScan(const QStringList &prefixes, const QString &call)
{
    // A call the table lists whole ("=CALL") comes first.
    for (int r = 0; r < prefixes.size(); ++r)
        if (prefixes[r] == u'=' + upperAscii(call))
            return r;
    for (qsizetype len = std::min<qsizetype>(5, call.size()); len >= 1; --len) {
        const QString key = upperAscii(QStringView(call).left(len));
        for (int r = 0; r < prefixes.size(); ++r)
            if (prefixes[r] == key)
                return r;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView in = fuzz::bytesOf(data, size);
    const QStringList lines = textfile::splitLines(cp1252::decodeAuto(in));
    ReferenceTables tables;
    tables.setPrefixLines(lines);
    const StringGrid &t = tables.prefixes();
    FUZZ_CHECK(t.colCount() == 9 && t.rowCount() == lines.size() + 1);
    QStringList upperPrefixes;
    for (int r = 0; r < t.rowCount(); ++r)
        upperPrefixes << upperAscii(t.cell(8, r));

    // Calls: each row's prefix as it is, lower-cased, cut short and carried on; and the
    // lines' own first characters.
    QStringList calls;
    for (int r = 0; r < std::min(t.rowCount(), 40); ++r) {
        const QString p = t.cell(8, r);
        calls << p << p.toLower() << p.left(p.size() - 1) << p + QStringLiteral("1AB") << p.mid(1, 5);
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 20); ++i)
        calls << lines[i].left(7);

    for (const QString &call : calls) {
        // Whole calls ("=CALL" rows), portable calls and KG4 calls follow rules of their own
        // (the reference tables' tests); the scan models the prefix rule alone.
        if (call.contains(u'/') || upperAscii(call).startsWith(QStringLiteral("KG4")))
            continue;
        const int row = tables.findPrefixRow(call);
        const int plain = plainScan(upperPrefixes, call);
        FUZZ_CHECK_MSG(row == plain, QStringLiteral("'%1': index row %2, scan row %3").arg(call).arg(row).arg(plain));
        const datosindi &raw = tables.damedatosindiRaw(call);
        const datosindi &main = tables.damedatosindi(call);
        if (row < 0) {
            FUZZ_CHECK(raw.isEmpty() && main.isEmpty());
            continue;
        }
        FUZZ_CHECK(raw.prefijo == t.cell(8, row) && raw.nombre == t.cell(0, row) && raw.cq == t.cell(1, row)
                   && raw.itu == t.cell(2, row) && raw.conti == t.cell(3, row) && raw.lati == t.cell(4, row)
                   && raw.longi == t.cell(5, row) && raw.huso == t.cell(6, row) && raw.dxcc == t.cell(7, row));
        FUZZ_CHECK(main.longi == turnSign(t.cell(5, row)) && main.huso == turnSign(t.cell(6, row)));
        FUZZ_CHECK(main.locator == tables.damedatosindiCluster(call).locator);
        FUZZ_CHECK(main.locator.isEmpty() || main.locator.size() == 6);
        (void)damehoralocal(main.huso, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    }
    return 0;
}
