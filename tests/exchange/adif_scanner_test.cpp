// The ADIF tag scanner: headers, letter case, data types, byte and character lengths,
// encodings, and broken lengths that reject one record, never the text.
#include "exchange/adif_scanner.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace zvk;

namespace {

struct Scanned
{
    bool header = false;
    adif::Encoding encoding{};
    // One entry per record: "NAME=value|NAME=value" or "!TAG" when rejected.
    QStringList records;
};

Scanned scan(const QByteArray &bytes)
{
    const adif::Text text = adif::prepare(bytes);
    adif::Scanner sc(text);
    Scanned s;
    s.header = sc.hasHeader();
    s.encoding = text.encoding;
    adif::Record r;
    while (sc.next(r)) {
        if (!r.ok()) {
            s.records << QStringLiteral("!") + QString::fromLatin1(r.brokenTag);
            continue;
        }
        QStringList f;
        for (const auto &x : r.fields)
            f << QString::fromLatin1(x.name) + u'=' + sc.text(x.value);
        s.records << f.join(u'|');
    }
    return s;
}

} // namespace

TEST(AdifScanner, HeadersAndLetterCase)
{
    struct Case
    {
        const char *text;
        bool header;
        QStringList records;
    };
    const Case cases[] = {
        // Header-less: the first tag is a field.
        {"<CALL:4>EA1A <BAND:3>20M <EOR>\n<call:4>DL1B<eor>", false, {"CALL=EA1A|BAND=20M", "call=DL1B"}},
        // A header closed by <eoh> in lower case.
        {"Exported\n<ADIF_VER:5>3.1.4 <eoh>\n<Call:4>EA1A <EoR>", true, {"Call=EA1A"}},
        // Tags in a header-less text that starts with <EOH> too.
        {"<EOH><CALL:3>K1A<EOR>", true, {"CALL=K1A"}},
        // A header without <EOH> holds no record.
        {"Only a header\n<CALL:3>K1A", true, {}},
        // Text after the last <EOR> is no record.
        {"<CALL:3>K1A<EOR><CALL:3>K2B", false, {"CALL=K1A"}},
        // A data-type indicator is legal; blanks and application marks between fields.
        {"<NAME:4:S>Jose  <QSO_DATE:8:D>20240115\r\n<APP_X> <EOR>", false, {"NAME=Jose|QSO_DATE=20240115"}},
        // A value may hold '<' and '>' when its length says so.
        {"<COMMENT:5>a<b>c <EOR>", false, {"COMMENT=a<b>c"}},
        // An empty value.
        {"<NAME:0><CALL:2>K1<EOR>", false, {"NAME=|CALL=K1"}},
    };
    for (const Case &c : cases) {
        const Scanned s = scan(c.text);
        EXPECT_EQ(s.header, c.header) << c.text;
        EXPECT_EQ(s.records, c.records) << c.text;
    }
}

TEST(AdifScanner, BrokenLengthRejectsOnlyItsRecord)
{
    struct Case
    {
        const char *bad;
        const char *tag;
    };
    const Case cases[] = {
        {"<NAME:x>Jo", "NAME"},           // not a number
        {"<NAME:-2>Jo", "NAME"},          // negative
        {"<NAME:>Jo", "NAME"},            // no digits
        {"<NAME:40>Jo", "NAME"},          // past the record's end
        {"<NAME:99999999999>Jo", "NAME"}, // absurd
        {"<NAME:99999999999999999999999999>Jo", "NAME"}, // more digits than a 64-bit length holds
        {"<NAME:2:9>Jo", "NAME"},         // a type that is no letter
        {"<NAME:2", "NAME"},              // unterminated tag
    };
    for (const Case &c : cases) {
        const QByteArray text = QByteArray("<CALL:3>K1A<EOR>\n<CALL:3>K2B ") + c.bad + " <EOR>\n<CALL:3>K3C<EOR>";
        const Scanned s = scan(text);
        EXPECT_EQ(s.records, (QStringList{"CALL=K1A", QStringLiteral("!") + c.tag, "CALL=K3C"})) << c.bad;
    }
}

