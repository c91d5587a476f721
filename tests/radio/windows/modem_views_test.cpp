// The digital-modes window's displays over the loopback engine, pressed through the window
// system: the views map the mouse to audio hertz at every zoom and set the carrier, right
// clicks set and delete notches through the pop-up, a click on the level meter sets the
// squelch in slider steps, the display type chooser drives view and modem, the frames the
// modem delivers reach the views and the meters, and the window keeps its geometry and
// transmit level in the configuration store and the rig on the mode's sideband.
#include "radio/digital_views.h"
#include "radio/modem/loopback_engine.h"
#include "radio/modem/modem_control.h"
#include "radio/rig_modes.h"
#include "radio/rigctld_client.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/modem_views.h"
#include "radio/windows/rig_link_dialog.h"
#include "support/posted_events.h"
#include "support/radio_window_support.h"
#include "support/rigctld_peer.h"
#include "support/source_paths.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTextEdit>

using namespace zvktest;
using zvk::TXMMVView;

namespace {

constexpr int kViewWidth = 600;

class ModemViewsTest : public RadioWindowTest
{
protected:
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        ctx.config->grabakey(QStringLiteral("DigiTop"), QString()); // no stored place
    }
    void TearDown() override
    {
        delete digi;
        RadioWindowTest::TearDown();
    }
    // Creates the window (reading "PWR"), shows it and switches the modem on.
    void open(bool switchOn = true)
    {
        digi = new TForm11(std::make_unique<zvk::modem::LoopbackEngine>(), main.get());
        digi->macroFile = zvktest::sourceData("/pordefecto.zvm");
        digi->VIEW->setFixedWidth(kViewWidth);
        digi->XMMVView1->setFixedWidth(kViewWidth);
        digi->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
        ASSERT_EQ(digi->VIEW->width(), kViewWidth);
        if (switchOn) {
            clickThroughWindowSystem(digi->BtnActive);
            ASSERT_TRUE(digi->VARI->bActive());
        }
    }
    void pressOn(QWidget *w, Qt::MouseButton button, QPoint at)
    {
        QWidget *top = w->window();
        QTest::mousePress(top->windowHandle(), button, {}, w->mapTo(top, at));
        QTest::mouseRelease(top->windowHandle(), button, {}, w->mapTo(top, at));
    }
    void clickView(TXMMVView *v, int x) { clickThroughWindowSystem(v, QPoint(x, v->height() / 2)); }
    // Chooses an entry of a pop-up menu with the mouse, on the menu's own window.
    void chooseInPopup(QMenu *menu, QAction *action)
    {
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
        ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
    }
    // Picks a combo's item with the keyboard, as the operator does.
    void chooseItem(QComboBox *c, int item)
    {
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        for (int i = 0; i < item; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentIndex(), item);
    }
    TForm11 *digi = nullptr;
};

TEST_F(ModemViewsTest, ViewsTurnTheMouseIntoAudioHertzAtEveryZoomAndSetTheCarrier)
{
    open();
    ASSERT_EQ(digi->VARI->wRxFreq(), 1500);
    // Zoom, carrier 1500 Hz before the click, pixel of 600 -> the carrier set.
    const struct { int zoom; int x; int hz; } cases[] = {
        {3000, 300, 1500}, {3000, 150, 750}, {3000, 0, 100},  // 0..3000 Hz, 5 Hz a pixel; the modem's lowest
        {1000, 300, 1500}, {1000, 60, 1100},                  // 1000..2000 Hz around the carrier
        {250, 300, 1500}, {250, 120, 1425}, {250, 599, 1625}, // 1375..1625 Hz
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zoom);
        digi->VARI->setWRxFreq(1500);
        digi->VIEW->setMarker(1500);
        digi->XMMVView1->setMarker(1500);
        // The zoom slider: its ends with the keyboard, the middle value set on it.
        digi->TrackBar1->setFocus();
        if (c.zoom == 3000)
            QTest::keyClick(digi->TrackBar1, Qt::Key_End);
        else if (c.zoom == 250)
            QTest::keyClick(digi->TrackBar1, Qt::Key_Home);
        else
            digi->TrackBar1->setValue(c.zoom);
        ASSERT_EQ(digi->VIEW->wWidthFreq(), c.zoom);
        ASSERT_EQ(digi->XMMVView1->wWidthFreq(), c.zoom);
        clickView(digi->VIEW, c.x);
        EXPECT_EQ(digi->VARI->wRxFreq(), c.hz);
        EXPECT_EQ(digi->VIEW->marker(), c.hz);
        EXPECT_EQ(digi->XMMVView1->marker(), c.hz) << "the strip's marker follows";
    }

    // The strip maps the same way and sets the carrier too.
    digi->TrackBar1->setFocus();
    QTest::keyClick(digi->TrackBar1, Qt::Key_End);
    QSignalSpy down(digi->XMMVView1, &TXMMVView::OnLMouseDown);
    clickView(digi->XMMVView1, 400);
    EXPECT_EQ(digi->VARI->wRxFreq(), digi->XMMVView1->audioSpan().base() + 2000);
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down.first()[0].toInt(), digi->VARI->wRxFreq());
}

