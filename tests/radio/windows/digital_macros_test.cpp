// The macros of the digital-modes window: the editor's texts sent with every variable
// expanded, the automatic repetition of macro 1 and the ways it is cancelled, the function
// keys through the window system, the control tags, and the send pointer of the transmit
// window.
#include "core/config_store.h"
#include "core/logbook.h"
#include "macro_fixture.h"
#include "radio/rig_control.h"
#include "radio/rig_modes.h"
#include "core/main_view.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/modem_views.h"
#include "radio/windows/presets_panel.h"
#include "radio/windows/rig_link_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QRegularExpression>

using namespace zvktest;

namespace {

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kOlive(0x80, 0x80, 0x00);

// Records the colours the key cells are painted with.
class PaintRecorder : public QObject
{
public:
    std::vector<std::pair<QObject *, QColor>> paints;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::PaletteChange)
            paints.emplace_back(o, static_cast<QWidget *>(o)->palette().color(QPalette::Window));
        return false;
    }
};

class DigitalMacrosTest : public MacroWindowTest
{
protected:
    void SetUp() override
    {
        MacroWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ctx.logBook().config.setLine(zvk::zde::Indicativo, QStringLiteral("EA4ZVK"));
        showDigi();
        for (QLabel *c : digi->celdasF)
            if (c)
                c->installEventFilter(&recorder);
    }
    // The colours key cell i was painted with since the last forgetPaints(), in order: the
    // one-second check may paint the keys olive again before a loaded machine gets to look.
    QList<QColor> painted(int i) const
    {
        QList<QColor> out;
        for (const auto &[cellObject, colour] : recorder.paints)
            if (cellObject == digi->celdasF[i])
                out << colour;
        return out;
    }
    // Forgets what was painted and gives the cells a colour the window never uses, so the
    // next mark is a change the recorder sees even when it repeats the last one.
    void forgetPaints()
    {
        for (QLabel *c : digi->celdasF)
            if (c) {
                QPalette p = c->palette();
                p.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
                c->setPalette(p);
            }
        recorder.paints.clear();
    }
    // Sets macro n's text in the editor, the store the window reads at every press.
    void setMacro(int n, const QString &text) { editor->macro[n - 1]->setPlainText(text); }
    QString sending() const { return digi->RichEdit2->toPlainText(); }
    QColor cell(int i) const { return digi->celdasF[i]->palette().color(QPalette::Window); }
    PaintRecorder recorder;
    // The AUTO TIME of the editor, read by the window when it is shown.
    void reshowWithAutoTime(const QString &text)
    {
        editor->Edit1->setText(text);
        digi->hide();
        showDigi();
    }
};

TEST_F(DigitalMacrosTest, EveryVariableIsFilledFromItsSource)
{
    ctx.mainView().showOpenLog(ctx.logBook(), QStringLiteral("Concurso2026"));
    ctx.logBook().station.locator = QStringLiteral("IN80DK");
    ASSERT_TRUE(ctx.config && ctx.config->grabakey(QStringLiteral("Name"), QStringLiteral("Pedro")));
    main->Edit4->setText(QStringLiteral("7040"));
    main->ComboBox1->setCurrentText(QStringLiteral("40M"));
    main->ComboBox1->lineEdit()->setSelection(0, 1); // the whole text counts, not the selection
    ctx.logBook().progresivo = 7;
    digi->Edit2->setText(QStringLiteral("EA1XYZ"));
    contactField("Edit3")->setText(QStringLiteral("JUAN"));
    contactField("Edit7")->setText(QStringLiteral("012"));
    digi->senalMacro = [] { return QStringLiteral("-12"); };
    setMacro(10, QStringLiteral("<MIINDI>|<INDI>|<SIGNAL>|<REFERENCIA>|<LOCATOR>|<MINOMBRE>|<FRECUENCIA>|"
                                "<BANDA>|<SOFTWARE>|<VERSION>|<SUNOMBRE>|<NUMERAL>|<INTER>|<miIndi>\n"
                                "<FECHA> <HORA>"));

    clickThroughWindowSystem(digi->macros[9]);
    const QStringList lines = sending().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << sending().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("EA4ZVK|EA1XYZ|-12|Concurso2026|IN80DK|Pedro|7040|40M|ZVK Desktop|")
                            + TForm1::GetAppVersion() + QStringLiteral("|JUAN|7|012|EA4ZVK"));
    const auto when = QRegularExpression(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4}) \\d\\d:\\d\\d:\\d\\d$")).match(lines[1]);
    ASSERT_TRUE(when.hasMatch()) << lines[1].toStdString();
    const QDate shown = QDate::fromString(when.captured(1), QStringLiteral("dd/MM/yyyy"));
    EXPECT_LE(std::abs(shown.daysTo(QDate::currentDate())), 1);
    EXPECT_FALSE(digi->VARI->bTX()); // no <TX>: the text waits

    // Empty sources give empty texts: no log open, nobody worked.
    ctx.logBook().config.setLine(zvk::zde::Indicativo, QStringLiteral("--"));
    digi->Edit2->clear();
    contactField("Edit3")->clear();
    setMacro(10, QStringLiteral("[<MIINDI>|<INDI>|<SUNOMBRE>]"));
    digi->RichEdit2->clear();
    clickThroughWindowSystem(digi->macros[9]);
    EXPECT_EQ(sending(), QStringLiteral("[||]\n"));
}

