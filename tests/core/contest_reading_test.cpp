// Reading a contest definition (.cso) as the expedition window imports it: what a good
// file gives, and where a broken one stops and what it keeps up to there.
#include "core/contest_definition.h"
#include "support/logbook_fixtures.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace zvk;
using Stop = cso::Reading::Stop;
using Ea = cso::Reading::EaChoice;

namespace {

// The complete definition of the shared fixtures, as its file lines.
QStringList goodFile()
{
    return cso::write(zvktest::contestDefinition());
}

struct Case
{
    const char *what;
    // Keys are the line indices cso names. Each key must be below keep, because the replacement
    // indexes into the cut list.
    std::map<int, QString> lines; // lines replaced in the good file
    int keep = cso::kLines;       // lines kept (a shorter file)
    bool readBack = false;
    // Expected:
    Stop stop;
    QStringList values;
    // Left empty when reading stops before the districts line, and then the Spanish district
    // fields are not checked.
    std::optional<bool> distritos;
    std::optional<bool> numeral;
    Ea ea = Ea::Empty;
    QString multiEA = QString();
};

} // namespace

TEST(ContestReading, GoodAndBrokenFiles)
{
    // The four value lines in the order they are read. A case that stops keeps only the values
    // read before the broken line: empty DX points keep {"1"}, and a bad DX multiplier keeps {"1",
    // "3"}.
    const QStringList all = {"1", "3", "1", "2"};
    // An empty line stops with Incompatible, and text that is not a whole number stops with
    // NotANumber, even "2 " or "1.0". A file cut after the serial line reads without a stop, but
    // it leaves the Spanish district choice Empty and its multiplier "0".
    const std::vector<Case> cases = {
        {"a good file", {}, cso::kLines, false, Stop::None, all, true, false, Ea::On, "2"},
        {"districts 2 and serial 1", {{cso::Distritos, "2"}, {cso::Numeral, "1"}}, cso::kLines, false, Stop::None, all,
         false, true, Ea::On, "2"},
        {"Spanish districts off", {{cso::DistritosEA, "0"}, {cso::MultiEA, "3"}}, cso::kLines, false, Stop::None, all,
         true, false, Ea::Off, "3"},
        {"Spanish districts neither 0 nor 1", {{cso::DistritosEA, "7"}}, cso::kLines, false, Stop::None, all, true,
         false, Ea::Other, "2"},
        {"a multiplier that sorts before 0", {{cso::MultiEA, "-1"}}, cso::kLines, false, Stop::None, all, true, false,
         Ea::On, "0"},
        {"cut after the serial line", {}, cso::Numeral + 1, false, Stop::None, all, true, false, Ea::Empty, "0"},
        {"an empty file", {}, 0, false, Stop::Incompatible, {}, {}, {}},
        {"DX points empty", {{cso::PuntosDX, ""}}, cso::kLines, false, Stop::Incompatible, {"1"}, {}, {}},
        {"DX multiplier no number", {{cso::MultiDX, "x"}}, cso::kLines, false, Stop::NotANumber, {"1", "3"}, {}, {}},
        {"province multiplier with a blank", {{cso::MultiMatricula, "2 "}}, cso::kLines, false, Stop::NotANumber,
         {"1", "3", "1"}, {}, {}},
        {"districts empty", {{cso::Distritos, ""}}, cso::kLines, false, Stop::Incompatible, all, {}, {}},
        {"districts no number", {{cso::Distritos, "SI"}}, cso::kLines, false, Stop::NotANumber, all, {}, {}},
        // The districts were read: the Spanish districts are too, the serial line stops it.
        {"serial empty", {{cso::Numeral, ""}}, cso::kLines, false, Stop::Incompatible, all, true, {}, Ea::On, "2"},
        {"serial no number", {{cso::Numeral, "1.0"}}, cso::kLines, false, Stop::NotANumber, all, true, {}, Ea::On,
         "2"},
    };
    for (const Case &c : cases) {
        // mid cuts the good file to keep lines, so keep 0 gives an empty list.
        QStringList lines = goodFile().mid(0, c.keep);
        for (const auto &[n, text] : c.lines)
            lines[n] = text;
        // The table only covers the plain import; the read-back is checked in its own test.
        const cso::Reading r = cso::read(lines, c.readBack);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(r.stop, c.stop);
        EXPECT_EQ(r.values, c.values);
        EXPECT_EQ(r.distritos, c.distritos);
        EXPECT_EQ(r.numeral, c.numeral);
        // The Spanish district line comes after the districts line, so its results are compared
        // only when the districts were read.
        if (c.distritos) {
            EXPECT_EQ(r.distritosEA, c.ea);
            EXPECT_EQ(r.multiEA, c.multiEA);
        }
        // The bands and modes come before every value line, whatever the values hold.
        if (c.keep > cso::Modos) {
            EXPECT_EQ(r.bands, QStringList({"160M", "60M", "2M", "6MM"}));
            EXPECT_EQ(r.modes, QStringList({"SSB", "CW", "FT8"}));
        } else {
            EXPECT_FALSE(r.bands);
            EXPECT_FALSE(r.modes);
        }
        // The message is expected only when reading runs to the end without a stop and the file
        // still reaches the message line.
        EXPECT_EQ(r.mensaje, c.stop == Stop::None && c.keep > cso::Mensaje ? QString::fromUtf8(cso::kMensaje) : QString());
    }
}

TEST(ContestReading, TheReadBackTakesTheNameAndOnlyThePickersModes)
{
    QStringList lines = goodFile();
    // The mode line gets FT4 added and its order changed. The plain import gives all three back as
    // CW, FT8, FT4. The read-back drops FT4 and also takes the contest name.
    lines[cso::Modos] = QStringLiteral("FT8,CW,FT4");
    const cso::Reading imported = cso::read(lines);
    EXPECT_EQ(imported.nombre, QString());
    EXPECT_EQ(imported.modes, QStringList({"CW", "FT8", "FT4"}));

    const cso::Reading readBack = cso::read(lines, true);
    EXPECT_EQ(readBack.nombre, QStringLiteral("CONCURSO AÑO"));
    EXPECT_EQ(readBack.modes, QStringList({"CW", "FT8"}));
}

TEST(ContestReading, EmptyBandAndModeLinesLeaveTheDefaults)
{
    QStringList lines = goodFile();
    lines[cso::Bandas] = QString();
    lines[cso::Modos] = QString();
    // Empty band and mode lines are no reason to stop: reading goes on and both stay unset.
    const cso::Reading r = cso::read(lines);
    EXPECT_FALSE(r.bands);
    EXPECT_FALSE(r.modes);
    EXPECT_EQ(r.stop, Stop::None);
}