TEST_F(ModemViewsTest, WaterfallClickOpensALineInTheReceiveWindowAndAsksToClearTheContact)
{
    open();
    QSignalSpy clear(digi, &TForm11::limpiarContacto);
    emit digi->VARI->OnRxChar(0, QStringLiteral("A"), 'A');
    clickView(digi->VIEW, 200);
    EXPECT_EQ(digi->RichEdit1->toPlainText(), QStringLiteral("A\n"));
    EXPECT_EQ(digi->RichEdit1->textCursor().position(), 2);
    EXPECT_TRUE(digi->RichEdit1->hasFocus());
    EXPECT_EQ(clear.count(), 1);
    // The strip is not the waterfall: it moves the carrier only.
    clickView(digi->XMMVView1, 200);
    EXPECT_EQ(clear.count(), 1);
    EXPECT_EQ(digi->RichEdit1->toPlainText(), QStringLiteral("A\n"));
}

TEST_F(ModemViewsTest, RightClicksSetAndDeleteNotchesThroughThePopup)
{
    open();
    TXMMVView *v = digi->VIEW; // 0..3000 Hz, 5 Hz a pixel
    const int y = v->height() / 2;

    pressOn(v, Qt::RightButton, QPoint(200, y)); // 1000 Hz
    ASSERT_TRUE(waitUntil([&] { return digi->PopupMenu2->isVisible(); }));
    EXPECT_EQ(digi->frecuencianotch, 1000);
    EXPECT_EQ(v->wCursorFreq(), 1000);
    chooseInPopup(digi->PopupMenu2, digi->SetNotch1);
    EXPECT_EQ(digi->VARI->notches(), QVector<int>({1000}));
    EXPECT_EQ(v->wCursorFreq(), 0) << "the cursor goes when the menu closes";

    pressOn(v, Qt::RightButton, QPoint(400, y)); // 2000 Hz
    chooseInPopup(digi->PopupMenu2, digi->SetNotch1);
    pressOn(v, Qt::RightButton, QPoint(500, y)); // 2500 Hz
    chooseInPopup(digi->PopupMenu2, digi->SetNotch1);
    ASSERT_EQ(digi->VARI->notches(), QVector<int>({1000, 2000, 2500}));

    // A right click on a notch (a few pixels off still counts) deletes it, without the menu.
    pressOn(v, Qt::RightButton, QPoint(402, y));
    EXPECT_EQ(v->wMouseNotch(), 2);
    EXPECT_EQ(digi->VARI->notches(), QVector<int>({1000, 2500}));
    EXPECT_FALSE(digi->PopupMenu2->isVisible());

    // Closing the menu without a choice changes nothing but the cursor.
    pressOn(v, Qt::RightButton, QPoint(300, y));
    ASSERT_TRUE(waitUntil([&] { return digi->PopupMenu2->isVisible(); }));
    QTest::keyClick(digi->PopupMenu2, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !digi->PopupMenu2->isVisible(); }));
    EXPECT_EQ(v->wCursorFreq(), 0);
    EXPECT_EQ(digi->VARI->notches(), QVector<int>({1000, 2500}));

    pressOn(v, Qt::RightButton, QPoint(300, y));
    chooseInPopup(digi->PopupMenu2, digi->DeleteNotches1);
    EXPECT_TRUE(digi->VARI->notches().isEmpty());

    // The wave view has no frequency axis: no notch pop-up there.
    chooseItem(digi->WaveView, 3);
    pressOn(v, Qt::RightButton, QPoint(300, y));
    ASSERT_TRUE(postedDelivered(v)); // what the press set going has run
    EXPECT_FALSE(digi->PopupMenu2->isVisible());
}

