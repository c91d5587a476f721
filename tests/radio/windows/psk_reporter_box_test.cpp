// The digital-modes window's group "PSK RMAP": the switch restored from "pskrmap", the
// reporting layer initialised at every show with the box ticked, uninitialised and the switch
// stored at the close, and the own station reported for a macro that contains "CQ".
#include "core/follow_on_services.h"
#include "core/logbook.h"
#include "core/config_store.h"
#include "radio/modem/loopback_engine.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/psk_reporter_box.h"
#include "support/radio_window_support.h"

#include <QCheckBox>
#include <QPushButton>

using namespace zvktest;

namespace {

// The reporting layer as the box drives it: every call, in order.
class FakeReporter : public zvk::PskReporterFollowOn
{
public:
    // Of the overridden members, only initialise, uninitialise and setShowing add a line to calls,
    // so a test can compare the exact order of the box's calls; reporting() always answers false
    // and report() does nothing.
    bool reporting() const override { return false; }
    void report(const zvk::PskReport &) override {}
    // Logs the host and port it was given and returns initialiseWorks; a test sets that to false
    // to drive the failure path, where the box shows its error message.
    bool initialise(const QString &host, const QString &port) override
    {
        calls << QStringLiteral("init %1 %2").arg(host, port);
        return initialiseWorks;
    }
    void uninitialise() override { calls << QStringLiteral("uninit"); }
    // QString::arg has no bool overload, so the flag goes through the int overload: true is logged
    // as "showing 1" and false as "showing 0".
    void setShowing(bool showing) override { calls << QStringLiteral("showing %1").arg(showing); }
    // Keeps every report so a test can check its fields, and returns sendWorks; when that is
    // false, the click on a CQ macro ends in the "No se ha podido enviar" message.
    bool send(const zvk::PskReport &r) override
    {
        sent.push_back(r);
        return sendWorks;
    }
    QStringList calls;
    std::vector<zvk::PskReport> sent;
    bool initialiseWorks = true;
    bool sendWorks = true;
};

class PskBoxTest : public RadioWindowTest
{
protected:
    // The fake is installed in the log book's follow-on services before any window exists, so the
    // box built later in create() finds it.
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        ctx.logBook().followOns().setPskReporter(&fake);
    }
    void TearDown() override
    {
        // The window is deleted first, while the fake is still the registered reporter; only then
        // is the pointer cleared, so the log book is not left holding this fixture's member.
        delete digi;
        ctx.logBook().followOns().setPskReporter(nullptr);
        RadioWindowTest::TearDown();
    }
    void create()
    {
        // The window is built but not shown: the show-time initialise has not happened yet, and
        // the first test checks exactly that.
        digi = new TForm11(std::make_unique<zvk::modem::LoopbackEngine>(), main.get());
        digi->macroFile = temp.file(QStringLiteral("none.zvm")); // the captions stay as set
        box = digi->pskrmap;
        // The lambda captures this and returns values by copy on each call, so a test that changes
        // values.operatorText or values.stationCall affects the next report.
        box->valores = [this] { return values; };
    }
    void show()
    {
        digi->show();
        // Waiting for exposure makes sure the show-time calls have reached the fake before a test
        // inspects calls.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
    }
    QString key(const char *k) { return ctx.config->leekey(QString::fromLatin1(k)); }

    FakeReporter fake;
    TForm11 *digi = nullptr;
    PskReporterBox *box = nullptr;
    // In the reports these values give the locator "IN80DK", the mode "PSK", 7070500 Hz from
    // "7070.5", and the version with its leading space kept.
    PskReporterBox::Values values{QString(), QStringLiteral("EA4ZZ"), QStringLiteral("IN80DK"), QStringLiteral("PSK"),
                                  QStringLiteral("7070.5"), QStringLiteral(" 1.2.3.4")};
};

} // namespace

// The stored "true" ticks the box at construction without any call. Showing calls init and then
// showing 1, unticking reverses that as showing 0 and uninit, and the close stores the box's state
// at that moment.
TEST_F(PskBoxTest, TheSwitchFollowsTheWindowAndIsStoredAtTheClose)
{
    ctx.config->grabakey(QStringLiteral("pskrmap"), QStringLiteral("true"));
    create();
    EXPECT_EQ(box->title(), "PSK RMAP");
    EXPECT_EQ(box->CheckBox1->text(), " Activar");
    EXPECT_TRUE(box->CheckBox1->isChecked());
    EXPECT_TRUE(fake.calls.isEmpty()); // nothing is reported before the window shows

    show();
    // No PSKReporterHost or PSKReporterPort key is stored here, so these are the box's defaults;
    // the next test overrides both.
    EXPECT_EQ(fake.calls, QStringList({"init report.pskreporter.info 4739", "showing 1"}));
    fake.calls.clear();
    click(box->CheckBox1);
    EXPECT_FALSE(box->CheckBox1->isChecked());
    EXPECT_EQ(fake.calls, QStringList({"showing 0", "uninit"}));
    fake.calls.clear();
    click(box->CheckBox1);
    EXPECT_EQ(fake.calls, QStringList({"init report.pskreporter.info 4739", "showing 1"}));
    fake.calls.clear();

    digi->close();
    // The box is ticked at the close, so the close adds a second showing 0 after the untick pair,
    // and the stored key reads "true".
    EXPECT_EQ(fake.calls, QStringList({"showing 0", "uninit", "showing 0"}));
    EXPECT_EQ(key("pskrmap"), "true");

    // Shown again unticked: nothing starts; closing still uninitialises and stores "false".
    fake.calls.clear();
    // The box is unticked while the window is hidden, so the following show must start nothing.
    box->CheckBox1->setChecked(false);
    show();
    EXPECT_TRUE(fake.calls.isEmpty());
    digi->close();
    EXPECT_TRUE(fake.calls.contains("uninit"));
    EXPECT_EQ(key("pskrmap"), "false");
}

