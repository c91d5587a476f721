// The main window's contact panel from the shipped tables, the station window at start-up
// and the locator calculator's menu item, through the program's start-up.
#include "core/windows/forms.h"
#include "core/geodesy.h"
#include "core/windows/locator_calculator_window.h"
#include "core/windows/main_window.h"
#include "core/windows/reference_tables_window.h"
#include "app/startup_sequence.h"
#include "core/windows/station_window.h"
#include "platform/ini_file.h"
#include "support/window_fixture.h"
#include "support/source_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

class ContactPanelWindowTest : public zvktest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        folder->prepare(zvktest::sourceData());
    }

    void setKey(const char *k, const char *v)
    {
        zvk::IniFile(temp.file(QStringLiteral("config.ini")))
            .write(QStringLiteral("section 1"), QString::fromLatin1(k), QString::fromLatin1(v));
    }

    TForm1 *start()
    {
        zvk::StartupOptions o;
        o.sleep = [](int) {};
        o.showModal = [this](QDialog *d) { modal.push_back(d); };
        return zvk::runStartup(o);
    }

    void finish(TForm1 *w)
    {
        QApplication::processEvents();
        prompter.yesNoAnswers = {true};
        w->close();
        delete w;
    }

    // Starts with the station data complete (no station window at start).
    TForm1 *startWithStation()
    {
        setKey("Callsign", "EA1ABC");
        setKey("Name", "Pepe");
        setKey("Locator", "IN73aa");
        setKey("Latitud", "43.021");
        setKey("Longitud", "-5.958");
        return start();
    }

    std::vector<QDialog *> modal;
};

} // namespace

TEST_F(ContactPanelWindowTest, TypingACallFillsTheContactPanel)
{
    TForm1 *w = startWithStation();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(ctx.forms.Form2, nullptr);
    ASSERT_NE(ctx.forms.Form3, nullptr);
    ASSERT_NE(ctx.forms.Form54, nullptr);
    EXPECT_TRUE(modal.empty()); // station data complete: no station window
    EXPECT_TRUE(ctx.forms.Form2->missingFiles().isEmpty());

    w->Edit1->setText(QStringLiteral("EA8ABC"));
    EXPECT_EQ(w->Label1->text(), "EA8");
    EXPECT_EQ(w->Label2->text(), "Canary Islands");
    EXPECT_EQ(w->Label3->text(), "36");
    EXPECT_EQ(w->Label4->text(), "33");
    EXPECT_EQ(w->Label5->text(), "AF");
    EXPECT_EQ(w->Label22->text(), "EA8");
    EXPECT_EQ(w->Label6->text(), "IL28bh");
    EXPECT_EQ(w->Label7->text(), *zvk::distanciakm(u"IL28bh", u"43.021", u"-5.958"));
    const QRegularExpression bearing(QStringLiteral("^\\d+(\\.5)?\u00BA$"));
    for (QLabel *l : {w->Label8, w->Label24, w->Label26})
        EXPECT_TRUE(bearing.match(l->text()).hasMatch()) << l->text().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(w->Label28->text()).hasMatch());

    // On 11 metres the CB division.
    w->ComboBox1->setCurrentText(QStringLiteral("11M"));
    w->Edit1->setText(QStringLiteral("30AT100"));
    EXPECT_EQ(w->Label1->text(), "30");
    EXPECT_EQ(w->Label2->text(), "Spain");
    EXPECT_EQ(w->Label4->text(), "14");

    // The menu item shows the locator calculator; "&Estación" the station window.
    w->LocatorCalculator1->trigger();
    EXPECT_TRUE(ctx.forms.Form54->isVisible());
    ctx.forms.Form54->close();
    w->Estacion1->trigger();
    EXPECT_TRUE(ctx.forms.Form3->isVisible());
    EXPECT_EQ(ctx.forms.Form3->Edit2->text(), "EA1ABC");
    finish(w);
}

TEST_F(ContactPanelWindowTest, StationWindowOpensAtStartUntilItsDataIsComplete)
{
    TForm1 *w = start();
    ASSERT_NE(w, nullptr);
    // No locator: the message, the window; still no call or position: the window again.
    ASSERT_EQ(modal.size(), 2u);
    EXPECT_EQ(modal[0], static_cast<QDialog *>(ctx.forms.Form3));
    EXPECT_TRUE(prompter.messages.contains(QString::fromUtf8(TForm3::kLocatorWrongAtStart)));
    finish(w);
}

TEST_F(ContactPanelWindowTest, SavingTheStationSetsTheKeptComment)
{
    TForm1 *w = startWithStation();
    ASSERT_NE(w, nullptr);
    TForm3 *st = ctx.forms.Form3;
    st->Edit15->setText(QStringLiteral("73"));
    st->CheckBox1->setChecked(true);
    st->BitBtn1Click();
    EXPECT_EQ(w->ComentarioPermanente, "73");
    EXPECT_EQ(w->Permanente, "1");
    EXPECT_TRUE(w->ActivarComentario1->isChecked());
    EXPECT_EQ(w->StatusBar1->panelText(6), "Comentario Activado");

    // The main window's switch unticks the station window's box.
    w->ActivarComentario1->setChecked(false);
    w->ActivarComentario1Click();
    EXPECT_FALSE(st->CheckBox1->isChecked());

    // Saved again with the box ticked, then unticked: the main window follows each save.
    st->CheckBox1->setChecked(true);
    st->BitBtn1Click();
    EXPECT_EQ(w->Permanente, "1");
    st->Edit15->setText(QStringLiteral("88"));
    st->CheckBox1->setChecked(false);
    st->BitBtn1Click();
    EXPECT_EQ(w->ComentarioPermanente, "88");
    EXPECT_EQ(w->Permanente, "0");
    EXPECT_FALSE(w->ActivarComentario1->isChecked());
    EXPECT_EQ(w->StatusBar1->panelText(6), "");
    finish(w);
}
