// The log-book windows inside the real main window: "&Abrir/Crear" and the books button
// show the browser, creating and opening a log set the main window's panels, menus and
// contest state, and "Recalcular Puntos" rescores.
#include "support/logbook_setup.h"
#include "support/expedition_form.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/windows/contest_pickers.h"
#include "core/windows/expedition_window.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/main_window.h"
#include "support/typing.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

using zvktest::WindowTest;

class LogBookWiring : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        temp.write("dxfile.dat", "Spain:14:37:EU:40.4:3.7:-1:EA:EA;\r\nGermany:14:28:EU:51:-10:-1:DL:DL;\r\n");
        w = std::make_unique<TForm1>();
        ctx.forms.Form1 = w.get();
        w->conectaLibros();
        ctx.forms.Form4 = new TForm4(w.get());
        ctx.forms.Form19 = new TForm19(w.get());
        ctx.forms.Form48 = new TForm48(w.get());
        ctx.forms.Form49 = new TForm49(w.get());
        zvk::wireLogBookWindows(ctx.forms);
    }
    void TearDown() override
    {
        w.reset();
        WindowTest::TearDown();
    }
    std::unique_ptr<TForm1> w;
};

TEST_F(LogBookWiring, BrowserOpensFromTheMenuAndTheBooksButton)
{
    w->AbrirCrear1->trigger();
    EXPECT_TRUE(ctx.forms.Form19->isVisible());
    ctx.forms.Form19->close();
    w->SpeedButton3->click();
    EXPECT_TRUE(ctx.forms.Form19->isVisible());
}

TEST_F(LogBookWiring, CreatingAndOpeningAContestLogSetTheMainWindow)
{
    EXPECT_FALSE(w->RecalcularPuntos1->isEnabled());
    TForm4 *f4 = ctx.forms.Form4;
    zvktest::typeLogBook(f4, "CQWW", true);
    f4->SpeedButton1Click();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    EXPECT_TRUE(w->Panel3->isEnabled());
    EXPECT_TRUE(w->ProcesarLog1->isEnabled());
    EXPECT_TRUE(w->ProcesarLog1->menuAction()->isEnabled());
    EXPECT_TRUE(w->RecalcularPuntos1->isEnabled());
    EXPECT_FALSE(w->Panel11->isHidden());
    EXPECT_EQ(w->contest.puntosdx, "3");
    EXPECT_EQ(w->rutazvd, temp.file("logs/CQWW.zvd"));
    EXPECT_EQ(w->Label49->text(), "CQWW");
    EXPECT_EQ(w->progresivo, 1);
    EXPECT_TRUE(w->windowTitle().endsWith("[CQWW]"));

    // Contacts of the worked example, saved, then the log opened again from the browser.
    zvktest::rewriteLog(w->logBook(), [&](zvk::StringGrid &g) {
        g.setRowCount(6);
        const char *rows[][4] = {{"EA1ABC", "40M", "59 MU", "EA"}, {"DL1XYZ", "40M", "59 12", "DL"},
                                 {"EA1ABC", "40M", "59 MU", "EA"}, {"EA1ABC", "20M", "59 MU", "EA"}};
        for (int r = 1; r <= 4; ++r) {
            g.setCell(zvk::logcol::Numeral, r, QString::number(r));
            g.setCell(zvk::logcol::Distintivo, r, rows[r - 1][0]);
            g.setCell(zvk::logcol::Fecha, r, "2026/05/01");
            g.setCell(zvk::logcol::Banda, r, rows[r - 1][1]);
            g.setCell(zvk::logcol::RstR, r, rows[r - 1][2]);
            g.setCell(zvk::logcol::DXCC, r, rows[r - 1][3]);
        }
        g.setCell(0, 5, ">>");
    });
    ASSERT_TRUE(w->SaveStringGrid(w->StringGrid1, w->rutazvd));

    TForm19 *b = ctx.forms.Form19;
    b->open();
    b->ListBox1->setCurrentItem(b->ListBox1->findItems("CQWW.zde", Qt::MatchExactly).first());
    b->SpeedButton1Click();
    EXPECT_EQ(w->Label67->text(), "PUNTOS: 25");
    EXPECT_EQ(w->progresivo, 5);
    EXPECT_EQ(w->ComboBox1->currentText(), "20M");

    zvktest::setField(w->logBook(), zvk::logcol::Banda, 4, "40M");
    w->RecalcularPuntos1->trigger();
    EXPECT_EQ(w->Label67->text(), "PUNTOS: 12");
}

// Band and frequency agree however the band is set: 11M chosen before a new log is
// created, the new log shows 40M with 40M's frequency, and its first contact is logged
// on 40M with a 40M frequency (it was 40M with 11M's 27165). A band chosen from a list
// that has no default frequency gives a frequency of the band too.
TEST_F(LogBookWiring, ANewLogsBandAndFrequencyAgree)
{
    w->show();
    w->Panel3->setEnabled(true);
    QLineEdit *band = w->ComboBox1->lineEdit();
    ASSERT_TRUE(band);
    band->selectAll();
    zvktest::typeInto(band, "11M");
    ASSERT_EQ(w->ComboBox1->currentText(), "11M");
    ASSERT_EQ(w->Edit4->text(), "27165");

    TForm4 *f4 = ctx.forms.Form4;
    zvktest::typeLogBook(f4, "DIARIO", false);
    f4->SpeedButton1Click();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(w->ComboBox1->currentText(), "40M");
    EXPECT_EQ(w->Edit4->text(), "7042");

    w->CheckBox1->setChecked(false);
    w->MaskEdit1->setText("14:07");
    w->MaskEdit2->setText("2024/03/05");
    zvktest::typeInto(w->Edit1, "EA4ABC");
    zvktest::pressEnter(w->Edit1);
    zvktest::pressEnter(w->Edit2);
    zvktest::pressEnter(w->Edit3);
    ASSERT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_EQ(w->StringGrid1->cell(zvk::logcol::Banda, 1), "40M");
    EXPECT_EQ(w->StringGrid1->cell(zvk::logcol::Frecuencia, 1), "7042");

    // 6CM has no default frequency: the field takes the band's lower edge, not 40M's.
    band->selectAll();
    zvktest::typeInto(band, "6CM");
    EXPECT_EQ(w->Edit4->text(), "5650000");
    // 630M, a band of the plan the log's list lacks, typed and logged.
    band->selectAll();
    zvktest::typeInto(band, "630M");
    EXPECT_EQ(w->Edit4->text(), "472");
    w->Edit4->clear();
    zvktest::typeInto(w->Edit4, "475.5");
    zvktest::typeInto(w->Edit1, "EA4XYZ");
    zvktest::pressEnter(w->Edit1);
    zvktest::pressEnter(w->Edit2);
    zvktest::pressEnter(w->Edit3);
    ASSERT_EQ(w->StringGrid1->rowCount(), 4);
    EXPECT_EQ(w->StringGrid1->cell(zvk::logcol::Banda, 2), "630M");
    EXPECT_EQ(w->StringGrid1->cell(zvk::logcol::Frecuencia, 2), "475.5");
}