TEST_F(ModemViewsTest, LevelMeterClickSetsTheSquelchInSliderSteps)
{
    open();
    zvk::TXMMVLvl *meter = digi->LEVEL;
    auto yFor = [&](int level) {
        for (int y = 0; y < meter->height(); ++y)
            if (meter->levelAt(y) == level)
                return y;
        return -1;
    };
    EXPECT_EQ(meter->levelAt(0), zvk::TXMMVLvl::kFullScale);
    EXPECT_EQ(meter->levelAt(meter->height() - 1), 0);
    // Meter level -> label and slider step -> the modem's squelch afterwards.
    const struct { int level, step, modem; } cases[] = {
        {1250, 12, 1200}, // halves to even
        {1350, 14, 1400},
        {0, 0, 0},
        {2000, 20, 2000},
        {1250, 12, 1200},
        {1150, 12, 1200}, // the slider stays on 12: the modem still gets its step
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        const int y = yFor(c.level);
        ASSERT_GE(y, 0);
        clickThroughWindowSystem(meter, QPoint(meter->width() / 2, y));
        EXPECT_EQ(digi->Label11->text(), QString::number(c.step));
        EXPECT_EQ(digi->TrackBar2->value(), c.step);
        EXPECT_EQ(digi->VARI->wSQLevel(), c.modem);
    }
}

TEST_F(ModemViewsTest, DisplayTypeSetsTheViewAndTheModemCollection)
{
    open(false);
    EXPECT_EQ(digi->WaveView->currentText(), QStringLiteral("WaterFall"));
    EXPECT_EQ(digi->VIEW->wType(), 1);
    EXPECT_EQ(digi->XMMVView1->wType(), 0);
    ASSERT_EQ(digi->WaveView->count(), 4);
    // Item: text, view type, modem collect type.
    const struct { int item; const char *text; int view, collect; } cases[] = {
        {0, "FFT", 0, 0}, {1, "WaterFall", 1, 0}, {2, "Sync", 2, 1}, {3, "Wave", 2, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        chooseItem(digi->WaveView, c.item);
        EXPECT_EQ(digi->WaveView->currentText(), QString::fromLatin1(c.text));
        EXPECT_EQ(digi->VIEW->wType(), c.view);
        EXPECT_EQ(digi->VARI->wCollectType(), c.collect);
        EXPECT_EQ(zvk::digiview::displayTypeOf(c.item).viewType, c.view);
        EXPECT_EQ(zvk::digiview::displayTypeOf(c.item).collectType, c.collect);
    }
    // Switching the modem on with "Wave" chosen gives the view the wave type too.
    digi->VIEW->setWType(0);
    clickThroughWindowSystem(digi->BtnActive);
    EXPECT_EQ(digi->VIEW->wType(), 2);
    EXPECT_EQ(digi->XMMVView1->wType(), 0);
    EXPECT_EQ(digi->VARI->wCollectType(), 2);
}

TEST_F(ModemViewsTest, FramesOfTheModemReachTheViewsMetersAndCarrierLabel)
{
    open();
    clickView(digi->VIEW, 220); // 1100 Hz
    ASSERT_EQ(digi->VARI->wRxFreq(), 1100);
    digi->RichEdit2->setFocus();
    QTest::keyClicks(digi->RichEdit2, QStringLiteral("CQ CQ CQ DE EA1ABC EA1ABC"));
    click(digi->BtnTX);
    ASSERT_TRUE(waitUntil([&] { return digi->Label4->text() == QStringLiteral("1100Hz"); }));
    // While sending, the loopback's signal shows on the meter and the gauge, and lights
    // the waterfall at the carrier.
    ASSERT_TRUE(waitUntil([&] { return digi->LEVEL->signalLevel() == 1100; }));
    ASSERT_TRUE(waitUntil([&] { return digi->S_Meter->value() == 11; }, 15000));
    EXPECT_EQ(digi->Label9->text(), QStringLiteral("11"));
    EXPECT_EQ(digi->Label28->text(), QStringLiteral("11"));
    const auto bright = [&](int x) {
        const QImage img = digi->VIEW->grab().toImage();
        const QColor c = img.pixelColor(x, 0);
        return c.red() + c.green() + c.blue() > 300;
    };
    ASSERT_TRUE(waitUntil([&] { return bright(220); }));
    EXPECT_FALSE(bright(60)) << "noise away from the carrier stays dark";
    // The wave view paints the demodulator's frames.
    chooseItem(digi->WaveView, 3);
    ASSERT_TRUE(waitUntil([&] {
        const QImage img = digi->VIEW->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            if (img.pixelColor(kViewWidth / 3, y).red() > 200 && y != img.height() / 2)
                return true;
        return false;
    }));
    digi->S_Meter->setValue(38);
    EXPECT_EQ(digi->S_Meter->shownValue(), 11) << "beyond the gauge: the needle at its end";
    digi->S_Meter->setValue(-40);
    EXPECT_EQ(digi->S_Meter->shownValue(), -26);
}

TEST_F(ModemViewsTest, ModemErrorsShowInTheTransmitWindowButNeverGoOut)
{
    open();
    digi->RichEdit2->setFocus();
    QTest::keyClicks(digi->RichEdit2, QStringLiteral("AB"));
    digi->VARI->setWMode(11);   // a mode number this modem does not have: it reports error 1
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit2->toPlainText().contains(QStringLiteral("1  ")); }));
    chooseItem(digi->CBMode, 1);   // back to a mode of the table through the list
    chooseItem(digi->CBMode, 0);
    digi->RichEdit2->moveCursor(QTextCursor::End);
    digi->RichEdit2->setFocus();
    QTest::keyClicks(digi->RichEdit2, QStringLiteral("CD"));
    EXPECT_TRUE(digi->RichEdit2->toPlainText().startsWith(QStringLiteral("AB\n1  ")));
    EXPECT_TRUE(digi->RichEdit2->toPlainText().endsWith(QStringLiteral("\nCD")));
    click(digi->BtnTX);
    ASSERT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().contains(QStringLiteral("CD")); }, 30000))
        << digi->RichEdit1->toPlainText().toStdString();
    EXPECT_EQ(digi->RichEdit1->toPlainText(), QStringLiteral("AB\nCD"));
}