// ADIF data is counted: an <EOR> inside a value is data when the counted value ends right
// before a tag; one that ends anywhere else is a broken length.
TEST(AdifScanner, EorInsideACountedValueIsData)
{
    EXPECT_EQ(scan("<CALL:3>K1A <COMMENT:12>see <EOR> x  <eor>\n<CALL:3>K2B<EOR>").records,
              (QStringList{"CALL=K1A|COMMENT=see <EOR> x ", "CALL=K2B"}));
    EXPECT_EQ(scan("<CALL:3>K1A <COMMENT:5><EOR><EOR><CALL:3>K2B<EOR>").records,
              (QStringList{"CALL=K1A|COMMENT=<EOR>", "CALL=K2B"}));
    EXPECT_EQ(scan("<CALL:3>K1A <COMMENT:7>\xc3\xb1<EOR>x<EOR><CALL:3>K2B<EOR>").records, // UTF-8, counted in characters
              (QStringList{QString::fromUtf8("CALL=K1A|COMMENT=\xc3\xb1<EOR>x"), "CALL=K2B"}));
    // A length that lands inside the next record's text is no reading of it.
    EXPECT_EQ(scan("<CALL:3>K1A <COMMENT:9>ab <EOR>\n<CALL:3>K2B<EOR>\n<CALL:3>K3C<EOR>").records,
              (QStringList{"!COMMENT", "CALL=K2B", "CALL=K3C"}));
}

TEST(AdifScanner, Utf8LengthsInBytesOrCharacters)
{
    // "José Muñoz": 10 characters, 12 bytes in UTF-8.
    const QByteArray name = QString::fromUtf8("José Muñoz").toUtf8();
    const QByteArray bytesFile = "<NAME:12>" + name + " <CALL:4>EA1A <EOR>\n<NAME:12>" + name + "<CALL:4>EA2B<EOR>";
    const QByteArray charsFile = "<NAME:10>" + name + " <CALL:4>EA1A <EOR>\n<NAME:10>" + name + "<CALL:4>EA2B<EOR>";
    const QString want = QString::fromUtf8("NAME=José Muñoz|CALL=EA1A");
    const QString want2 = QString::fromUtf8("NAME=José Muñoz|CALL=EA2B");
    for (const QByteArray &f : {bytesFile, charsFile}) {
        const Scanned s = scan(f);
        EXPECT_EQ(s.encoding, adif::Encoding::Utf8);
        EXPECT_EQ(s.records, (QStringList{want, want2})) << f.constData();
    }
    // With a UTF-8 byte-order mark, and as UTF-16 with its mark.
    EXPECT_EQ(scan("\xEF\xBB\xBF" + bytesFile).records.value(0), want);
    QByteArray utf16("\xFF\xFE", 2);
    const QString t = QString::fromUtf8(charsFile);
    utf16.append(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
    EXPECT_EQ(scan(utf16).records.value(1), want2);
}

TEST(AdifScanner, NotUtf8IsWindows1252)
{
    // 0xE9 alone is no UTF-8: the file is Windows-1252 and lengths count bytes.
    const Scanned s = scan("<NAME:4>Jos\xE9<CALL:4>EA1A<EOR><COMMENT:1>\x80<EOR>");
    EXPECT_EQ(s.encoding, adif::Encoding::Windows1252);
    EXPECT_EQ(s.records, (QStringList{QString::fromUtf8("NAME=José|CALL=EA1A"), QString::fromUtf8("COMMENT=€")}));
}

TEST(AdifScanner, Utf8Validation)
{
    EXPECT_TRUE(adif::isValidUtf8("plain ascii text that is long enough for words"));
    EXPECT_TRUE(adif::isValidUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_FALSE(adif::isValidUtf8("abc\xE9"));
    EXPECT_FALSE(adif::isValidUtf8("\xC0\x80"));         // overlong
    EXPECT_FALSE(adif::isValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(adif::isValidUtf8("abcdefgh\xE2\x82")); // cut short
}

TEST(AdifScanner, ReceivedMessageValues)
{
    // A datagram as other programs send it: no header, lower-case names, a repeated name.
    const adif::Text t = adif::prepare("<call:6>EA1ABC <freq:6>14.074 <Call:4>XXXX <eor>", adif::Encoding::Windows1252);
    adif::Scanner sc(t);
    adif::Record r;
    ASSERT_TRUE(sc.next(r));
    const auto v = sc.values(r);
    EXPECT_EQ(v.value("CALL"), "EA1ABC");
    EXPECT_EQ(v.value("FREQ"), "14.074");
    EXPECT_EQ(v.size(), 2);
    EXPECT_FALSE(sc.next(r));
}
