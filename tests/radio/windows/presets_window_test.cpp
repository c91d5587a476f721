// Presets and memories through the shown panel and the "Frecuencia" dialog: without a rig
// link they fill the entry fields, with the CAT panel linked they tune a real rigctld.
#include "radio/rigctld_client.h"
#include "radio/keying_choice.h"
#include "radio/windows/radio_entry.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/memory_dialog.h"
#include "radio/windows/presets_panel.h"
#include "radio/windows/rig_link_dialog.h"
#include "support/radio_window_support.h"
#include "support/rigctld_peer.h"
#include "support/text_whole.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

using namespace zvktest;

namespace {

class PresetsTest : public RadioWindowTest
{
protected:
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        link = new TForm12(main.get());
        ctx.forms.Form12 = link;
        memoryDialog = new TForm39(main.get());
        ctx.forms.Form39 = memoryDialog;
        cat = new TForm13(main.get(), patientClient());
        ctx.forms.Form13 = cat;
        zvk::radio::installCatRigLink(cat, ctx.logBook());
        makePanel();
    }
    void TearDown() override
    {
        delete panel;
        delete cat;
        delete memoryDialog;
        delete link;
        RadioWindowTest::TearDown();
    }
    void makePanel()
    {
        delete panel;
        panel = new zvk::PresetsPanel;
        panel->setDialogo(memoryDialog);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    }
    // Chooses a preset as the operator does: the list opened with the keyboard, the item
    // picked with the arrow keys and Enter.
    void choose(const QString &item)
    {
        QComboBox *c = panel->Frecuencia;
        const int target = c->findText(item);
        ASSERT_GE(target, 0) << item.toStdString();
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        for (int i = c->currentIndex(); i < target; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentText(), item);
    }
    // A radio item is clicked on its indicator.
    void clickItem(const char *name)
    {
        auto *b = link->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(b && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    QPushButton *memory(int n) { return panel->memorias[size_t(n - 1)]; }
    void rightClick(QWidget *w)
    {
        QTest::mousePress(w, Qt::RightButton);
        QTest::mouseRelease(w, Qt::RightButton);
    }
    void menuChoice(const QString &text)
    {
        ASSERT_TRUE(waitUntil([&] { return panel->PopupMenu1->isVisible(); }));
        for (QAction *a : panel->PopupMenu1->actions())
            if (a->text() == text) {
                QTest::mouseClick(panel->PopupMenu1, Qt::LeftButton, {},
                                  panel->PopupMenu1->actionGeometry(a).center());
                return;
            }
        FAIL() << "no item " << text.toStdString();
    }
    // Types a memory into the shown dialog and presses Enter.
    void typeInDialog(const QString &text)
    {
        ASSERT_TRUE(waitUntil([&] { return memoryDialog->isVisible(); }));
        QTest::keyClicks(memoryDialog->Edit1, text);
        QTest::keyClick(memoryDialog->Edit1, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !memoryDialog->isVisible(); }));
    }

    TForm12 *link = nullptr;
    TForm39 *memoryDialog = nullptr;
    TForm13 *cat = nullptr;
    zvk::PresetsPanel *panel = nullptr;
};

TEST_F(PresetsTest, PresetsFillTheEntryFieldsWithoutRigLink)
{
    struct Case
    {
        const char *item, *freq, *band, *mode;
    };
    const Case cases[] = {
        {"7100.000 RTTY", "7100", "40M", "RTTY"},
        {"21100.000 RTTY", "21100", "15M", "RTTY"},
        {"1807.000 BPSK", "1807", "160M", "PSK"},
        {"27375.000 BPSK", "27375", "11M", "PSK"},
    };
    for (const Case &k : cases) {
        choose(QString::fromLatin1(k.item));
        EXPECT_EQ(main->Edit4->text(), QString::fromLatin1(k.freq));
        EXPECT_EQ(main->ComboBox1->currentText(), QString::fromLatin1(k.band));
        EXPECT_EQ(main->ComboBox2->currentText(), QString::fromLatin1(k.mode));
    }
    // The prompt item changes nothing.
    choose(QStringLiteral("Selecciona una frecuencia..."));
    EXPECT_EQ(main->Edit4->text(), QStringLiteral("27375"));
}

