// The digital-modes window over the loopback engine: text typed into the transmit window
// goes out with TX and comes back in the receive window; macro buttons from the default set.
#include "radio/modem/loopback_engine.h"
#include "radio/modem/modem_control.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/modem_views.h"
#include "support/radio_window_support.h"
#include "support/text_whole.h"
#include "support/source_paths.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

using namespace zvktest;

namespace {

class DigitalModesTest : public RadioWindowTest
{
protected:
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        digi = new TForm11(std::make_unique<zvk::modem::LoopbackEngine>(), main.get());
        digi->macroFile = zvktest::sourceData("/pordefecto.zvm");
        digi->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
        digi->BtnActive->setChecked(true);
        digi->BtnActiveClick();
    }
    void TearDown() override
    {
        delete digi;
        RadioWindowTest::TearDown();
    }
    TForm11 *digi = nullptr;
};

TEST_F(DigitalModesTest, TypedTextGoesOutAndComesBackInTheReceiveWindow)
{
    digi->RichEdit2->setFocus();
    QTest::keyClicks(digi->RichEdit2, QStringLiteral("CQ EA1ABC"));
    EXPECT_EQ(digi->RichEdit2->toPlainText(), QStringLiteral("CQ EA1ABC"));
    click(digi->BtnTX);
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().contains(QStringLiteral("CQ EA1ABC")); }, 30000))
        << digi->RichEdit1->toPlainText().toStdString();
    EXPECT_EQ(digi->punterotx, 9);
    EXPECT_EQ(digi->Label7->text(), QStringLiteral("TX"));
    click(digi->BtnTX); // back to receive
    ASSERT_TRUE(waitUntil([&] { return !digi->VARI->bTX(); }, 30000));
    EXPECT_EQ(digi->Label7->text(), QStringLiteral("RX"));
    EXPECT_EQ(digi->punterotx, 0);
}

// On the narrowest window the key strip's cells ("ZVKDESKTOP", "F1".."F12") show whole,
// and the scale's figures at both ends of the span lie inside the strip.
TEST_F(DigitalModesTest, KeyStripAndScaleFiguresShowWhole)
{
    digi->resize(1, 1); // as narrow as the window goes
    QApplication::processEvents();
    QList<const QLabel *> cells(digi->celdasF.begin(), digi->celdasF.end());
    EXPECT_EQ(zvktest::cutLabels(cells), QStringList());
    const zvk::TXMMVView *strip = digi->XMMVView1;
    const zvk::digiview::AudioSpan &span = strip->audioSpan();
    for (const int hz : {span.base(), span.base() + span.span()}) {
        const QString figure = QString::number(hz);
        const QRect r = strip->scaleFigureRect(strip->xOf(hz), figure);
        EXPECT_GE(r.left(), 0) << hz;
        EXPECT_LT(r.right(), strip->width()) << hz;
        QFont f = strip->font();
        f.setPixelSize(10);
        EXPECT_GE(r.width(), QFontMetrics(f).horizontalAdvance(figure)) << hz;
    }
}

// The echo of a transmission stays reachable in the receive window: after clicks on the
// waterfall have pushed it up with empty lines, Ctrl+Home brings it back into view.
TEST_F(DigitalModesTest, CtrlHomeBringsTheEchoBackIntoView)
{
    digi->RichEdit2->setFocus();
    QTest::keyClicks(digi->RichEdit2, QStringLiteral("CQ DE EA1ABC"));
    click(digi->BtnTX);
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().contains(QStringLiteral("CQ DE EA1ABC")); }, 30000));
    click(digi->BtnTX);
    ASSERT_TRUE(waitUntil([&] { return !digi->VARI->bTX(); }, 30000));
    for (int i = 0; i < 40; ++i) // each click on the waterfall starts a new line
        QTest::mouseClick(digi->VIEW, Qt::LeftButton, {}, digi->VIEW->rect().center());
    QApplication::processEvents();
    QScrollBar *bar = digi->RichEdit1->verticalScrollBar();
    ASSERT_GT(bar->value(), 0); // the echo has scrolled out of view
    digi->RichEdit1->setFocus();
    QTest::keyClick(digi->RichEdit1, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_LT(bar->value(), digi->RichEdit1->fontMetrics().height()); // the first line in view
    EXPECT_TRUE(digi->RichEdit1->cursorForPosition(QPoint(4, 4)).block().text().contains(QStringLiteral("CQ DE EA1ABC")));
}

TEST_F(DigitalModesTest, MacroButtonsCarryTheDefaultSetAndPutTheirTextToSend)
{
    zvk::radio::MacroSet set;
    ASSERT_TRUE(zvk::radio::readMacroSet(digi->macroFile, set).complete);
    for (int i = 0; i < zvk::radio::kMacroCount; ++i)
        EXPECT_EQ(digi->macros[i]->text(), set.captions[i]) << i;
    digi->Edit2->setText(QStringLiteral("EA4XYZ"));
    // A macro without <TX> only waits in the transmit window.
    int plain = -1;
    for (int i = 1; i < zvk::radio::kMacroCount && plain < 0; ++i)
        if (!set.texts[i].contains(QStringLiteral("<TX>")) && !set.texts[i].contains(QStringLiteral("<RX>"))
            && !set.texts[i].trimmed().isEmpty())
            plain = i;
    ASSERT_GE(plain, 0);
    click(digi->macros[plain]);
    QString expected = set.texts[plain];
    zvk::radio::applyMacroTags(expected, false);
    // The variables come from the open log, the station and the entry panel.
    zvk::radio::MacroValues v = digi->valoresMacro();
    v.workedCall = QStringLiteral("EA4XYZ");
    expected = zvk::radio::sustituyemacros(expected, v);
    if (!set.texts[plain].contains(QStringLiteral("<FECHA>"), Qt::CaseInsensitive)
        && !set.texts[plain].contains(QStringLiteral("<HORA>"), Qt::CaseInsensitive)) {
        EXPECT_EQ(digi->RichEdit2->toPlainText(), QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    EXPECT_FALSE(digi->VARI->bTX());
}

TEST_F(DigitalModesTest, MacroWithTxAndRxTagsSendsItsTextAndReturnsToReceive)
{
    digi->Edit2->setText(QStringLiteral("EA4XYZ"));
    click(digi->macros[1]); // "<TX><INDI> <INDI> de <MIINDI> <MIINDI> pse K<BR><RX><BR>"
    EXPECT_FALSE(digi->RichEdit2->toPlainText().contains(QStringLiteral("<TX>")));
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().contains(QStringLiteral("EA4XYZ EA4XYZ de")); }, 30000))
        << digi->RichEdit1->toPlainText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !digi->VARI->bTX(); }, 30000));
    EXPECT_EQ(digi->Label7->text(), QStringLiteral("RX"));
}

TEST(DigitalModeTable, SpeedListsAndMeter)
{
    int sel = -1;
    EXPECT_EQ(digitalModeSpeeds(10, &sel).at(sel), QStringLiteral("31.25"));
    EXPECT_EQ(digitalModeSpeeds(5, &sel).at(sel), QStringLiteral("45.45"));
    EXPECT_EQ(digitalModeSpeeds(8, &sel).at(sel), QStringLiteral("31.25"));
    const struct { int sn, shown; } cases[] = {{26, 0}, {37, 11}, {0, -26}, {38, 38}, {0xF0, -16}};
    for (const auto &c : cases)
        EXPECT_EQ(signalMeterValue(c.sn), c.shown) << c.sn;
}

} // namespace