TEST_F(ModemViewsTest, ClearFromTheTransmitWindowsPopupEmptiesItAndRestartsTheSendPointer)
{
    open();
    digi->RichEdit2->setFocus();
    QTest::keyClicks(digi->RichEdit2, QStringLiteral("TEST"));
    digi->punterotx = 3;
    QWidget *area = digi->RichEdit2->viewport();
    pressOn(area, Qt::RightButton, QPoint(20, 10));
    chooseInPopup(digi->PopupMenu3, digi->Limpiar1);
    EXPECT_TRUE(digi->RichEdit2->toPlainText().isEmpty());
    EXPECT_EQ(digi->punterotx, 0);
}

TEST_F(ModemViewsTest, ReceivedTextKeepsItsLineRules)
{
    open();
    auto rx = [&](int index, QChar c) { emit digi->VARI->OnRxChar(index, QString(c), c.unicode()); };
    rx(0, QChar(8)); // nothing to delete yet
    for (QChar c : QStringLiteral("AB"))
        rx(0, c);
    rx(0, QChar('\r'));
    EXPECT_EQ(digi->RichEdit1->toPlainText(), QStringLiteral("AB\n"));
    rx(0, QChar(8)); // right after the line break: the break goes
    EXPECT_EQ(digi->RichEdit1->toPlainText(), QStringLiteral("AB"));
    rx(0, QChar('\n')); // dropped
    rx(1, QChar('X'));  // another channel: ignored
    rx(0, QChar('C'));
    rx(0, QChar('\r'));
    rx(0, QChar('D'));
    EXPECT_EQ(digi->RichEdit1->toPlainText(), QStringLiteral("ABC\nD"));
}

