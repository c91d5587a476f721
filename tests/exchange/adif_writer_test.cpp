/*
 * Checks the ADIF text built from a logged contact. adif::field writes one tagged field,
 * adif::record joins fields and closes them with <EOR>, and the two contact outputs share one
 * sample contact. The station-link command carries the logged date and time text under OPERATOR.
 * The UDP datagram writes an eight-digit date, a time with seconds, STATION_CALLSIGN and an
 * always-present COMMENT field.
 */
#include "support/qt_printers.h"
#include "exchange/adif_writer.h"

#include <QTimeZone>
#include <gtest/gtest.h>


using namespace zvk;

namespace {

// Builds a contact where every field the two outputs read is filled. The date and time strings
// agree with the UTC moment.
TimedContact contact()
{
    TimedContact c;
    c.row = 1;
    c.band = "20M";
    c.call = "EA4ABC";
    c.frequency = "140705";
    c.mode = "SSB";
    c.date = "2024/03/05";
    c.time = "14:07";
    c.moment = QDateTime(QDate(2024, 3, 5), QTime(14, 7), QTimeZone::utc());
    c.rstSent = "57";
    c.rstReceived = "59";
    c.operatorCall = "EA4ZZ";
    return c;
}

} // namespace

TEST(AdifWriter, FieldCountsTheCharactersOfItsData)
{
    struct Case
    {
        const char *name;
        QString data;
        const char *expected;
    };
    // The tag length counts characters, not UTF-8 bytes: "Íñigo" is 5 characters and 7 bytes, and
    // the tag says 5. Empty data still gives "<COMMENT:0> " with its trailing blank.
    const Case cases[] = {
        {"CALL", "EA4ABC", "<CALL:6>EA4ABC "},
        {"COMMENT", "", "<COMMENT:0> "},
        {"NAME", QString::fromUtf8("Íñigo"), "<NAME:5>Íñigo "},
        {"RST_SENT", "59 001", "<RST_SENT:6>59 001 "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(adif::field(c.name, c.data), QString::fromUtf8(c.expected)) << c.name;
    // With no fields, a record is the end marker alone, with no blank before it.
    EXPECT_EQ(adif::record({}), "<EOR>");
    EXPECT_EQ(adif::record({{"BAND", "40M"}, {"MODE", "CW"}}), "<BAND:3>40M <MODE:2>CW <EOR>");
}

TEST(AdifWriter, RecordsOfAnAddedContact)
{
    TimedContact c = contact();
    EXPECT_EQ(adif::stationLinkCommand(c),
              "<COMMAND:3>Log <parameters:148><BAND:3>20M <CALL:6>EA4ABC <FREQ:6>140705 "
              "<MODE:3>SSB <QSO_DATE:10>2024/03/05 <TIME_ON:5>14:07 <RST_SENT:2>57 "
              "<RST_RCVD:2>59 <OPERATOR:5>EA4ZZ <EOR> ");
    EXPECT_EQ(adif::udpDatagram(c),
              "<BAND:3>20M <CALL:6>EA4ABC <FREQ:6>140705 <MODE:3>SSB <QSO_DATE:8>20240305 "
              "<TIME_ON:6>140700 <RST_SENT:2>57 <RST_RCVD:2>59 <STATION_CALLSIGN:5>EA4ZZ "
              "<COMMENT:0> <EOR>");
    // A contest exchange and a comment travel as written in the log.
    c.rstSent = "59 001";
    c.comment = "QRP";
    EXPECT_TRUE(adif::udpDatagram(c).contains("<RST_SENT:6>59 001 "));
    EXPECT_TRUE(adif::udpDatagram(c).endsWith("<COMMENT:3>QRP <EOR>"));
    // The parameters length rises by 4, from 148 to 152, because RST_SENT grows from "57" to "59
    // 001". Its tag stays one digit wide, and the comment adds nothing because the command carries
    // no COMMENT field.
    EXPECT_TRUE(adif::stationLinkCommand(c).startsWith("<COMMAND:3>Log <parameters:152>"));
}
