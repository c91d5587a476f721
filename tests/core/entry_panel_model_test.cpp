// The entry panel model: every field and flag round-trips and announces a change once;
// the digital-modes contact round-trips as a whole and clearing it is one change.
#include "core/entry_panel_model.h"

#include <gtest/gtest.h>
#include <vector>

using namespace zvk;
using F = EntryPanel::Field;

// One slot records every textChanged emission while each field is set twice to the same text;
// exactly one emission per field, in the order set, is expected, and reading all fields back
// afterwards shows no field overwrote another.
TEST(EntryPanelModel, TextFieldsRoundTripAndSignalOncePerChange)
{
    // Each field gets a distinct value, so a mix-up between two fields shows as a wrong text
    // instead of passing unnoticed.
    const std::pair<F, const char *> fields[] = {
        {F::Call, "EA4ABC"}, {F::RstReceived, "57"}, {F::RstSent, "59"}, {F::Frequency, "14074"},
        {F::Exchange, "001"}, {F::Band, "20M"},      {F::Mode, "FT8"},   {F::Operator, "PEPE"}};
    EntryPanel panel;
    std::vector<std::pair<F, QString>> told;
    QObject::connect(&panel, &EntryPanel::textChanged, [&](F f, const QString &v) { told.emplace_back(f, v); });
    for (const auto &[field, value] : fields) {
        panel.setText(field, QString::fromLatin1(value));
        panel.setText(field, QString::fromLatin1(value)); // the same text again: silent
    }
    // ASSERT stops the test here, so the indexed loop below never reads past told's end when fewer
    // signals came.
    ASSERT_EQ(told.size(), std::size(fields));
    for (size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(told[i].first, fields[i].first);
        EXPECT_EQ(told[i].second, QString::fromLatin1(fields[i].second));
        EXPECT_EQ(panel.text(fields[i].first), QString::fromLatin1(fields[i].second)); // each kept apart
    }
    // The named getters must return the same texts that text(Field) gives for Call, Band and
    // Operator.
    EXPECT_EQ(panel.call(), "EA4ABC");
    EXPECT_EQ(panel.band(), "20M");
    EXPECT_EQ(panel.operatorText(), "PEPE");
}

TEST(EntryPanelModel, FlagsSignalOncePerChange)
{
    // Each row holds member pointers to one flag's setter, getter and change signal, so a single
    // loop body checks every flag the same way.
    struct Flag
    {
        const char *name;
        void (EntryPanel::*set)(bool);
        bool (EntryPanel::*get)() const;
        void (EntryPanel::*changed)(bool);
    };
    const Flag flags[] = {
        {"exchange", &EntryPanel::setExchangeEnabled, &EntryPanel::exchangeEnabled, &EntryPanel::exchangeEnabledChanged},
        {"duplicate", &EntryPanel::setDuplicate, &EntryPanel::duplicate, &EntryPanel::duplicateChanged},
        {"log open", &EntryPanel::setLogOpen, &EntryPanel::logOpen, &EntryPanel::logOpenChanged},
    };
    for (const Flag &f : flags) {
        SCOPED_TRACE(f.name);
        // A fresh panel for each flag starts it at its default off state, which the first
        // set(false) relies on to stay silent.
        EntryPanel panel;
        std::vector<bool> told;
        QObject::connect(&panel, f.changed, [&](bool on) { told.push_back(on); });
        (panel.*f.set)(false); // already off
        (panel.*f.set)(true);
        (panel.*f.set)(true);
        EXPECT_TRUE((panel.*f.get)());
        (panel.*f.set)(false);
        // Four setter calls give exactly two signals, off to on and on to off; the repeated true
        // and the initial false emit nothing.
        EXPECT_EQ(told, (std::vector<bool>{true, false}));
    }
}

TEST(EntryPanelModel, DigitalContactRoundTripsAndClears)
{
    EntryPanel panel;
    int told = 0;
    DigitalModeFields last;
    // Counting the emissions and keeping the last payload checks both how often a change is
    // announced and what it carried.
    QObject::connect(&panel, &EntryPanel::digitalChanged, [&](const DigitalModeFields &d) {
        ++told;
        last = d;
    });
    const DigitalModeFields d{"EA4ABC", "JUAN", "IN80DK", "MADRID", "SPAIN", "012"};
    panel.setDigital(d);
    // An equal contact set a second time must not emit, so told stays at 1.
    panel.setDigital(d);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(panel.digital().locator, "IN80DK");
    EXPECT_EQ(last.exchange, "012");

    DigitalModeFields other = d;
    other.country = "PORTUGAL"; // one field differs: a change
    panel.setDigital(other);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(panel.digital().country, "PORTUGAL");

    // The second clear finds the contact already empty and stays silent, giving three emissions in
    // all: the first set, the country change and the clear.
    panel.clearDigital();
    panel.clearDigital();
    EXPECT_EQ(told, 3);
    EXPECT_TRUE(panel.digital().call.isEmpty());
    // The payload of the clear signal itself is empty, not only the panel's stored contact.
    EXPECT_TRUE(last.name.isEmpty());
}
