// The locator calculator, the station window and the reference-table holder.
#include "core/config_store.h"
#include "core/windows/forms.h"
#include "core/windows/locator_calculator_window.h"
#include "core/windows/reference_tables_window.h"
#include "core/windows/station_window.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/widgets.h"
#include "support/typing.h"
#include "support/temp_folder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kDeg = QString(QChar(0x00BA));

using zvktest::typeText;

// Each test gets its own temporary folder with a config file inside it and an app context pointing
// at them, so stored keys and prompter messages never carry over from one test to the next.
struct WindowFixture : ::testing::Test
{
    zvktest::TempFolder dir;
    zvk::ScriptedPrompter prompter;
    // Members are built in declaration order, so dir exists before folder and config read its
    // paths, and prompter exists before config takes its address.
    zvk::DataFolder folder{dir.path()};
    zvk::ConfigStore config{dir.file(QStringLiteral("config.ini")), &prompter};
    zvk::AppContext ctx;

    // The config is opened before setApp registers ctx, so any window built in a test body finds
    // an opened store through the app context.
    void SetUp() override
    {
        config.open();
        ctx.folder = &folder;
        ctx.prompter = &prompter;
        ctx.config = &config;
        zvk::setApp(&ctx);
    }
    // Clearing the app pointer keeps later code from reaching this fixture's members once they are
    // destroyed.
    void TearDown() override { zvk::setApp(nullptr); }

    // key reads a stored value through leekey and setKey writes one through grabakey, so tests can
    // check or preset what the windows persist.
    QString key(const char *k) const { return config.leekey(QString::fromLatin1(k)); }
    void setKey(const char *k, const char *v) { config.grabakey(QString::fromLatin1(k), QString::fromLatin1(v)); }
};

} // namespace

// --- Locator calculator ------------------------------------------------------------

using LocatorCalculator = WindowFixture;