// No "pskrmap" key is stored, so the box starts unticked and the click ticks it. The failed
// initialise is the only call logged, with no "showing 1" after it, and it produces exactly one
// message.
TEST_F(PskBoxTest, TheReportHostIsASettingAndAFailureIsShown)
{
    ctx.config->grabakey(QStringLiteral("PSKReporterHost"), QStringLiteral("127.0.0.1"));
    ctx.config->grabakey(QStringLiteral("PSKReporterPort"), QStringLiteral("14739"));
    fake.initialiseWorks = false;
    create();
    show();
    click(box->CheckBox1);
    EXPECT_EQ(fake.calls, QStringList({"init 127.0.0.1 14739"}));
    EXPECT_EQ(prompter.messages, QStringList({"No se ha podido acceder al PSKReporterMap..."}));
}

// The own call is the operator text when that is not empty, otherwise the station call. With an
// empty station call, nothing is reported even when operator text is set. The "CQ" check is
// case-sensitive, and an unticked box sends nothing.
TEST_F(PskBoxTest, AMacroWithCqReportsTheOwnStation)
{
    struct Case
    {
        const char *name;
        bool ticked;
        const char *operatorText;
        const char *stationCall;
        const char *macro;
        const char *reported; // own call reported, or nullptr for no report
    } cases[] = {
        {"station call", true, "", "EA4ZZ", "CQ CQ de EA4ZZ", "EA4ZZ"},
        {"operator first", true, "EA4ZZ/P", "EA4ZZ", "TEST CQ", "EA4ZZ/P"},
        {"no station call", true, "EA4ZZ/P", "", "CQ CQ", nullptr},
        {"cq in small letters", true, "", "EA4ZZ", "cq cq", nullptr},
        {"no cq", true, "", "EA4ZZ", "TU 73", nullptr},
        {"box not ticked", false, "", "EA4ZZ", "CQ CQ", nullptr},
    };
    create();
    show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake.sent.clear();
        box->CheckBox1->setChecked(c.ticked);
        values.operatorText = QString::fromLatin1(c.operatorText);
        values.stationCall = QString::fromLatin1(c.stationCall);
        // The macro text and the button use the same index, 1, so the click sends the text just
        // set.
        digi->macroSet.texts[1] = QString::fromLatin1(c.macro);
        click(digi->macros[1]);
        if (!c.reported) {
            EXPECT_TRUE(fake.sent.empty());
            continue;
        }
        ASSERT_EQ(fake.sent.size(), 1u);
        const zvk::PskReport &r = fake.sent.front();
        const QString own = QString::fromLatin1(c.reported);
        // After a report the box keeps the own call in indicativopsk.
        EXPECT_EQ(box->indicativopsk, own);
        EXPECT_EQ(r.call, own);
        EXPECT_EQ(r.ownCall, own);
        EXPECT_EQ(r.mode, "PSK");
        // 7070.5 kHz times 1000 gives 7070500 Hz.
        EXPECT_EQ(r.frequencyHz, "7070500"); // the field's kHz in hertz
        EXPECT_EQ(r.locator, "IN80DK");
        EXPECT_EQ(r.ownLocator, "IN80DK");
        EXPECT_EQ(r.programId, "ZVKDesktop");
        EXPECT_EQ(r.programVersion, " 1.2.3.4");
        // The antenna field is built as "CQ de", then the own call, then "in" and the locator.
        EXPECT_EQ(r.antenna, "CQ de " + own + " in IN80DK");
        EXPECT_EQ(r.flags, 2);
    }
    // None of the successful sends or skipped cases shows a message.
    EXPECT_TRUE(prompter.messages.isEmpty());

    fake.sendWorks = false;
    box->CheckBox1->setChecked(true);
    digi->macroSet.texts[1] = QStringLiteral("CQ");
    click(digi->macros[1]);
    EXPECT_EQ(prompter.messages, QStringList({"No se ha podido enviar el reporte a PSKReporterMap..."}));
}

// abreMapa is replaced by a lambda that records the URL and returns true, so no real browser
// opens; the test checks which page the button asks for.
TEST_F(PskBoxTest, TheMapButtonOpensTheMapPage)
{
    create();
    show();
    QUrl opened;
    box->abreMapa = [&](const QUrl &u) {
        opened = u;
        return true;
    };
    click(box->Button1);
    EXPECT_EQ(opened, QUrl("https://pskreporter.info/pskmap.html"));
}