TEST_F(PresetsTest, MemoriesAreSetUsedEditedAndCleared)
{
    // An empty memory opens the dialog; Enter stores it.
    click(memory(1));
    typeInDialog("2500");
    EXPECT_EQ(memory(1)->text(), QStringLiteral("2500"));
    EXPECT_EQ(ctx.config->leekey("M1"), QStringLiteral("2500"));

    struct Case
    {
        int n;
        const char *value, *band;
    };
    // 2500 and 5000 kHz are in no band: the band stays as it was.
    const Case cases[] = {{1, "2500", "40M"}, {2, "5000", "40M"}, {3, "144300", "2M"}};
    for (const Case &k : cases) {
        if (memory(k.n)->text() != QString::fromLatin1(k.value)) {
            click(memory(k.n));
            typeInDialog(QString::fromLatin1(k.value));
        }
        main->ComboBox2->setCurrentText(QStringLiteral("CW"));
        click(memory(k.n));
        EXPECT_EQ(main->Edit4->text(), QString::fromLatin1(k.value));
        // 5000 kHz is in no range: the band stays as the previous memory left it.
        EXPECT_EQ(main->ComboBox1->currentText(), QString::fromLatin1(k.band)) << k.value;
        EXPECT_EQ(main->ComboBox2->currentText(), QStringLiteral("CW")); // mode untouched
    }

    // Letters and a seventh digit cannot be typed; an empty field keeps the memory.
    rightClick(memory(3));
    menuChoice("&Editar");
    ASSERT_TRUE(waitUntil([&] { return memoryDialog->isVisible(); }));
    EXPECT_EQ(memoryDialog->Edit1->text(), QStringLiteral("144300"));
    EXPECT_EQ(memoryDialog->Edit1->selectedText(), QStringLiteral("144300"));
    QTest::keyClick(memoryDialog->Edit1, Qt::Key_Backspace);
    QTest::keyClicks(memoryDialog->Edit1, "14x0709");
    EXPECT_EQ(memoryDialog->Edit1->text(), QStringLiteral("140709"));
    memoryDialog->Edit1->clear();
    click(memoryDialog->Button1);
    EXPECT_EQ(memory(3)->text(), QStringLiteral("144300"));
    EXPECT_EQ(ctx.config->leekey("M3"), QStringLiteral("144300"));

    // "&Limpiar" empties the memory and its key; a later click opens the dialog again.
    rightClick(memory(3));
    menuChoice("&Limpiar");
    EXPECT_EQ(memory(3)->text(), QStringLiteral("M3"));
    EXPECT_EQ(ctx.config->leekey("M3"), QString());
    click(memory(3));
    ASSERT_TRUE(waitUntil([&] { return memoryDialog->isVisible(); }));
    EXPECT_TRUE(memoryDialog->Edit1->text().isEmpty());
    click(memoryDialog->Button2);
    EXPECT_EQ(memory(3)->text(), QStringLiteral("M3"));

    // A new panel shows the stored memories.
    makePanel();
    EXPECT_EQ(memory(1)->text(), QStringLiteral("2500"));
    EXPECT_EQ(memory(3)->text(), QStringLiteral("M3"));
}

