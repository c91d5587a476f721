// The digital-modes contact rules: the received exchange as logged, and what a word picked
// from the received text may become.
#include "core/log_columns.h"
#include "radio/digital_contact.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace zvk::radio;
namespace col = zvk::logcol;

// The cases show that normalizaIntercambio trims surrounding blanks and left-pads a bare number of
// one or two digits with zeros. A leading zero still counts as a digit, so "05" gives "005". Four
// or more digits, letters, a sign or an inner blank leave the text as it is. Text that is only
// blanks becomes empty.
TEST(DigitalContactExchange, OneAndTwoDigitNumbersArePaddedToThree)
{
    const struct { const char *in, *out; } cases[] = {
        {"7", "007"}, {" 12 ", "012"}, {"123", "123"}, {"A5", "A5"}, {"05", "005"},
        {"1234", "1234"}, {"", ""}, {"  ", ""}, {"-5", "-5"}, {"1 2", "1 2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizaIntercambio(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// limpiaIndicativo returns an empty optional when nothing usable remains. Otherwise it upper-cases
// the word, removes inner blanks, trailing punctuation and enclosing angle brackets, and keeps
// slashes and digits. Characters outside a call's set, a word of only slashes, an empty word and a
// 21-character word are all refused.
TEST(DigitalContactPicks, CallsAreTakenOnlyWhenTheyCanBeOne)
{
    const struct { const char *in; const char *out; } cases[] = {
        {"EA1ABC", "EA1ABC"},
        {"ea1abc", "EA1ABC"},
        {"EA1 ABC", "EA1ABC"},        // a blank inside goes
        {"EA1ABC,", "EA1ABC"},        // the punctuation of running text goes
        {"<EA8/DL1XYZ/P>", "EA8/DL1XYZ/P"},
        {"14AT001", "14AT001"},
        {"EA1ABC&x=1", nullptr},      // characters no call has
        {"EA1%41BC", nullptr},
        {"EA1ÑBC", nullptr},
        {"///", nullptr},
        {"", nullptr},
        {"ABCDEFGHIJKLMNOPQRSTU", nullptr}, // longer than any call
    };
    for (const auto &c : cases) {
        const auto got = limpiaIndicativo(QString::fromUtf8(c.in));
        if (c.out) {
            ASSERT_TRUE(got.has_value()) << c.in;
            EXPECT_EQ(*got, QString::fromLatin1(c.out));
        } else {
            // value_or prints what a wrongly accepted input became, so a failure shows the result
            // and not just the fact.
            EXPECT_FALSE(got.has_value()) << c.in << " -> " << got.value_or(QString()).toStdString();
        }
    }
}

// The accepted forms are 4, 6 or 8 characters, upper-cased, with trailing punctuation and an inner
// blank removed. "SN80" fails on its first pair, "ZZ" fails as a subsquare pair, odd lengths fail,
// and any leftover non-locator character fails.
TEST(DigitalContactPicks, LocatorsAreTakenOnlyWhenTheyAreMaidenheadLocators)
{
    const struct { const char *in; const char *out; } cases[] = {
        {"IN80", "IN80"}, {"in80dk", "IN80DK"}, {"JN11ck45", "JN11CK45"}, {"IN80DK.", "IN80DK"},
        {"IN 80", "IN80"}, {"SN80", nullptr}, {"IN8", nullptr}, {"IN80D", nullptr},
        {"IN80ZZ", nullptr}, {"IN80;rm", nullptr}, {"HELLO", nullptr},
    };
    for (const auto &c : cases) {
        const auto got = limpiaLocator(QString::fromLatin1(c.in));
        if (c.out) {
            ASSERT_TRUE(got.has_value()) << c.in;
            EXPECT_EQ(*got, QString::fromLatin1(c.out));
        } else {
            EXPECT_FALSE(got.has_value()) << c.in;
        }
    }
}

TEST(DigitalContactPicks, TextLosesBreaksAndControlCharacters)
{
    // The paragraph separator and the blank after it end up as one space, and the tab, control
    // byte and outer blanks vanish with the trimming.
    EXPECT_EQ(limpiaTexto(QStringLiteral("  JUAN\u2029 CARLOS\t\x01 ")), QStringLiteral("JUAN CARLOS"));
    // Over-long text is cut to exactly kMaxTextLength characters, not refused.
    EXPECT_EQ(limpiaTexto(QString(300, QLatin1Char('A'))).size(), kMaxTextLength);
}

TEST(DigitalContactLookup, CallbookValuesFillTheFieldsInOrder)
{
    // QRZ first (name, city, country), then HamQTH: only into what is still empty, but
    // its locator replaces.
    const zvk::CallbookValues values = {
        {col::Nombre, QStringLiteral("FRED"), false},
        {col::Direccion2, QStringLiteral("TUCSON"), false},
        {col::Pais, QStringLiteral("USA"), false},
        {col::Nombre, QStringLiteral("FREDDY"), false},
        {col::Direccion1, QStringLiteral("MAIN ST 1"), false},
        {col::Locator, QStringLiteral("dm32af"), true},
        {col::Email, QStringLiteral("A@B.C"), false},
    };
    // In the first case, "FREDDY" loses to the earlier "FRED" because later values only fill
    // fields that are still empty. Direccion1 and Email have no slot among the checked fields.
    const DatosCallbook d = datosDeCallbook(values);
    EXPECT_EQ(d.nombre, QStringLiteral("FRED"));
    EXPECT_EQ(d.ciudad, QStringLiteral("TUCSON"));
    EXPECT_EQ(d.pais, QStringLiteral("USA"));
    // The locator flagged true replaces any earlier one and comes back upper-cased.
    EXPECT_EQ(d.locator, QStringLiteral("DM32AF"));
    // A locator that is not one is dropped.
    EXPECT_EQ(datosDeCallbook({{col::Locator, QStringLiteral("NOT A GRID"), true}}).locator, QString());
}