// Traced values: IN73 converts to 43.021, -5.958, shown with three decimals. jn11ck converts to
// 41.438, 2.208. With both points filled, the distance label reads 696 Km and the bearing label
// reads 101.85 followed by kDeg.
TEST_F(LocatorCalculator, ConvertsBothWaysAndMeasures)
{
    TForm54 w;
    w.show();
    w.Edit3->setText(QStringLiteral("IN73"));
    w.Button2->click();
    EXPECT_EQ(w.Edit1->text(), "43.021");
    EXPECT_EQ(w.Edit2->text(), "-5.958");
    EXPECT_EQ(w.Label8->text(), "0 Km"); // point 2 still empty
    w.Edit6->setText(QStringLiteral("jn11ck"));
    w.Button5->click();
    EXPECT_EQ(w.Edit4->text(), "41.438");
    EXPECT_EQ(w.Edit5->text(), "2.208");
    EXPECT_EQ(w.Label8->text(), "696 Km");
    EXPECT_EQ(w.Label9->text(), QStringLiteral("101.85") + kDeg);

    w.Edit1->setText(QStringLiteral("41.4375"));
    w.Edit2->setText(QStringLiteral("2.2083333"));
    // Button1 turns point 1's coordinates into a locator, with the first pair upper case and the
    // sub-square lower case. Because point 2 is already filled, it also recomputes the distance.
    w.Button1->click();
    EXPECT_EQ(w.Edit3->text(), "JN11ck");
    EXPECT_EQ(w.Label8->text(), "0 Km"); // the rounded centre of the same sub-square

    // Identical points.
    w.Edit4->setText(QStringLiteral("41.4375"));
    w.Edit5->setText(QStringLiteral("2.2083333"));
    // A computed bearing between identical points is shown as 0.00 with two decimals, while the
    // reset state shown further down is a bare 0.
    w.Button1->click();
    EXPECT_EQ(w.Label8->text(), "0 Km");
    EXPECT_EQ(w.Label9->text(), QStringLiteral("0.00") + kDeg);
    // None of the valid conversions above may raise a prompt.
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(LocatorCalculator, RefusesWhatIsNoPositionOrLocator)
{
    TForm54 w;
    w.show();
    // Each refusal below adds exactly one message, in click order. No field is filled by a refused
    // input, so Edit1 and Edit2 stay empty.
    w.Button1->click(); // empty coordinates
    w.Edit3->setText(QStringLiteral("IN7"));
    w.Button2->click(); // shorter than 4
    w.Edit3->setText(QStringLiteral("IN73a"));
    w.Button2->click(); // five characters name no position
    // This is six characters long, but the fourth is a letter where a digit belongs.
    w.Edit3->setText(QStringLiteral("IN7Xaa"));
    w.Button2->click();
    EXPECT_EQ(prompter.messages,
              (QStringList{QString::fromLatin1(TForm54::kBadCoordinates), QString::fromLatin1(TForm54::kBadLocator),
                           QString::fromLatin1(TForm54::kBadLocator), QString::fromLatin1(TForm54::kBadLocator)}));
    EXPECT_EQ(w.Edit1->text(), "");
    EXPECT_EQ(w.Edit2->text(), "");

    // Point 2's locator while point 1 is empty: the locator shows, the result resets.
    w.Edit4->setText(QStringLiteral("40"));
    w.Edit5->setText(QStringLiteral("-3"));
    w.Label8->setText(QStringLiteral("9 Km"));
    // Button4 converts point 2: 40, -3 gives IN80ma. Point 1 is empty, so the planted 9 Km is
    // overwritten by the reset values 0 Km and a bare 0.
    w.Button4->click();
    EXPECT_EQ(w.Edit6->text(), "IN80ma");
    EXPECT_EQ(w.Label8->text(), "0 Km");
    EXPECT_EQ(w.Label9->text(), QStringLiteral("0") + kDeg);
}

// Coordinates typed off the globe are refused like empty ones; the edges of the globe give
// a locator that the other button reads back.
TEST_F(LocatorCalculator, TypedCoordinatesFollowTheGlobesRange)
{
    TForm54 w;
    w.show();
    // Real key and mouse events are sent below, so the window must be exposed before they can
    // reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // typeInto clears the field and then types key by key, so the field's input rules filter the
    // text just as they would for a user, unlike setText.
    const auto typeInto = [](QLineEdit *e, const char *text) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, QString::fromLatin1(text));
    };
    struct Case
    {
        const char *lat, *lon;
        const char *locator; // nullptr: refused
    };
    // Latitude 180, latitude 90.01 and longitude -180.5 are off the globe. The corners 90, 180 and
    // -90, -180 must give RR99xx and AA00aa.
    const Case cases[] = {
        {"180", "180", nullptr},  {"90.01", "0", nullptr}, {"0", "-180.5", nullptr},
        {"90", "180", "RR99xx"},  {"-90", "-180", "AA00aa"}, {"43.021", "-5.958", "IN73aa"},
    };
    for (const Case &c : cases) {
        prompter.messages.clear();
        // Edit3 is cleared so a locator left over from the previous case cannot make the
        // empty-result check pass or fail.
        w.Edit3->clear();
        typeInto(w.Edit1, c.lat);
        typeInto(w.Edit2, c.lon);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        if (!c.locator) {
            EXPECT_EQ(prompter.messages, QStringList{QString::fromLatin1(TForm54::kBadCoordinates)}) << c.lat;
            EXPECT_EQ(w.Edit3->text(), "") << c.lat;
            continue;
        }
        EXPECT_TRUE(prompter.messages.isEmpty()) << c.lat;
        EXPECT_EQ(w.Edit3->text(), QString::fromLatin1(c.locator)) << c.lat;
        // Only the absence of a refusal and a filled Edit1 are checked for the round trip, not the
        // exact coordinates read back.
        QTest::mouseClick(w.Button2, Qt::LeftButton); // and back
        EXPECT_TRUE(prompter.messages.isEmpty()) << c.locator;
        EXPECT_FALSE(w.Edit1->text().isEmpty()) << c.locator;
    }

    // Point 2 typed off the globe while point 1 is converted: no distance is made of it.
    typeInto(w.Edit4, "180");
    typeInto(w.Edit5, "180");
    typeInto(w.Edit1, "0");
    typeInto(w.Edit2, "0");
    // The labels are preset to their reset values. If 180, 180 were used as point 2, a distance
    // would replace them.
    w.Label8->setText(QStringLiteral("0 Km"));
    w.Label9->setText(QStringLiteral("0") + kDeg);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_EQ(w.Label8->text(), "0 Km");
    EXPECT_EQ(w.Label9->text(), QStringLiteral("0") + kDeg);
}

