// The ADIF tag scanner over any bytes: every record read holds fields whose names and
// values lie inside the text, and a sound record written again by the ADIF writer (in the
// single-byte code page, so lengths are plain) scans back to the same fields.
#include "exchange/adif_scanner.h"
#include "exchange/adif_writer.h"
#include "fuzz/fuzz_support.h"

using namespace zvk;

namespace {

// True only for a non-empty name of ASCII letters, digits and '_': "CALL" and "APP_X1" pass,
// "QSO-DATE" and "" fail. Other names make the record be skipped rather than rewritten.
bool plainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'))
            return false;
    return true;
}

// An empty part counts as inside wherever it points; otherwise its whole byte range must lie
// within the text's buffer.
bool inside(QByteArrayView part, QByteArrayView whole)
{
    if (part.isEmpty())
        return true;
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const adif::Text text = adif::prepare(raw);
    adif::Scanner scanner(text);
    adif::Record r;
    int records = 0;
    while (scanner.next(r)) {
        ++records;
        // More records than bytes plus one would mean the scanner is not moving forward.
        FUZZ_CHECK(records <= int(text.bytes.size()) + 1);
        for (const adif::Field &f : r.fields) {
            FUZZ_CHECK(inside(f.name, text.bytes));
            FUZZ_CHECK(inside(f.value, text.bytes));
        }
        // Only sound records with fields are written again.
        if (!r.ok() || r.fields.empty())
            continue;

        QList<adif::OutField> fields;
        bool writable = true;
        for (const adif::Field &f : r.fields) {
            const QString name = QString::fromLatin1(f.name);
            const QString value = scanner.text(f.value);
            // Values that change on a round trip through the single-byte code page are skipped,
            // because they could not scan back the same.
            if (!plainName(name) || cp1252::decode(cp1252::encode(value)) != value) {
                writable = false;
                break;
            }
            fields << adif::OutField{name, value};
        }
        if (!writable)
            continue;

        // A header comes first, so the rescan finds the record after "<EOH>".
        const QByteArray written = "<EOH>\n" + cp1252::encode(adif::record(fields));
        const adif::Text again = adif::prepare(written, adif::Encoding::Windows1252);
        adif::Scanner rescan(again);
        adif::Record back;
        FUZZ_CHECK(rescan.next(back));
        FUZZ_CHECK_MSG(back.ok(), QString::fromLatin1(back.brokenTag));
        FUZZ_CHECK(back.fields.size() == size_t(fields.size()));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const adif::Field &b = back.fields[size_t(i)];
            FUZZ_CHECK(QString::fromLatin1(b.name) == fields[i].name);
            FUZZ_CHECK_MSG(rescan.text(b.value) == fields[i].data,
                           QStringLiteral("'%1' came back as '%2'").arg(fields[i].data, rescan.text(b.value)));
        }
        // The rewritten text must hold exactly one record.
        FUZZ_CHECK(!rescan.next(back));
    }
    return 0;
}