TEST_F(PresetsTest, WithTheCatPanelLinkedPresetsAndMemoriesTuneTheRig)
{
    RigctldPeer rig;
    ASSERT_TRUE(rig.ready());
    ctx.config->grabakey(QStringLiteral("RigctldPort"), QString::number(rig.port()));
    link->setItemIndex(TForm12::Cat);
    cat->show();
    click(cat->conecta);
    ASSERT_TRUE(waitUntil([&] { return cat->conectado; }));

    zvk::RigctldClient dial;
    ASSERT_TRUE(openDial(dial, rig.port()));
    const auto rigAt = [&](qint64 hz) {
        return waitUntil([&] {
            QSignalSpy polled(&dial, &zvk::RigControl::polled);
            dial.poll();
            return polled.wait(10000) && polled.first()[0].toLongLong() == hz;
        });
    };

    main->ComboBox2->setCurrentText(QStringLiteral("CW"));
    choose(QStringLiteral("1807.000 BPSK"));
    EXPECT_TRUE(rigAt(1807000));
    EXPECT_EQ(main->ComboBox2->currentText(), QStringLiteral("CW")); // a preset keeps the mode
    ASSERT_TRUE(waitUntil([&] { return main->ComboBox1->currentText() == "160M"; })); // from the poll

    // A stored memory tunes, sets the chooser back and the mode of the digital mode.
    ctx.config->grabakey(QStringLiteral("M2"), QStringLiteral("14080"));
    makePanel();
    panel->modoPrincipal = [] { return QStringLiteral("RTTY"); };
    choose(QStringLiteral("7040.000 RTTY"));
    EXPECT_TRUE(rigAt(7040000));
    click(memory(2));
    EXPECT_TRUE(rigAt(14080000));
    EXPECT_EQ(panel->Frecuencia->currentIndex(), 0);
    EXPECT_EQ(main->ComboBox2->currentText(), QStringLiteral("RTTY"));

    // Linked by CAT but not connected: a stored memory does nothing.
    click(cat->conecta);
    ASSERT_FALSE(cat->conectado);
    main->Edit4->setText(QStringLiteral("1234"));
    click(memory(2));
    EXPECT_EQ(main->Edit4->text(), QStringLiteral("1234"));
    EXPECT_FALSE(memoryDialog->isVisible());
}

TEST_F(PresetsTest, LinkDialogKeepsItsChoicesAndTheRigctldSettings)
{
    link->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(link));
    EXPECT_EQ(link->itemIndex(), TForm12::Vox); // missing key reads as 0
    // The hints of the empty fields show whole.
    EXPECT_FALSE(link->EditRigModel->placeholderText().isEmpty());
    EXPECT_EQ(zvktest::cutPlaceholders({link->EditRigModel, link->EditRigDevice}), QStringList());
    EXPECT_EQ(link->EditRigPort->text(), QStringLiteral("4532"));
    EXPECT_EQ(link->EditRigHost->text(), QStringLiteral("127.0.0.1"));
    clickItem("RadioGroup1Item2");
    link->ComboBox2->setCurrentIndex(1);
    link->EditRigPort->clear();
    QTest::keyClicks(link->EditRigPort, "4533x");
    QTest::keyClicks(link->EditRigModel, "1");
    // The windows that key read the choice as the dialog shows it.
    EXPECT_TRUE(zvk::radio::keyingChoice().cat());
    EXPECT_EQ(zvk::radio::keyingChoice().choice().line, zvk::radio::KeyingLine::Rts);
    QSignalSpy confirmed(&zvk::radio::keyingChoice(), &zvk::radio::KeyingChoiceState::confirmed);
    click(link->Button1);
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_EQ(ctx.config->leekey("Transceiver"), QStringLiteral("2"));
    EXPECT_EQ(ctx.config->leekey("PortBool"), QStringLiteral("1"));
    EXPECT_EQ(ctx.config->leekey("Comport"), QString::number(link->ComboBox1->currentIndex()));
    EXPECT_EQ(ctx.config->leekey("RigctldPort"), QStringLiteral("4533"));
    EXPECT_EQ(ctx.config->leekey("RigctldModel"), QStringLiteral("1"));

    // "Cancelar" puts the stored choices back.
    link->show();
    clickItem("RadioGroup1Item0");
    link->EditRigPort->setText(QStringLiteral("9"));
    click(link->Button2);
    EXPECT_EQ(link->itemIndex(), TForm12::Cat);
    EXPECT_EQ(link->EditRigPort->text(), QStringLiteral("4533"));

    // "Configurar CAT" checks that rigctld is there.
    link->show();
    click(link->Button3);
    EXPECT_TRUE(link->LabelRigctld->text().contains(QStringLiteral("Hamlib")));
    QApplication::processEvents();
    EXPECT_EQ(zvktest::cutLabels({link->LabelRigctld}), QStringList()); // the version shows whole
    link->rigctldProgram = temp.file("no-such-rigctld");
    click(link->Button3);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0], QStringLiteral("Parece que no esta instalado o reinstale rigctld (Hamlib)..."));
}

} // namespace