TEST_F(ModemViewsTest, StoredGeometryIsAppliedOnlyWhenAllFourKeysAreWholeNumbers)
{
    open(false);
    digi->close();
    // The close stored the window's place (its client area's corner, as it is put back)
    // and size.
    EXPECT_EQ(ctx.config->leekey("DigiHeight"), QString::number(digi->height()));
    EXPECT_EQ(ctx.config->leekey("DigiWidth"), QString::number(digi->width()));
    EXPECT_EQ(ctx.config->leekey("DigiLeft"), QString::number(digi->geometry().x()));
    EXPECT_EQ(ctx.config->leekey("DigiTop"), QString::number(digi->geometry().y()));

    // (Sizes and places within the test screen, which the window is kept on; the test
    // screen is smaller than the designed minimum, so the sizes are that screen's minimum.)
    const QSize room = digi->screen()->availableGeometry().size();
    const QString w = QString::number(digi->minimumWidth()), h = QString::number(digi->minimumHeight());
    const QString wBad = QString(w).replace(1, 1, u'x');
    const struct { const char *top, *left; QString height, width; bool applied; } cases[] = {
        {"34", "4", h, w, true},
        {"", "6", h, w, false}, // DigiTop empty: nothing moves
        {"36", "6", h, wBad, false},
        {"36", "6", h, w, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.top);
        digi->setGeometry(QRect(QPoint(2, 33), digi->minimumSize()));
        const QRect before = digi->geometry();
        ctx.config->grabakey("DigiTop", c.top);
        ctx.config->grabakey("DigiLeft", c.left);
        ctx.config->grabakey("DigiHeight", c.height);
        ctx.config->grabakey("DigiWidth", c.width);
        digi->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
        const QRect now = digi->geometry();
        if (c.applied)
            EXPECT_EQ(now, QRect(QString(c.left).toInt(), QString(c.top).toInt(), c.width.toInt(), c.height.toInt()));
        else
            EXPECT_EQ(now, before);
        digi->hide();
    }
    // The minimum size holds whatever is stored: the designed one, or the screen's room
    // on a screen smaller than that.
    ctx.config->grabakey("DigiHeight", "100");
    ctx.config->grabakey("DigiWidth", "100");
    digi->show();
    EXPECT_EQ(digi->minimumSize(), QSize(1075, 690).boundedTo(room - QSize(8, 40)));
    EXPECT_GE(digi->width(), digi->minimumWidth());
    EXPECT_GE(digi->height(), digi->minimumHeight());
    digi->hide();
    // A stored place and size running off the screen are brought back onto it whole.
    ctx.config->grabakey("DigiTop", "500");
    ctx.config->grabakey("DigiLeft", "600");
    ctx.config->grabakey("DigiHeight", "2000");
    ctx.config->grabakey("DigiWidth", "3000");
    digi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
    EXPECT_TRUE(digi->screen()->availableGeometry().contains(digi->geometry()));
}

// With no stored place the first show fits the screen, however small (the designed size
// is wider than a 1024-pixel screen).
TEST_F(ModemViewsTest, FirstShowFitsTheScreen)
{
    open(false);
    const QRect screen = digi->screen()->availableGeometry();
    EXPECT_LE(digi->minimumWidth(), screen.width());
    EXPECT_LE(digi->minimumHeight(), screen.height());
    EXPECT_TRUE(screen.contains(digi->geometry()));
}

TEST_F(ModemViewsTest, TransmitLevelIsRestoredFromPwrAtCreation)
{
    const struct { const char *stored; int position; } cases[] = {
        {"1000", 1000}, {"", 16384}, {"12ab", 16384}, {"40000", 32767}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ctx.config->grabakey("PWR", c.stored);
        delete digi;
        digi = nullptr;
        open(false);
        EXPECT_EQ(digi->TrackBar3->value(), c.position);
        // The level reaches the modem upside down (top = full).
        ASSERT_TRUE(waitUntil([&] { return digi->VARI->wModGain() == 32767 - c.position; }));
    }
}