TEST_F(LocatorCalculator, ShowingEmptiesTheFieldsAndTypingIsLimited)
{
    TForm54 w;
    w.show();
    w.Edit1->setText(QStringLiteral("1"));
    w.Label8->setText(QStringLiteral("5 Km"));
    // Hiding and showing again empties the fields and resets the distance label.
    w.hide();
    w.show();
    EXPECT_EQ(w.Edit1->text(), "");
    EXPECT_EQ(w.Label8->text(), "0 Km");
    // The seventh typed character is dropped, so the locator field takes at most six.
    typeText(w.Edit3, QStringLiteral("IN73aaX"));
    EXPECT_EQ(w.Edit3->text(), "IN73aa");
    w.Edit2->setText(QStringLiteral("-122.460")); // texts set by the window stay whole
    EXPECT_EQ(w.Edit2->text(), "-122.460");
}

TEST_F(LocatorCalculator, OpensCentredOnTheScreen)
{
    QWidget owner;
    // The owner is small and placed near the corner, so a window centred on its owner would fail.
    // The one-pixel slack allows for rounding when halving sizes.
    owner.setGeometry(10, 10, 120, 90);
    owner.show();
    TForm54 w(&owner);
    w.show();
    const QPoint centre = w.screen()->availableGeometry().center();
    EXPECT_LE((w.frameGeometry().center() - centre).manhattanLength(), 1)
        << w.frameGeometry().center().x() << ',' << w.frameGeometry().center().y();
}

// --- Station window ------------------------------------------------------------------

using StationWindow = WindowFixture;

TEST_F(StationWindow, FirstStartAsksForTheLocatorAndOpens)
{
    TForm3 w;
    int shown = 0;
    // showModal is a replaceable hook. This lambda plays the user inside it: Edit7Exit derives the
    // position fields from the locator, and BitBtn1 saves. Mantener is stored as 0 because the
    // checkbox was never ticked.
    w.showModal = [&] {
        ++shown;
        w.Edit2->setText(QStringLiteral("EA1ABC"));
        w.Edit1->setText(QStringLiteral("Pepe"));
        w.Edit7->setText(QStringLiteral("JN11CK"));
        w.Edit7Exit();
        w.BitBtn1->click();
    };
    // With an empty config, FormCreate shows kLocatorWrongAtStart once and then calls showModal
    // once.
    w.FormCreate();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(prompter.messages, QStringList{QString::fromUtf8(TForm3::kLocatorWrongAtStart)});
    EXPECT_EQ(w.Edit13->text(), "41.438");
    EXPECT_EQ(w.Edit14->text(), "2.208");
    EXPECT_EQ(key("Callsign"), "EA1ABC");
    EXPECT_EQ(key("Name"), "Pepe");
    EXPECT_EQ(key("Locator"), "JN11CK");
    EXPECT_EQ(key("Latitud"), "41.438");
    EXPECT_EQ(key("Longitud"), "2.208");
    EXPECT_EQ(key("Mantener"), "0");
}

TEST_F(StationWindow, OpensOnceWhileThePositionIsMissing)
{
    setKey("Callsign", "EA1ABC");
    setKey("Name", "Pepe");
    setKey("Locator", "IN73");
    setKey("Latitud", "43.021");
    TForm3 w;
    int shown = 0;
    w.showModal = [&] { ++shown; };
    // Latitud is stored but Longitud is not, so the window opens without any message. Once
    // Longitud is stored, a second FormCreate opens nothing.
    w.FormCreate();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(prompter.messages.isEmpty());

    setKey("Longitud", "-5.958");
    w.FormCreate();
    EXPECT_EQ(shown, 1); // complete: no window
}