TEST_F(DigitalMacrosTest, ControlTagsClearTheContactAndNeverArmOutsideMacroOne)
{
    digi->Edit2->setText(QStringLiteral("EA1XYZ"));
    contactField("Edit3")->setText(QStringLiteral("JUAN"));
    main->Edit5->setText(QStringLiteral("012"));
    setMacro(5, QStringLiteral("<LIMPIA>hola <tx> <AUTO>\n"));
    forgetPaints();
    clickThroughWindowSystem(digi->macros[4]);
    EXPECT_EQ(sending(), QStringLiteral("hola <tx> \n")); // "<tx>" in lower case is not a tag
    EXPECT_TRUE(digi->Edit2->text().isEmpty());
    EXPECT_TRUE(contactField("Edit3")->text().isEmpty());
    EXPECT_TRUE(main->Edit5->text().isEmpty());
    EXPECT_FALSE(digi->VARI->bTX());
    EXPECT_FALSE(digi->Timer4->isActive());
    EXPECT_TRUE(painted(4).contains(kRed));
}

// A rig that only records the transmit states written to it.
class RecordingRig : public zvk::RigControl
{
public:
    void open() override {}
    void close() override {}
    State state() const override { return State::Up; }
    void poll() override {}
    void setSimplexMode(qint64) override {}
    void setMode(quint32) override {}
    void setTx(quint32 value) override { txWrites.push_back(value); }
    void readTx() override {}
    std::vector<quint32> txWrites;
};

TEST_F(DigitalMacrosTest, CatLinkNeedsThePanelAndPutsTheRigIntoReceive)
{
    auto *link = new TForm12(main.get());
    ctx.forms.Form12 = link;
    link->setItemIndex(TForm12::Cat);
    setMacro(2, QStringLiteral("hola\n"));
    forgetPaints();
    for (int n : {1, 2}) {
        prompter.messages.clear();
        clickThroughWindowSystem(digi->macros[n - 1]);
        EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Antes debe de abrir el control del CAT...")}) << n;
        EXPECT_TRUE(sending().isEmpty()) << n;
    }
    EXPECT_TRUE(painted(1).contains(kRed)); // macros 2..12 mark their key first

    // With the panel connected the macro goes, the rig put into receive first.
    auto rigOwned = std::make_unique<RecordingRig>();
    RecordingRig *rig = rigOwned.get();
    auto *panel = new TForm13(main.get(), std::move(rigOwned));
    ctx.forms.Form13 = panel;
    zvk::radio::installCatRigLink(panel, ctx.logBook()); // as the program's start-up does
    panel->conectado = true;
    prompter.messages.clear();
    clickThroughWindowSystem(digi->macros[1]);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(sending(), QStringLiteral("hola\n"));
    EXPECT_EQ(rig->txWrites, std::vector<quint32>{zvk::rigmode::kRx});
    delete panel;
    delete link;
}