TEST(DigitalViewRules, SquelchStepsSidebandsAndSpan)
{
    const struct { int level, step; } steps[] = {{1250, 12}, {1350, 14}, {1249, 12}, {1251, 13},
                                                 {50, 0}, {150, 2}, {-300, 0}, {5000, 20}};
    for (const auto &s : steps)
        EXPECT_EQ(zvk::digiview::squelchStep(s.level), s.step) << s.level;

    // Every mode of the list: its sideband on the rig.
    const quint32 sideband[11] = {0, zvk::rigmode::kLsb, zvk::rigmode::kUsb, zvk::rigmode::kLsb, zvk::rigmode::kUsb,
                                  zvk::rigmode::kLsb, zvk::rigmode::kUsb, 0, 0, 0, 0};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(zvk::digiview::sidebandOf(digitalModeTable()[size_t(i)].wMode), sideband[i]) << i;

    // The span follows the marker only when it leaves it.
    zvk::digiview::AudioSpan span;
    EXPECT_EQ(span.base(), 0);
    span.setMarker(3900);
    EXPECT_EQ(span.base(), 1000) << "kept within the top of the band";
    span.setMarker(1500);
    EXPECT_EQ(span.base(), 1000);
    span.setSpan(250);
    EXPECT_EQ(span.base(), 1375);
    span.setMarker(1600);
    EXPECT_EQ(span.base(), 1375);
    span.setMarker(1370);
    EXPECT_EQ(span.base(), 1245);
    span.setSpan(100);
    EXPECT_EQ(span.span(), 250);
}

class SidebandTest : public ModemViewsTest
{
protected:
    void SetUp() override
    {
        ModemViewsTest::SetUp();
        link = new TForm12(main.get());
        ctx.forms.Form12 = link;
        cat = new TForm13(main.get(), patientClient());
        ctx.forms.Form13 = cat;
        zvk::radio::installCatRigLink(cat, ctx.logBook());
    }
    void TearDown() override
    {
        delete digi;
        digi = nullptr;
        delete cat;
        delete link;
        ModemViewsTest::TearDown();
    }
    // One choice in the mode list (the keyboard would pass the modes in between, each
    // writing its sideband to the rig).
    void pick(int item)
    {
        digi->CBMode->setCurrentIndex(item);
        ASSERT_EQ(digi->VARI->wMode(), digitalModeTable()[size_t(item)].wMode);
    }
    TForm12 *link = nullptr;
    TForm13 *cat = nullptr;
};

TEST_F(SidebandTest, ModeChangesAndShowsPutTheConnectedRigOnTheModesSideband)
{
    RigctldPeer rig;
    ASSERT_TRUE(rig.ready());
    ctx.config->grabakey(QStringLiteral("RigctldPort"), QString::number(rig.port()));
    link->setItemIndex(TForm12::Cat);

    // Not connected: the mode changes, the rig is left alone.
    open(false);
    pick( 1);
    EXPECT_EQ(digi->VARI->wMode(), 5);

    cat->show();
    click(cat->conecta);
    ASSERT_TRUE(waitUntil([&] { return cat->conectado; }));
    zvk::RigctldClient dial;
    ASSERT_TRUE(openDial(dial, rig.port()));
    const auto rigIn = [&](quint32 bits) {
        return waitUntil([&] {
            QSignalSpy polled(&dial, &zvk::RigControl::polled);
            dial.poll();
            return polled.wait(10000) && polled.first()[1].toUInt() == bits;
        });
    };
    dial.setMode(zvk::rigmode::kFm);
    ASSERT_TRUE(rigIn(zvk::rigmode::kFm));

    // "QPSK/U": USB.
    pick( 6);
    EXPECT_TRUE(rigIn(zvk::rigmode::kUsb));
    EXPECT_EQ(digi->VARI->wMode(), 10);
    EXPECT_EQ(digi->CBSpeed->currentText(), QStringLiteral("31.25"));
    pick( 3); // "MFSK/L"
    EXPECT_TRUE(rigIn(zvk::rigmode::kLsb));

    // A mode without a sideband leaves the rig as it is.
    dial.setMode(zvk::rigmode::kFm);
    ASSERT_TRUE(rigIn(zvk::rigmode::kFm));
    pick( 0);
    EXPECT_EQ(digi->VARI->wMode(), 4);
    EXPECT_TRUE(rigIn(zvk::rigmode::kFm));

    // Showing the window puts the rig on the sideband of the mode in the list.
    pick( 2); // "RTTY/U"
    EXPECT_TRUE(rigIn(zvk::rigmode::kUsb));
    dial.setMode(zvk::rigmode::kFm);
    ASSERT_TRUE(rigIn(zvk::rigmode::kFm));
    digi->hide();
    digi->show();
    EXPECT_TRUE(rigIn(zvk::rigmode::kUsb));
}

} // namespace
