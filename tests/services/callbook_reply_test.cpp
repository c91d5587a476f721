// Reading the callbooks' replies: what the services really send, entities, namespaces,
// errors, and anything that is not their XML.
#include "services/callbook_reply.h"

#include "core/log_columns.h"
#include "platform/string_grid.h"
#include "services/callbook_server.h"

#include <gtest/gtest.h>

using namespace zvk::callbook;
namespace col = zvk::logcol;
using zvktest::recordedReply;

namespace {

QString valueOf(const zvk::CallbookValues &v, int column)
{
    for (const auto &x : v)
        if (x.column == column)
            return x.value;
    return QStringLiteral("<none>");
}

} // namespace

// Each recorded file is parsed as the given service and must map to one kind. Broken XML, an HTML
// page and the other service's document all count as Failed.
TEST(CallbookReply, KindsOfReplies)
{
    struct Case
    {
        Service service;
        const char *file;
        Reply::Kind kind;
    };
    const Case cases[] = {
        {Service::HamQth, "hamqth_login_ok.xml", Reply::Session},
        {Service::HamQth, "hamqth_login_failed.xml", Reply::Refused},
        {Service::HamQth, "hamqth_search.xml", Reply::Data},
        {Service::HamQth, "hamqth_expired.xml", Reply::SessionExpired},
        {Service::HamQth, "hamqth_not_found.xml", Reply::NotFound},
        {Service::HamQth, "malformed.xml", Reply::Failed},
        {Service::HamQth, "error_page.html", Reply::Failed},
        {Service::HamQth, "qrz_callsign.xml", Reply::Failed}, // another service's document
        {Service::Qrz, "qrz_login_ok.xml", Reply::Session},
        {Service::Qrz, "qrz_login_failed.xml", Reply::Refused},
        {Service::Qrz, "qrz_callsign.xml", Reply::Data},
        {Service::Qrz, "qrz_timeout.xml", Reply::SessionExpired},
        {Service::Qrz, "qrz_not_found.xml", Reply::NotFound},
        {Service::Qrz, "error_page.html", Reply::Failed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseReply(c.service, recordedReply(QString::fromLatin1(c.file))).kind, c.kind) << c.file;
    // An empty body is Failed, and so is a plain key line that is not XML.
    EXPECT_EQ(parseReply(Service::Qrz, "").kind, Reply::Failed);
    EXPECT_EQ(parseReply(Service::Qrz, "Key: 123456789").kind, Reply::Failed);
}

TEST(CallbookReply, SessionsAndErrorTexts)
{
    // A successful log-in puts the service's key into session. A QRZ timeout puts the service's
    // message text into error.
    EXPECT_EQ(parseReply(Service::HamQth, recordedReply(QStringLiteral("hamqth_login_ok.xml"))).session,
              QStringLiteral("09b0ae90050be03c452ad235a1f2915ad684393c"));
    EXPECT_EQ(parseReply(Service::Qrz, recordedReply(QStringLiteral("qrz_login_ok.xml"))).session,
              QStringLiteral("2331uf894c4bd29f3923f3bacf02c532d7bd9"));
    EXPECT_EQ(parseReply(Service::Qrz, recordedReply(QStringLiteral("qrz_timeout.xml"))).error,
              QStringLiteral("Session Timeout"));
    // A QRZ error other than the timeout text also marks the session expired when it reports an
    // invalid key.
    const QByteArray invalid = "<QRZDatabase><Session><Error>Invalid session key</Error></Session></QRZDatabase>";
    EXPECT_EQ(parseReply(Service::Qrz, invalid).kind, Reply::SessionExpired);
}

TEST(CallbookReply, EntitiesAttributesAndNamespacesAreRead)
{
    // A namespace prefix, an attribute, decimal and hex character references, the &amp; entity and
    // a CDATA section with UTF-8 bytes must all read as plain text. value() is looked up by the
    // local name, without the prefix.
    const QByteArray body = "<?xml version=\"1.0\"?>\n<h:HamQTH xmlns:h=\"https://www.hamqth.com\" version=\"2.7\">"
                            "<h:search><h:nick lang=\"es\">Jos&#233; &amp; Mar&#xED;a</h:nick>"
                            "<h:adr_city><![CDATA[A Coru\xc3\xb1" "a]]></h:adr_city></h:search></h:HamQTH>";
    const Reply r = parseReply(Service::HamQth, body);
    ASSERT_EQ(r.kind, Reply::Data);
    EXPECT_EQ(r.value(QStringLiteral("nick")), QString::fromUtf8("José & María"));
    EXPECT_EQ(r.value(QStringLiteral("adr_city")), QString::fromUtf8("A Coruña"));
    const Reply search = parseReply(Service::HamQth, recordedReply(QStringLiteral("hamqth_search.xml")));
    // The recorded search reply carries an escaped ampersand, which must come back as a single &.
    EXPECT_EQ(search.value(QStringLiteral("adr_street1")), QStringLiteral("17. listopadu 1065 & Co"));
}

// One bad byte does not lose a reply: a byte that is no part of a UTF-8 character reads as
// the code page's character, control characters no XML text may hold are dropped (raw or
// as references), and every other field is read as it came.
TEST(CallbookReply, ABadByteOrAControlCharacterLosesNothingElse)
{
    struct Case
    {
        const char *what;
        QByteArray body;
        const char *nick;
        const char *city;
    };
    const QByteArray utf8Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const QByteArray latin1Head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    // Every document ends with the same grid, which proves that the fields after a repaired one
    // still read unchanged.
    auto doc = [](const QByteArray &head, const QByteArray &nick, const QByteArray &city) {
        return head + "<HamQTH><search><nick>" + nick + "</nick><adr_city>" + city
            + "</adr_city><grid>JO62QM</grid></search></HamQTH>";
    };
    // Cases cover UTF-8 or Latin-1 declarations and no declaration, each against a mix of sound
    // and broken bytes in the nick and city.
    const Case cases[] = {
        {"Latin-1 byte in UTF-8", doc(utf8Head, "J\xfcrgen", "Berlin"), "Jürgen", "Berlin"},
        {"Latin-1 byte, no declaration", doc("", "J\xfcrgen", "M\xfcnchen"), "Jürgen", "München"},
        {"cut UTF-8 character", doc(utf8Head, "J\xc3rgen", "Berlin"), "JÃrgen", "Berlin"},
        {"sound UTF-8", doc(utf8Head, "J\xc3\xbcrgen", "K\xc3\xb6ln"), "Jürgen", "Köln"},
        {"control byte", doc(utf8Head, "Ana\x01", QByteArray("Ber\x1blin\x00", 8)), "Ana", "Berlin"},
        {"control reference", doc(utf8Head, "Ana&#1;", "Ber&#x1B;lin&#233;"), "Ana", "Berliné"},
        {"Latin-1 document", doc(latin1Head, "J\xfcrgen\x02", "Berlin"), "Jürgen", "Berlin"},
    };
    for (const Case &c : cases) {
        const Reply r = parseReply(Service::HamQth, c.body);
        ASSERT_EQ(r.kind, Reply::Data) << c.what;
        EXPECT_EQ(r.value(QStringLiteral("nick")), QString::fromUtf8(c.nick)) << c.what;
        EXPECT_EQ(r.value(QStringLiteral("adr_city")), QString::fromUtf8(c.city)) << c.what;
        EXPECT_EQ(r.value(QStringLiteral("grid")), QStringLiteral("JO62QM")) << c.what;
    }
    // A page that is not the service's XML stays a failure, repaired or not.
    EXPECT_EQ(parseReply(Service::HamQth, "<html>\xfc\x01</html>").kind, Reply::Failed);
    const QByteArray qrz = "<QRZDatabase><Callsign><call>DL1ABC</call><fname>G\xfcnter\x07</fname>"
                           "</Callsign></QRZDatabase>";
    // The bad byte is read through the code page and the bell byte is dropped. The Nombre value is
    // then upper-cased by valuesFor.
    const zvk::CallbookValues v = valuesFor(Service::Qrz, Road::QrzOnly, parseReply(Service::Qrz, qrz));
    EXPECT_EQ(valueOf(v, col::Nombre), QString::fromUtf8("GÜNTER"));
}

TEST(CallbookReply, ValuesNeverCarryControlCharactersAndAreCut)
{
    // The CR LF pair yields a single space and the tab another. The trailing control character is
    // removed.
    EXPECT_EQ(sanitise(QStringLiteral("Juan\r\nPerez\tGil\x01")), QStringLiteral("Juan Perez Gil"));
    // A 500-character value is cut to exactly kMaxValue characters.
    EXPECT_EQ(sanitise(QString(500, u'A')).size(), kMaxValue);
    const QByteArray body = "<HamQTH><search><nick>Ana&#10;&#9;Bel&#13;</nick><email>a@b.es&#x2028;x</email>"
                            "</search></HamQTH>";
    const zvk::CallbookValues v = valuesFor(Service::HamQth, Road::HamQth, parseReply(Service::HamQth, body));
    // A newline and tab reference become one space, the trailing carriage-return reference leaves
    // nothing, and the value is upper-cased.
    EXPECT_EQ(valueOf(v, col::Nombre), QStringLiteral("ANA BEL"));
    // The line-separator reference U+2028 also becomes a space.
    EXPECT_EQ(valueOf(v, col::Email), QStringLiteral("A@B.ES X"));
}

TEST(CallbookReply, QslRouteFromTheFlags)
{
    struct Case
    {
        const char *lotw, *qsl, *direct, *eqsl, *route;
    };
    // Only Y sets a flag; N and ? do not. The set flags join with + in the fixed order LoTW,
    // Bureau, Directa, eQSL, and no flags give an empty route.
    const Case cases[] = {
        {"Y", "Y", "N", "Y", "LoTW+Bureau+eQSL"}, {"N", "Y", "N", "Y", "Bureau+eQSL"},
        {"N", "N", "N", "N", ""},                 {"Y", "Y", "Y", "Y", "LoTW+Bureau+Directa+eQSL"},
        {"N", "N", "Y", "?", "Directa"},
    };
    for (const Case &c : cases) {
        Reply r;
        r.kind = Reply::Data;
        r.fields = {{QStringLiteral("lotw"), QString::fromLatin1(c.lotw)},
                    {QStringLiteral("qsl"), QString::fromLatin1(c.qsl)},
                    {QStringLiteral("qsldirect"), QString::fromLatin1(c.direct)},
                    {QStringLiteral("eqsl"), QString::fromLatin1(c.eqsl)}};
        EXPECT_EQ(qslRoute(r), QString::fromLatin1(c.route));
    }
}

// What each road writes into a contact that already has every cell filled, and into an
// empty one: the fill-if-empty and replace rules in one table.
TEST(CallbookReply, FillRulesPerRoad)
{
    // Both recorded replies are parsed once and shared by every case.
    const Reply hamqth = parseReply(Service::HamQth, recordedReply(QStringLiteral("hamqth_search.xml")));
    const Reply qrz = parseReply(Service::Qrz, recordedReply(QStringLiteral("qrz_callsign.xml")));
    const QString old = QStringLiteral("OLD");
    struct Case
    {
        Service service;
        Road road;
        int column;
        QString intoFilled; // cell after the look-up when it held "OLD"
        QString intoEmpty;  // cell after the look-up when it was empty
    };
    // An empty expected value means that road writes nothing into that column.
    const QString none;
    const Case cases[] = {
        // HamQTH look-up: only empty cells; locator and QSL info replaced; the QSL info
        // keeps its letter case.
        {Service::HamQth, Road::HamQth, col::Nombre, old, QStringLiteral("PETR")},
        {Service::HamQth, Road::HamQth, col::Direccion1, old, QStringLiteral("17. LISTOPADU 1065 & CO")},
        {Service::HamQth, Road::HamQth, col::Direccion2, old, QStringLiteral("NERATOVICE")},
        {Service::HamQth, Road::HamQth, col::CP, old, QStringLiteral("27711")},
        {Service::HamQth, Road::HamQth, col::Pais, old, QStringLiteral("CZECH REPUBLIC")},
        {Service::HamQth, Road::HamQth, col::Locator, QStringLiteral("JO70GG"), QStringLiteral("JO70GG")},
        {Service::HamQth, Road::HamQth, col::Email, old, QStringLiteral("PETR@OK7MT.COM")},
        {Service::HamQth, Road::HamQth, col::QslInfo, QStringLiteral("LoTW+Bureau+eQSL"), QStringLiteral("LoTW+Bureau+eQSL")},
        // HamQTH after QRZ: the postcode replaces too.
        {Service::HamQth, Road::QrzThenHamQth, col::CP, QStringLiteral("27711"), QStringLiteral("27711")},
        {Service::HamQth, Road::QrzThenHamQth, col::Nombre, old, QStringLiteral("PETR")},
        // QRZ look-up: its real elements, only empty cells, nothing beyond name, both
        // addresses and country.
        {Service::Qrz, Road::QrzThenHamQth, col::Nombre, old, QStringLiteral("FRED L")},
        {Service::Qrz, Road::QrzOnly, col::Direccion1, old, QStringLiteral("8711 E PINNACLE PEAK RD 193")},
        {Service::Qrz, Road::QrzOnly, col::Direccion2, old, QStringLiteral("SCOTTSDALE")},
        {Service::Qrz, Road::QrzOnly, col::Pais, old, QStringLiteral("UNITED STATES")},
        {Service::Qrz, Road::QrzOnly, col::CP, old, none},
        {Service::Qrz, Road::QrzOnly, col::Locator, old, none},
        {Service::Qrz, Road::QrzOnly, col::Email, old, none},
        // Mass download: QRZ replaces; HamQTH fills empty cells only.
        {Service::Qrz, Road::MassDownload, col::Nombre, QStringLiteral("FRED L"), QStringLiteral("FRED L")},
        {Service::Qrz, Road::MassDownload, col::Pais, QStringLiteral("UNITED STATES"), QStringLiteral("UNITED STATES")},
        {Service::HamQth, Road::MassDownload, col::CP, old, QStringLiteral("27711")},
        {Service::HamQth, Road::MassDownload, col::Locator, QStringLiteral("JO70GG"), QStringLiteral("JO70GG")},
    };
    for (const Case &c : cases) {
        // Each case reads the reply of its own service.
        const Reply &reply = c.service == Service::HamQth ? hamqth : qrz;
        const zvk::CallbookValues values = valuesFor(c.service, c.road, reply);
        // Row 0 is the title, row 1 holds OLD in the tested column, and row 2 is left empty.
        zvk::StringGrid grid(col::kCount, 3);
        grid.setCell(c.column, 1, old);
        // The same values go into both rows. intoFilled differing from OLD therefore shows a
        // replace rule, and intoEmpty shows what is written at all.
        applyValues(grid, 1, values);
        applyValues(grid, 2, values);
        EXPECT_EQ(grid.cell(c.column, 1), c.intoFilled) << int(c.road) << " col " << c.column;
        EXPECT_EQ(grid.cell(c.column, 2), c.intoEmpty) << int(c.road) << " col " << c.column;
    }
}

TEST(CallbookReply, QrzNameFallsBackToTheSurname)
{
    // The reply has a surname element but no first-name element.
    const QByteArray body = "<QRZDatabase><Callsign><call>X1X</call><name>Lloyd</name></Callsign></QRZDatabase>";
    const zvk::CallbookValues v = valuesFor(Service::Qrz, Road::QrzOnly, parseReply(Service::Qrz, body));
    // The surname is used instead and upper-cased.
    EXPECT_EQ(valueOf(v, col::Nombre), QStringLiteral("LLOYD"));
}

TEST(CallbookReply, NoValuesFromAnythingButARecord)
{
    // Not found, expired, an HTML page and malformed XML each give an empty value list.
    for (const char *file : {"hamqth_not_found.xml", "hamqth_expired.xml", "error_page.html", "malformed.xml"})
        EXPECT_TRUE(valuesFor(Service::HamQth, Road::HamQth,
                              parseReply(Service::HamQth, recordedReply(QString::fromLatin1(file))))
                        .empty())
            << file;
}