TEST_F(DigitalMacrosTest, AutoRepeatQueuesMacroOneAgainEveryAutoTime)
{
    reshowWithAutoTime(QStringLiteral("3"));
    ASSERT_EQ(digi->AutoTime, 3);
    setMacro(1, QStringLiteral("CQ de <MIINDI> <AUTO>\n"));
    const QString caption = digi->macros[0]->text();

    clickThroughWindowSystem(digi->macros[0]);
    EXPECT_TRUE(digi->Timer4->isActive());
    EXPECT_EQ(digi->cuentaauto, 3);
    EXPECT_EQ(sending(), QStringLiteral("CQ de EA4ZVK \n"));
    EXPECT_FALSE(digi->VARI->bTX()); // no <TX>: queued, waiting for a transmission

    const QString highlight = zvk::radio::macroColourText(QApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF);
    digi->Timer4Timer();
    EXPECT_EQ(digi->BtnTX->text(), QStringLiteral("CANCEL"));
    EXPECT_EQ(digi->macros[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(digi->colorFondo[0], highlight);
    EXPECT_EQ(digi->colorFuente[0], QStringLiteral("clWhite"));
    digi->Timer4Timer();
    EXPECT_EQ(digi->macros[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(digi->colorFondo[0], QStringLiteral("clGreen"));

    typeInto(digi->RichEdit2, QStringLiteral("zz"));
    digi->Timer4Timer(); // 0: macro 1 goes again into an emptied transmit window
    EXPECT_EQ(sending(), QStringLiteral("CQ de EA4ZVK \n"));
    EXPECT_EQ(digi->cuentaauto, 3);
    EXPECT_TRUE(digi->Timer4->isActive());
    EXPECT_EQ(digi->textoauto, caption);
    digi->Timer4Timer();
    EXPECT_EQ(digi->macros[0]->text(), QStringLiteral("2"));
}

TEST_F(DigitalMacrosTest, AutoRepeatWithTxCountsOnlyWhileReceiving)
{
    reshowWithAutoTime(QStringLiteral("2"));
    setMacro(1, QStringLiteral("<TX>CQ <AUTO>\n"));
    const QString caption = digi->macros[0]->text();
    clickThroughWindowSystem(digi->macros[0]);
    ASSERT_TRUE(digi->VARI->bTX());
    digi->Timer4Timer(); // transmitting: red, its own caption, no count
    EXPECT_EQ(digi->colorFondo[0], QStringLiteral("clRed"));
    EXPECT_EQ(digi->macros[0]->text(), caption);
    EXPECT_EQ(digi->cuentaauto, 2);

    ASSERT_TRUE(waitUntil([&] { return !digi->VARI->bTX(); }, 30000));
    EXPECT_TRUE(digi->RichEdit1->toPlainText().contains(QStringLiteral("CQ")));
    digi->Timer4Timer();
    EXPECT_EQ(digi->cuentaauto, 1);
    digi->Timer4Timer(); // sent again
    EXPECT_TRUE(digi->VARI->bTX());
    EXPECT_EQ(digi->cuentaauto, 2);
    digi->BtnTXClick(); // cancelled: back to receive after the text
    EXPECT_FALSE(digi->Timer4->isActive());
    EXPECT_TRUE(waitUntil([&] { return !digi->VARI->bTX(); }, 30000));
}

TEST_F(DigitalMacrosTest, EveryWayOfCancellingTheRepeat)
{
    setMacro(1, QStringLiteral("CQ <AUTO>\n"));
    setMacro(3, QStringLiteral("QRZ?\n"));
    const QString caption = digi->macros[0]->text();
    const struct {
        const char *way;
        std::function<void()> cancel;
        const char *left; // what the transmit window holds after
    } ways[] = {
        {"macro 1 again", [&] { clickThroughWindowSystem(digi->macros[0]); }, ""},
        {"F2 (macro 3)", [&] { QTest::keyClick(digi->windowHandle(), Qt::Key_F2); }, "QRZ?\n"},
        {"BtnTX", [&] { digi->BtnTXClick(); }, ""},
        {"click into the receive window", [&] { clickThroughWindowSystem(digi->RichEdit1->viewport()); }, ""},
        {"memory M1", [&] { clickThroughWindowSystem(digi->presets->memorias[0]); }, ""},
        {"mode change", [&] { digi->CBMode->setCurrentIndex(1); }, ""},
        {"click on the view strip", [&] { clickThroughWindowSystem(digi->XMMVView1); }, ""},
        {"closing the window", [&] { digi->close(); }, ""}, // last: the window is gone
    };
    digi->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(digi));
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        clickThroughWindowSystem(digi->macros[0]);
        ASSERT_TRUE(digi->Timer4->isActive());
        digi->Timer4Timer();
        ASSERT_EQ(digi->macros[0]->text(), QString::number(digi->AutoTime - 1));
        w.cancel();
        EXPECT_FALSE(digi->Timer4->isActive());
        EXPECT_EQ(digi->cuentaauto, 0);
        EXPECT_EQ(digi->macros[0]->text(), caption);
        EXPECT_EQ(digi->BtnTX->text(), QStringLiteral("TX"));
        EXPECT_EQ(sending(), QString::fromLatin1(w.left));
        if (QString::fromLatin1(w.way) != QLatin1String("F2 (macro 3)")) {
            // Macro 1 gets its own colours back (lines 24 and 25 of the default set).
            EXPECT_EQ(digi->colorFondo[0], digi->macroSet.backgrounds[0]);
            EXPECT_EQ(digi->colorFuente[0], digi->macroSet.foregrounds[0]);
        }
        digi->RichEdit2->clear();
    }
}

TEST_F(DigitalMacrosTest, FunctionKeysFireMacrosWhateverHasTheFocus)
{
    setMacro(2, QStringLiteral("F1 dice <INDI>\n"));
    setMacro(12, QStringLiteral("F11 final\n"));
    digi->Edit2->setText(QStringLiteral("EA1XYZ"));
    digi->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(digi));
    for (QWidget *focus : {static_cast<QWidget *>(digi->Edit2), static_cast<QWidget *>(digi->RichEdit2),
                           static_cast<QWidget *>(digi->CBMode)}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        digi->RichEdit2->clear();
        focus->setFocus();
        forgetPaints();
        QTest::keyClick(digi->windowHandle(), Qt::Key_F1);
        EXPECT_EQ(sending(), QStringLiteral("F1 dice EA1XYZ\n"));
        EXPECT_TRUE(painted(1).contains(kRed));
    }
    forgetPaints();
    QTest::keyClick(digi->windowHandle(), Qt::Key_F11);
    EXPECT_EQ(sending(), QStringLiteral("F1 dice EA1XYZ\nF11 final\n"));
    EXPECT_TRUE(painted(11).contains(kRed));

    // F12 adds the contact ("Añadir QSO") and marks no key.
    auto *add = digi->findChild<QPushButton *>(QStringLiteral("SpeedButton8"));
    if (!add) {
        add = new QPushButton(digi);
        add->setObjectName(QStringLiteral("SpeedButton8"));
    }
    int added = 0;
    QObject::connect(add, &QPushButton::clicked, digi, [&added] { ++added; });
    forgetPaints();
    QTest::keyClick(digi->windowHandle(), Qt::Key_F12);
    EXPECT_EQ(added, 1);
    const QList<QColor> f12 = painted(12); // at most the one-second check's olive
    EXPECT_EQ(f12.count(kOlive), f12.size());

    // The one-second check paints the keys olive again while the modem receives.
    EXPECT_TRUE(waitUntil([&] { return cell(1) == kOlive && cell(11) == kOlive; }));
}

TEST_F(DigitalMacrosTest, RightButtonOpensTheEditorOnTheMacroAndHoverShowsItsText)
{
    // Macro 2 of the default set: green background, white caption.
    ASSERT_EQ(digi->colorFondo[1], QStringLiteral("clGreen"));
    QWidget *button = digi->macros[1];
    QTest::mouseClick(digi->windowHandle(), Qt::RightButton, {}, button->mapTo(digi, button->rect().center()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_TRUE(editor->isModal());
    EXPECT_EQ(editor->TabbedNotebook1->currentIndex(), 1);
    EXPECT_EQ(editor->ColorGrid1->BackgroundIndex, zvk::radio::macroColourIndex(QStringLiteral("clGreen")));
    EXPECT_EQ(editor->ColorGrid1->ForegroundIndex, zvk::radio::macroColourIndex(QStringLiteral("clWhite")));
    EXPECT_TRUE(sending().isEmpty()); // the right button sends nothing
    editor->close();

    setMacro(4, QStringLiteral("texto del cuarto\n"));
    QWidget *fourth = digi->macros[3];
    QTest::mouseMove(digi->windowHandle(), fourth->mapTo(digi, fourth->rect().center()));
    EXPECT_TRUE(waitUntil([&] { return fourth->toolTip() == QStringLiteral("texto del cuarto\r\n"); }, 30000))
        << fourth->toolTip().toStdString();
}

// Emptying the transmit window while transmitting starts the next text from its first
// character (the send pointer does not stay past the end of the new text).
TEST_F(DigitalMacrosTest, EmptiedTransmitWindowSendsNewTextFromItsStart)
{
    digi->CBSpeed->setCurrentIndex(digi->CBSpeed->count() - 1);
    digi->CBSpeedChange();
    typeInto(digi->RichEdit2, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    digi->BtnTXClick();
    ASSERT_TRUE(waitUntil([&] { return digi->punterotx >= 3; }, 30000));
    retype(digi->RichEdit2, QString());
    EXPECT_EQ(digi->punterotx, 0);
    typeText(digi->RichEdit2, QStringLiteral("XYZ"));
    EXPECT_TRUE(waitUntil([&] { return digi->RichEdit1->toPlainText().contains(QStringLiteral("XYZ")); }, 30000))
        << digi->RichEdit1->toPlainText().toStdString();
    digi->BtnTXClick();
    EXPECT_TRUE(waitUntil([&] { return !digi->VARI->bTX(); }, 30000));
}

TEST_F(DigitalMacrosTest, AutoTimeIsReadAtShowHeldToOneToTwentySeconds)
{
    const struct {
        const char *text;
        int seconds;
    } cases[] = {{"5", 5}, {"0", 1}, {"35", 20}, {"", 10}, {"abc", 10}};
    for (const auto &c : cases) {
        reshowWithAutoTime(QString::fromLatin1(c.text));
        EXPECT_EQ(digi->AutoTime, c.seconds) << c.text;
    }
}

} // namespace
