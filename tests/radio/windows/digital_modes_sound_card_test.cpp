// The digital-modes window on a real sound path (a PulseAudio server of the test's own with
// a null sink): the operator transmits with TX and goes back to receive, and a PSK31 call
// played into the sink is still decoded into the receive window; also after "OFF Digi" /
// "ON Digi".
#include "radio/modem/modem_control.h"
#include "radio/modem/modem_offline.h"
#include "radio/modem/sound_engine.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/rig_link_dialog.h"
#include "support/pulse_server.h"
#include "support/radio_window_support.h"
#include "support/source_paths.h"

#include <QPushButton>
#include <QTextEdit>

using namespace zvktest;

TEST_F(RadioWindowTest, ReceiveResumesOnTheSoundCardAfterEveryTransmission)
{
    PulseServer pulse;
    if (const QString why = pulse.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    auto *link = new TForm12(main.get());
    ctx.forms.Form12 = link;
    link->setItemIndex(TForm12::Vox);
    auto *digi = new TForm11(std::make_unique<zvk::modem::SoundEngine>(), main.get());
    ctx.forms.Form11 = digi;
    digi->macroFile = zvktest::sourceData("/pordefecto.zvm");
    digi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
    clickThroughWindowSystem(digi->BtnActive);
    ASSERT_TRUE(digi->VARI->bActive());
    ASSERT_TRUE(waitUntil([] { return PulseServer::captureStreams() == 1; }, 30000));
    // The window's wake-up pulse of the first second has come and gone.
    ASSERT_TRUE(waitUntil([&] { return digi->pulsoinicial; }, 10000));

    const QString call = pulse.file(QStringLiteral("call.wav"));
    ASSERT_TRUE(zvk::modem::offline::writeWav(
        call, zvk::modem::offline::transmit(zvk::modem::ModeBpsk, 31.25, digi->VARI->wRxFreq(), "CQ DE EA4ZVK"),
        zvk::modem::kModemRate));
    int heard = 0;
    const auto hears = [&](const char *when) {
        ASSERT_TRUE(pulse.play(call)) << when;
        ++heard;
        EXPECT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().count("CQ DE EA4ZVK") >= heard; }, 30000))
            << when << ": " << digi->RichEdit1->toPlainText().toStdString();
    };
    hears("before transmitting");

    for (const char *round : {"after the first transmission", "after the second transmission"}) {
        typeInto(digi->RichEdit2, QStringLiteral("TEST "));
        clickThroughWindowSystem(digi->BtnTX);
        ASSERT_TRUE(waitUntil([&] { return digi->VARI->bTX() && digi->Label7->text() == "TX"; }, 30000)) << round;
        ASSERT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().contains("TEST"); }, 30000)) << round;
        clickThroughWindowSystem(digi->BtnTX);
        ASSERT_TRUE(waitUntil([&] { return !digi->VARI->bTX() && digi->BtnTX->text() == "TX"; }, 30000)) << round;
        EXPECT_TRUE(waitUntil([] { return PulseServer::captureStreams() == 1; }, 30000)) << round;
        hears(round);
    }

    clickThroughWindowSystem(digi->BtnActive); // OFF Digi
    ASSERT_FALSE(digi->VARI->bActive());
    clickThroughWindowSystem(digi->BtnActive); // ON Digi
    ASSERT_TRUE(digi->VARI->bActive());
    EXPECT_TRUE(waitUntil([] { return PulseServer::captureStreams() == 1; }, 30000));
    hears("after OFF Digi / ON Digi");

    ctx.forms.Form11 = nullptr;
    delete digi;
    ctx.forms.Form12 = nullptr;
    delete link;
}