TEST_F(StationWindow, AnInvalidLocatorAtStartIsRefused)
{
    setKey("Callsign", "EA1ABC");
    setKey("Name", "Pepe");
    setKey("Locator", "ZZ99");
    setKey("Latitud", "1");
    setKey("Longitud", "2");
    TForm3 w;
    int shown = 0;
    w.showModal = [&] { ++shown; };
    // ZZ99 is refused even though a position is stored: the window opens and exactly one message
    // is shown.
    w.FormCreate();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(prompter.messages.size(), 1);
}

TEST_F(StationWindow, SavingWithoutANameOnlyFlashesTheName)
{
    TForm3 w;
    w.showModal = [] {};
    // The empty hook lets FormCreate return at once. The start-up prompt is then cleared so only
    // the save's effects are checked.
    w.FormCreate();
    prompter.messages.clear();
    w.Edit2->setText(QStringLiteral("EA1ABC"));
    w.Edit7->setText(QStringLiteral("IN73"));
    // The name is missing, so only Edit1 turns red and nothing is written; Callsign stays empty.
    w.BitBtn1->click();
    // A witness started just after, running a little longer than the flash: the flash is
    // over by the time it runs out (told by order, not by a clock).
    bool witnessed = false;
    QTimer witness;
    witness.setSingleShot(true);
    witness.setTimerType(Qt::PreciseTimer);
    QObject::connect(&witness, &QTimer::timeout, [&] { witnessed = true; });
    witness.start(TForm3::kFlashMs + 150);
    EXPECT_TRUE(zvk::isRed(w.Edit1));
    EXPECT_FALSE(zvk::isRed(w.Edit2));
    EXPECT_FALSE(zvk::isRed(w.Edit7));
    EXPECT_EQ(key("Callsign"), "");
    // The 60000 ms bound only stops a hung wait. The check rests on the witness firing after the
    // flash has ended.
    zvktest::waitFor([&] { return witnessed; }, 60000);
    ASSERT_TRUE(witnessed);
    EXPECT_FALSE(zvk::isRed(w.Edit1));
}

TEST_F(StationWindow, LocatorWithoutPositionIsStoredButTheWindowStays)
{
    // IN73a is five characters and ZZ99zz is off the grid. Each is still stored under Locator, but
    // the save prompts kLocatorWrongOnSave, invents no position and keeps the window open. Close
    // does not hide the window either.
    for (const char *loc : {"IN73a", "ZZ99zz"}) {
        TForm3 w;
        w.showModal = [] {};
        w.FormCreate();
        prompter.messages.clear();
        w.show();
        w.Edit2->setText(QStringLiteral("EA1ABC"));
        w.Edit1->setText(QStringLiteral("Pepe"));
        w.Edit7->setText(QString::fromLatin1(loc));
        w.Edit7Exit();
        w.BitBtn1->click();
        EXPECT_EQ(key("Locator"), QString::fromLatin1(loc));
        EXPECT_EQ(prompter.messages, QStringList{QString::fromUtf8(TForm3::kLocatorWrongOnSave)}) << loc;
        EXPECT_TRUE(w.isVisible()) << loc;
        EXPECT_EQ(w.Edit13->text(), "") << loc; // no made-up position
        w.close();
        EXPECT_TRUE(w.isVisible()) << "only a save leaves the window";
    }
}

