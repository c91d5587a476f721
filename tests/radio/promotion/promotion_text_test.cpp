// Spelling alphabets and the phrase variables of the promotion screen.
#include "radio/promotion/promotion_text.h"

#include "support/run_tool.h"

#include <gtest/gtest.h>

using namespace zvk::promotion;

namespace {

// One row of the spelling table. The text and the expected spelling are UTF-8 literals so that
// letters outside ASCII can be written directly in the source.
struct SpellCase
{
    const char *text;
    Alphabet alphabet;
    const char *spelled; // UTF-8
};

// The fixture is empty; each TEST_P body fetches its row through GetParam().
class Spelling : public ::testing::TestWithParam<SpellCase>
{
};

TEST_P(Spelling, SpellsEveryCharacterByItsRule)
{
    const SpellCase &c = GetParam();
    // Both sides go through fromUtf8 so that accented letters compare as the same QString. The
    // whole result is compared, surrounding double quotes included.
    EXPECT_EQ(deletrea(QString::fromUtf8(c.text), c.alphabet), QString::fromUtf8(c.spelled));
}

// Each character becomes one word, and the words are joined by single blanks. A character with no
// entry yields an empty word, which is why "X1/Y" traces to XRAY, UNO, nothing and YANKY, that is
// "XRAY UNO  YANKY". In the same way the leading small ñ leaves a single blank before ALFA, while
// the empty text and "-" give only the pair of quotes.
INSTANTIATE_TEST_SUITE_P(
    Tables, Spelling,
    ::testing::Values(
        SpellCase{"EA1", Alphabet::Icao, "\"ECHO ALFA UNO\""},
        SpellCase{"ea1", Alphabet::Icao, "\"ECHO ALFA UNO\""},
        // Every letter of both lists and every digit.
        SpellCase{"ABCDEFGHIJKLM", Alphabet::Icao,
                  "\"ALFA BRAVO CHARLY DELTA ECHO FOSTROT GOLF HOTEL INDIA JULIET KILO LIMA MIKE\""},
        SpellCase{"NÑOPQRSTUVWXYZ", Alphabet::Icao,
                  "\"NOVEMBER ÑOÑO OSCAR PAPA QUEBEC ROMEO SIERRA TANGO UNIFORM VICTOR WHISKY XRAY YANKY ZULU\""},
        SpellCase{"ABCDEFGHIJKLM", Alphabet::Coloquial,
                  "\"ALFA BRAVO CHARLY DELTA ECO FLORIDA GOLF HOTEL INDIA JAPÓN KILO LIMA MAIK\""},
        SpellCase{"NÑOPQRSTUVWXYZ", Alphabet::Coloquial,
                  "\"NOVEMBER ÑOÑO OSCAR PAPA QUEBEC RADIO SIERRA TANGO UNIÓN VICTORIA WISKI XILÓFONO YANKY ZULU\""},
        SpellCase{"0123456789", Alphabet::Icao,
                  "\"CERO UNO DOS TRES CUATRO CINCO SEIS SIETE OCHO NUEVE\""},
        SpellCase{"0123456789", Alphabet::Coloquial,
                  "\"CERO UNO DOS TRES CUATRO CINCO SEIS SIETE OCHO NUEVE\""},
        // A character outside the lists gives nothing but keeps its separating blank.
        SpellCase{"X1/Y", Alphabet::Icao, "\"XRAY UNO  YANKY\""},
        SpellCase{"EA1/P", Alphabet::Coloquial, "\"ECO ALFA UNO  PAPA\""},
        // A blank inside the text becomes three blanks between the words.
        SpellCase{"A B", Alphabet::Icao, "\"ALFA   BRAVO\""},
        SpellCase{"EFJ1", Alphabet::Coloquial, "\"ECO FLORIDA JAPÓN UNO\""},
        // Only a-z are upper-cased: a small ñ and accented letters are not spelled.
        SpellCase{"ñA", Alphabet::Icao, "\" ALFA\""},
        SpellCase{"É", Alphabet::Icao, "\"\""},
        SpellCase{"", Alphabet::Icao, "\"\""},
        SpellCase{"-", Alphabet::Icao, "\"\""}));

// F and R are spelled differently in the two lists, so "FR" alone shows which list each named
// speller uses.
TEST(Spelling, NamedSpellersUseTheirLists)
{
    EXPECT_EQ(deletreaicao(QStringLiteral("FR")), QStringLiteral("\"FOSTROT ROMEO\""));
    EXPECT_EQ(deletreaespanol(QStringLiteral("FR")), QStringLiteral("\"FLORIDA RADIO\""));
}

// --- Phrase variables ------------------------------------------------------------------

const PhraseValues kValues{QStringLiteral("EA1ZZ"), QStringLiteral("EB2A"), QStringLiteral("Ana")};

// One row of the variable table: a phrase, the alphabet to spell in, and the expected UTF-8 result
// computed from kValues.
struct MacroCase
{
    const char *phrase;
    Alphabet alphabet;
    const char *expanded;
};

// The fixture is empty; rows come from the Tables instantiation below.
class Expansion : public ::testing::TestWithParam<MacroCase>
{
};

TEST_P(Expansion, ReplacesEveryVariableInAnyCase)
{
    const MacroCase &c = GetParam();
    // The rows trace the roles of the values. <MYCALL> and <CALL> spell the first and second
    // values in quotes, while <MIINDI> and <SUINDI> insert them as written. <NOMBRE> spells the
    // third value, which is upper-cased first, and <OPERADOR> inserts it as written.
    EXPECT_EQ(sustituyemacrospromocion(QString::fromUtf8(c.phrase), kValues, c.alphabet),
              QString::fromUtf8(c.expanded));
}

// The tag names match in any mix of case. Tags that touch each other still expand independently,
// and an unknown tag such as <OTRA> is left exactly as typed.
INSTANTIATE_TEST_SUITE_P(
    Tables, Expansion,
    ::testing::Values(
        MacroCase{"<CALL> DE <MYCALL>", Alphabet::Icao,
                  "\"ECHO BRAVO DOS ALFA\" DE \"ECHO ALFA UNO ZULU ZULU\""},
        MacroCase{"<SUINDI> DE <MIINDI>", Alphabet::Icao, "EB2A DE EA1ZZ"},
        MacroCase{"SOY <OPERADOR>, <NOMBRE>", Alphabet::Icao, "SOY Ana, \"ALFA NOVEMBER ALFA\""},
        MacroCase{"<nombre> y <Operador>", Alphabet::Coloquial, "\"ALFA NOVEMBER ALFA\" y Ana"},
        MacroCase{"<MYCALL> <mycall>", Alphabet::Coloquial,
                  "\"ECO ALFA UNO ZULU ZULU\" \"ECO ALFA UNO ZULU ZULU\""},
        MacroCase{"<MiIndi><suindi>", Alphabet::Icao, "EA1ZZEB2A"},
        MacroCase{"SIN VARIABLES <OTRA>", Alphabet::Icao, "SIN VARIABLES <OTRA>"}));

// An empty second value still yields the pair of quotes. The third value traces to a leading blank
// for the small ñ, which is not upper-cased and has no entry, and then UNIFORM for u once it is
// upper-cased.
TEST(Expansion, EmptyCallGivesAPairOfQuotes)
{
    const PhraseValues v{QStringLiteral("EFJ1"), QString(), QStringLiteral("ñu")};
    EXPECT_EQ(sustituyemacrospromocion(QStringLiteral("<CALL>"), v, Alphabet::Icao), QStringLiteral("\"\""));
    EXPECT_EQ(sustituyemacrospromocion(QStringLiteral("<MYCALL>"), v, Alphabet::Coloquial),
              QStringLiteral("\"ECO FLORIDA JAPÓN UNO\""));
    EXPECT_EQ(sustituyemacrospromocion(QStringLiteral("<NOMBRE>"), v, Alphabet::Icao),
              QStringLiteral("\" UNIFORM\""));
}

// --- The developer's driver ------------------------------------------------------------

TEST(SpellTool, PrintsTheTextAsTheScreenShowsIt)
{
    // Each case gives the tool's arguments, the expected exit code and the expected standard
    // output.
    const struct
    {
        QStringList args;
        int rc;
        QString out;
    } cases[] = {
        {{"spell", "icao", "X1/Y"}, 0, QStringLiteral("\"XRAY UNO  YANKY\"\n")},
        {{"spell", "coloquial", "efj1"}, 0, QStringLiteral("\"ECO FLORIDA JAPÓN UNO\"\n")},
        {{"spell", "icao", "A", "B"}, 0, QStringLiteral("\"ALFA   BRAVO\"\n")},
        {{"spell", "morse", "A"}, 2, QString()},
        {{"spell", "icao"}, 2, QString()},
    };
    // The words after the alphabet are joined with a blank, so "A" "B" spells like "A B", with
    // three blanks between the words. An unknown alphabet or missing text exits with 2 and prints
    // nothing on standard output.
    for (const auto &c : cases) {
        const auto r = zvktest::runTool(c.args);
        // The arguments are attached to each failure so that the failing case can be identified.
        EXPECT_EQ(r.exitCode, c.rc) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(u' ').toStdString();
    }
}

} // namespace
