// The contact editor's rules: frequency to band, comments, award references and list,
// time and date.
#include "core/contact_editing.h"

#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <gtest/gtest.h>

using namespace zvk::editing;

// Surrounding spaces are trimmed. Blank text counts as valid with no band, while a comma or
// letters make the text invalid. "2001" is valid but lies just above 160M's 2000 kHz edge, so it
// gets no band.
TEST(ContactEditing, FrequencyToBand)
{
    struct Case
    {
        const char *text;
        bool valid;
        const char *band;
    };
    const Case cases[] = {
        // The entry panel's band plan: a contact's band matches its frequency however it
        // was entered.
        {"7100", true, "40M"},      {"7100.5", true, "40M"},   {"1900", true, "160M"},   {"1296000", true, "23CM"},
        {"1810", true, "160M"},     {"2000", true, "160M"},    {"2001", true, ""},       {"5351", true, "60M"},
        {"7250", true, "40M"},      {"14.250", true, "20M"},   {"3850", true, "80M"},
        {"26000", true, "11M"},     {"27999", true, "11M"},    {"70175", true, "4M"},    {"430000", true, "70CM"},
        {"", true, ""},             {"   ", true, ""},         {" 14200 ", true, "20M"}, {"14,200", false, ""},
        {"14200a", false, ""},      {"abc", false, ""},
    };
    for (const Case &c : cases) {
        const FrequencyBand r = bandForFrequency(QString::fromLatin1(c.text));
        EXPECT_EQ(r.valid, c.valid) << c.text;
        EXPECT_EQ(r.band, QString::fromLatin1(c.band)) << c.text;
    }
}

TEST(ContactEditing, CommentLineBreaksAreTwoCharacters)
{
    // Both "\n" and "\r\n" become a backslash followed by n, so a cell stays on one line. Reading
    // the cell back gives "\n", so a CRLF does not round-trip.
    EXPECT_EQ(commentToCell(QStringLiteral("uno\ndos\r\ntres")), QStringLiteral("uno\\ndos\\ntres"));
    EXPECT_EQ(cellToComment(QStringLiteral("uno\\ndos")), QStringLiteral("uno\ndos"));
    EXPECT_FALSE(commentToCell(QStringLiteral("a\nb")).contains(u'\n'));
}

TEST(ContactEditing, AwardReferences)
{
    EXPECT_EQ(awardEntry(QStringLiteral("123"), QStringLiteral("DME")), QStringLiteral("123 @ DME"));
    // Only the first " @ " splits the entry, and the rest stays whole as the award.
    EXPECT_EQ(splitAwardEntry(QStringLiteral("28079 @ DME @ X")), (std::pair<QString, QString>{"28079", "DME @ X"}));
    // Text with no separator is all reference, with an empty award.
    EXPECT_EQ(splitAwardEntry(QStringLiteral("solo")), (std::pair<QString, QString>{"solo", ""}));
    // Parsing accepts the cell with or without its trailing "+".
    EXPECT_EQ(awardsOfCell(QStringLiteral("1 @ DME+2 @ DPE+")), (QStringList{"1 @ DME", "2 @ DPE"}));
    EXPECT_EQ(awardsOfCell(QStringLiteral("1 @ DME+2 @ DPE")), (QStringList{"1 @ DME", "2 @ DPE"}));
    // Writing always ends each entry with "+", but an empty list gives an empty cell, not "+".
    EXPECT_EQ(cellOfAwards({"1 @ DME", "2 @ DPE"}), QStringLiteral("1 @ DME+2 @ DPE+"));
    EXPECT_EQ(cellOfAwards({}), QString());
}

TEST(ContactEditing, AwardListFile)
{
    zvktest::TempFolder dir;
    const QString path = dir.file(QStringLiteral("diplomas.zvk"));
    // A missing file loads as an empty list.
    EXPECT_TRUE(loadAwardList(path).isEmpty());
    dir.write(QStringLiteral("diplomas.zvk"), "WAS\r\nDME\r\n\r\nDPE\r\n");
    QStringList list = loadAwardList(path);
    // Blank lines are dropped and names come back sorted.
    EXPECT_EQ(list, (QStringList{"DME", "DPE", "WAS"}));
    addAward(list, QStringLiteral("IOTA"));
    ASSERT_TRUE(saveAwardList(path, list));
    // The saved file is sorted with IOTA in its place and uses CRLF line ends.
    EXPECT_EQ(dir.read(QStringLiteral("diplomas.zvk")), QByteArray("DME\r\nDPE\r\nIOTA\r\nWAS\r\n"));
    EXPECT_EQ(loadAwardList(zvktest::sourceData("/diplomas.zvk")), QStringList{"DME"});
}

TEST(ContactEditing, MomentOfTheFields)
{
    const auto m = momentOf(QStringLiteral("14:07"), QStringLiteral("2024/03/05"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->time, QStringLiteral("14:07"));
    EXPECT_EQ(m->date, QStringLiteral("2024/03/05"));
    // The seconds are counted as UTC: 2024-03-05 00:00 is 1709596800, and adding 14·3600 + 7·60
    // gives 1709647620.
    EXPECT_EQ(m->unix, 1709647620);
    for (const char *bad : {"25:00", "1_:00", "  :  "})
        EXPECT_FALSE(momentOf(QString::fromLatin1(bad), QStringLiteral("2024/03/05"))) << bad;
    // Dates must be real calendar days written with fixed-width fields, so "2024/3/5" fails even
    // though the day exists.
    for (const char *bad : {"2024/02/30", "2024/13/01", "____/__/__", "2024/3/5"})
        EXPECT_FALSE(momentOf(QStringLiteral("14:07"), QString::fromLatin1(bad))) << bad;
}