TEST_F(StationWindow, SavedPositionIsTheSavedLocators)
{
    // Saved with Enter straight from the locator field: the field was never left, so the
    // position fields still show nothing or an earlier locator's position.
    struct Case { const char *shownLat, *shownLon, *locator, *lat, *lon; };
    // In every case the stored position follows the locator being saved, never the fields on
    // screen. In the third case the fields show JN11ck's position, yet saving IN73 stores 43.021
    // and -5.958.
    for (const Case c : {Case{"", "", "JN11ck", "41.438", "2.208"},
                         Case{"43.021", "-5.958", "JN11ck", "41.438", "2.208"},
                         Case{"41.438", "2.208", "IN73", "43.021", "-5.958"}}) {
        TForm3 w;
        w.showModal = [] {};
        w.FormCreate();
        w.show();
        w.Edit2->setText(QStringLiteral("EA1ABC"));
        w.Edit1->setText(QStringLiteral("Pepe"));
        w.Edit13->setText(QString::fromLatin1(c.shownLat));
        w.Edit14->setText(QString::fromLatin1(c.shownLon));
        w.Edit7->setText(QString::fromLatin1(c.locator));
        w.BitBtn1->click();
        EXPECT_EQ(key("Locator"), QString::fromLatin1(c.locator));
        EXPECT_EQ(key("Latitud"), QString::fromLatin1(c.lat)) << c.locator << " after " << c.shownLat;
        EXPECT_EQ(key("Longitud"), QString::fromLatin1(c.lon)) << c.locator << " after " << c.shownLon;
        EXPECT_FALSE(w.isVisible());
    }
}

TEST_F(StationWindow, KeptCommentSwitch)
{
    TForm3 w;
    w.showModal = [] {};
    w.FormCreate();
    QString comment;
    bool keep = false;
    // comentarioGuardado carries the comment and the keep flag. It is captured here so the emitted
    // values can be checked against the stored ones.
    QObject::connect(&w, &TForm3::comentarioGuardado, &w, [&](const QString &c, bool k) {
        comment = c;
        keep = k;
    });
    w.show();
    w.Edit2->setText(QStringLiteral("EA1ABC"));
    w.Edit1->setText(QStringLiteral("Pepe"));
    w.Edit7->setText(QStringLiteral("IN73aa"));
    w.Edit15->setText(QStringLiteral("73 de Pepe"));
    w.CheckBox1->setChecked(true);
    // With the box ticked, saving stores Mantener as 1, stores the comment, emits it with true,
    // hides the window and fills the position fields from IN73aa.
    w.BitBtn1->click();
    EXPECT_EQ(key("Mantener"), "1");
    EXPECT_EQ(key("Comentario"), "73 de Pepe");
    EXPECT_EQ(comment, "73 de Pepe");
    EXPECT_TRUE(keep);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.Edit13->text(), "43.021");
    EXPECT_EQ(w.Edit14->text(), "-5.958");

    // A fresh window's FormCreate reads the stored keys back, restoring the checkbox and the exact
    // locator text.
    TForm3 again;
    again.showModal = [] {};
    again.FormCreate();
    EXPECT_TRUE(again.CheckBox1->isChecked());
    EXPECT_EQ(again.Edit7->text(), "IN73aa");
}

// --- Reference-table holder --------------------------------------------------------

using TableHolder = WindowFixture;

TEST_F(TableHolder, LoadsEachFileAndNamesTheMissingOne)
{
    // Only two of the three files are written, so divisiones.csv is the one reported as missing,
    // with one message built by missingMessage.
    dir.write(QStringLiteral("dxfile.dat"), "Spain:14:37:EU:40.32:3.43:-1.0:EA:EA;\r\n");
    dir.write(QStringLiteral("dxclist.qdx"), "W3LPL;dxc.w3lpl.net;7373;\r\n");
    TForm2 w;
    w.FormCreate();
    EXPECT_EQ(w.missingFiles(), QStringList{QStringLiteral("divisiones.csv")});
    EXPECT_EQ(prompter.messages, QStringList{TForm2::missingMessage(QStringLiteral("divisiones.csv"))});
    // The one-line files give grid 1 two rows and grid 3 one row. The lookup matches the call EA4X
    // to the entry on the line that carries EA, which is named Spain.
    EXPECT_EQ(w.StringGrid1->rowCount(), 2);
    EXPECT_EQ(w.StringGrid2->cell(0, 0), "W3LPL");
    EXPECT_EQ(w.StringGrid3->rowCount(), 1);
    EXPECT_EQ(w.tables().damedatosindi(u"EA4X").nombre, "Spain");
}
