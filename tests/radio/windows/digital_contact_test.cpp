// The digital-modes window's contact group: picking the call and the other data out of
// the received text, the look-up, and logging the contact through the main window's add
// road into the grid file.
#include "core/grid_file.h"
#include "core/entry_panel_model.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "radio/modem/loopback_engine.h"
#include "radio/windows/digital_contact_panel.h"
#include "radio/windows/digital_contact_wiring.h"
#include "radio/windows/digital_modes_window.h"
#include "services/callbook_fixture.h"
#include "support/radio_window_support.h"
#include "support/source_paths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace zvktest;
namespace col = zvk::logcol;

namespace {

// The callbooks as the log book knows them: answers each call after a moment.
struct FakeRefetch : zvk::CallbookRefetch
{
    zvk::CallbookValues answer;
    QStringList asked;
    bool connected() const override { return true; }
    void fetch(const QString &call, std::function<void(const zvk::CallbookValues &)> done) override
    {
        asked << call;
        QTimer::singleShot(50, [done, a = answer] { done(a); });
    }
};

class DigitalContactTest : public RadioWindowTest
{
protected:
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        QDir().mkpath(temp.file("logs"));
        main->rutazvd = temp.file("logs/digi.zvd");
        main->ProcesarLog1->setEnabled(true); // a log is open
        main->CheckBox1->setChecked(false);
        main->MaskEdit1->setText("18:30");
        main->MaskEdit2->setText("2024/05/11");
        main->DatosdeQRZcom1->setChecked(true); // HamQTH data ticked
        fake.answer = {{col::Nombre, QStringLiteral("JUAN"), false},
                       {col::Direccion2, QStringLiteral("MADRID"), false},
                       {col::Pais, QStringLiteral("SPAIN"), false},
                       {col::Locator, QStringLiteral("IN80DK"), true}};
        ctx.logBook().followOns().setCallbookRefetch(&fake);

        digi = new TForm11(std::make_unique<zvk::modem::LoopbackEngine>(), main.get());
        digi->macroFile = zvktest::sourceData("/pordefecto.zvm");
        zvk::radio::conectaDatosDigitales(digi);
        digi->show();
        digi->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(digi));
        datos = digi->datos;
        ASSERT_TRUE(datos);
    }
    void TearDown() override
    {
        ctx.logBook().followOns().setCallbookRefetch(nullptr);
        delete digi;
        RadioWindowTest::TearDown();
    }

    // Double-clicks the word that starts at the first `word` of the receive window.
    void doubleClickWord(const QString &word)
    {
        const int at = digi->RichEdit1->toPlainText().indexOf(word);
        ASSERT_GE(at, 0) << word.toStdString();
        QTextCursor c(digi->RichEdit1->document());
        c.setPosition(at + 1);
        const QPoint p = digi->RichEdit1->cursorRect(c).center();
        QTest::mouseDClick(digi->RichEdit1->viewport(), Qt::LeftButton, {}, p);
    }
    QAction *pick(const QString &text)
    {
        for (QAction *a : datos->PopupMenu3->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Chooses an entry of the pick menu, which shows over the receive window.
    void choose(const QString &text)
    {
        QAction *a = pick(text);
        ASSERT_TRUE(a) << text.toStdString();
        if (!datos->PopupMenu3->isVisible()) {
            QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(10, 10),
                                 digi->RichEdit1->viewport()->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(digi->RichEdit1->viewport(), &ev);
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(datos->PopupMenu3));
        QTest::mouseClick(datos->PopupMenu3, Qt::LeftButton, {},
                          datos->PopupMenu3->actionGeometry(a).center());
        EXPECT_FALSE(datos->PopupMenu3->isVisible());
    }
    std::unique_ptr<zvk::StringGrid> savedGrid() const
    {
        auto g = std::make_unique<zvk::StringGrid>(1, 1);
        zvk::gridfile::load(*g, main->rutazvd);
        return g;
    }
    void contestLog()
    {
        main->contest.intercambio = QStringLiteral("numeral");
        ctx.logBook().setContestMode(true);
        main->Edit5->setEnabled(true);
    }

    FakeRefetch fake;
    TForm11 *digi = nullptr;
    zvk::DigitalContactPanel *datos = nullptr;
};

TEST_F(DigitalContactTest, DoubleClickedCallFillsTheContactAndIsLookedUp)
{
    // Every show puts the reports in.
    EXPECT_EQ(main->Edit2->text(), QStringLiteral("599"));
    EXPECT_EQ(main->Edit3->text(), QStringLiteral("599"));

    digi->RichEdit1->setPlainText(QStringLiteral("CQ DE EA4XYZ EA4XYZ op juan qth madrid loc in80dk 5nn 7 k"));
    doubleClickWord(QStringLiteral("EA4XYZ"));
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("EA4XYZ"));
    EXPECT_EQ(main->Edit1->text(), QStringLiteral("EA4XYZ"));
    EXPECT_FALSE(datos->PopupMenu3->isVisible());
    EXPECT_EQ(fake.asked, QStringList{"EA4XYZ"});
    // The answer comes later; the window went on meanwhile.
    EXPECT_TRUE(digi->Edit3->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !digi->Edit3->text().isEmpty(); }));
    EXPECT_EQ(digi->Edit3->text(), QStringLiteral("JUAN"));
    EXPECT_EQ(digi->Edit4->text(), QStringLiteral("IN80DK"));
    EXPECT_EQ(digi->Edit5->text(), QStringLiteral("MADRID"));
    EXPECT_EQ(digi->Edit6->text(), QStringLiteral("SPAIN"));
    EXPECT_EQ(datos->senalrx, digi->Label9->text());

    // With a call present a double click only opens the pick menu on the word.
    digi->Edit3->clear();
    doubleClickWord(QStringLiteral("juan"));
    EXPECT_TRUE(datos->PopupMenu3->isVisible());
    EXPECT_EQ(datos->palabrarx, QStringLiteral("juan"));
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("EA4XYZ"));
    choose(QStringLiteral("Operador"));
    EXPECT_EQ(digi->Edit3->text(), QStringLiteral("JUAN"));
    doubleClickWord(QStringLiteral("in80dk"));
    choose(QStringLiteral("Locator"));
    EXPECT_EQ(digi->Edit4->text(), QStringLiteral("IN80DK"));
    doubleClickWord(QStringLiteral("madrid"));
    choose(QStringLiteral("Ciudad"));
    EXPECT_EQ(digi->Edit5->text(), QStringLiteral("MADRID"));

    // A picked call with a blank inside is stored without it; the others are emptied.
    datos->palabrarx = QStringLiteral("EA1 ABC");
    choose(QStringLiteral("Indicativo"));
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("EA1ABC"));
    EXPECT_EQ(main->Edit1->text(), QStringLiteral("EA1ABC"));
    EXPECT_TRUE(digi->Edit3->text().isEmpty());
    EXPECT_EQ(fake.asked.last(), QStringLiteral("EA1ABC"));
    // Its answer fills the emptied fields (waited for: it may come at any moment after).
    ASSERT_TRUE(waitUntil([&] { return datos->busquedas() == 0; }));
    EXPECT_EQ(digi->Edit4->text(), QStringLiteral("IN80DK"));
    // A word that cannot be a call or a locator is not taken: the fields stay as they are.
    datos->palabrarx = QStringLiteral("EA1&callsign=X");
    choose(QStringLiteral("Indicativo"));
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("EA1ABC"));
    datos->palabrarx = QStringLiteral("5nn");
    choose(QStringLiteral("Locator"));
    EXPECT_EQ(digi->Edit4->text(), QStringLiteral("IN80DK"));

    // "Limpiar" empties the receive window and the contact.
    choose(QStringLiteral("Limpiar"));
    EXPECT_TRUE(digi->RichEdit1->toPlainText().isEmpty());
    EXPECT_TRUE(digi->Edit2->text().isEmpty());
}

TEST_F(DigitalContactTest, ShortOrForeignWordsAndTheCbBandStartNoLookUp)
{
    digi->RichEdit1->setPlainText(QStringLiteral("DE EA1%41 QRZ"));
    doubleClickWord(QStringLiteral("EA1%41"));
    EXPECT_TRUE(digi->Edit2->text().isEmpty()); // not a call: nothing taken
    doubleClickWord(QStringLiteral("DE"));
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("DE")); // copied, not looked up
    EXPECT_EQ(main->Edit1->text(), QStringLiteral("DE"));
    EXPECT_TRUE(fake.asked.isEmpty());

    click(digi->datos->BtnLimpiaQSO);
    EXPECT_TRUE(digi->Edit2->text().isEmpty());
    EXPECT_TRUE(main->Edit1->text().isEmpty());
    main->ComboBox1->setCurrentText(QStringLiteral("11M"));
    ASSERT_EQ(main->ComboBox1->currentText(), QStringLiteral("11M"));
    doubleClickWord(QStringLiteral("QRZ"));
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("QRZ"));
    // The look-up is decided as the call is taken: none asked, none under way.
    EXPECT_EQ(datos->busquedas(), 0);
    EXPECT_TRUE(fake.asked.isEmpty());
}

TEST_F(DigitalContactTest, AnAnswerForAnEarlierCallFillsNothing)
{
    typeInto(digi->Edit2, QStringLiteral("ea4xyz"));
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("EA4XYZ"));
    EXPECT_EQ(main->Edit1->text(), QStringLiteral("EA4XYZ"));
    digi->Edit3->setFocus(); // leaving the call field looks it up
    EXPECT_EQ(fake.asked, QStringList{"EA4XYZ"});
    digi->Edit2->setText(QStringLiteral("EA7AAA"));
    ASSERT_TRUE(waitUntil([&] { return datos->busquedas() == 0; }));
    EXPECT_TRUE(digi->Edit3->text().isEmpty());
}

TEST_F(DigitalContactTest, PickedExchangeIsNormalised)
{
    contestLog();
    const struct { const char *in, *out; } cases[] = {{"7", "007"}, {" 12 ", "012"}, {"123", "123"}, {"a5", "A5"}};
    for (const auto &c : cases) {
        datos->palabrarx = QString::fromLatin1(c.in);
        choose(QStringLiteral("Intercambio"));
        EXPECT_EQ(digi->Edit7->text(), QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(main->Edit5->text(), QString::fromLatin1(c.out)) << c.in;
    }
    // Typed and left, the same.
    digi->Edit7->clear();
    typeInto(digi->Edit7, QStringLiteral("9"));
    digi->Edit2->setFocus();
    EXPECT_EQ(digi->Edit7->text(), QStringLiteral("009"));
    EXPECT_EQ(main->Edit5->text(), QStringLiteral("009"));
}

TEST_F(DigitalContactTest, ContestContactWithoutExchangeIsNotLogged)
{
    contestLog();
    typeInto(digi->Edit2, QStringLiteral("EA4XYZ"));
    click(digi->SpeedButton8);
    EXPECT_TRUE(zvk::DigitalContactPanel::enRojo(digi->Edit7));
    EXPECT_EQ(main->StringGrid1->rowCount(), 2);
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("EA4XYZ"));
    // Typing into it takes the red away; Enter in the field adds.
    typeInto(digi->Edit7, QStringLiteral("5"));
    EXPECT_FALSE(zvk::DigitalContactPanel::enRojo(digi->Edit7));
    pressEnter(digi->Edit7);
    ASSERT_EQ(main->StringGrid1->rowCount(), 3);
    EXPECT_EQ(main->StringGrid1->cell(col::RstR, 1), QStringLiteral("599 005"));
    EXPECT_EQ(main->StringGrid1->cell(col::RstE, 1), QStringLiteral("599 001"));
    EXPECT_TRUE(digi->Edit2->text().isEmpty());
    EXPECT_EQ(ctx.entryPanel().esmgm(), 0);
}

TEST_F(DigitalContactTest, LoggedContactReachesTheGridFileWithTheWindowsFields)
{
    digi->CBMode->setCurrentIndex(2); // RTTY/U
    typeInto(digi->Edit2, QStringLiteral("ea4xyz"));
    typeInto(digi->Edit3, QStringLiteral("pepe"));
    ASSERT_TRUE(waitUntil([&] { return datos->busquedas() == 0; }));
    digi->Edit4->setText(QStringLiteral("IN80DK"));
    digi->Edit5->setText(QStringLiteral("MADRID"));
    digi->Edit6->setText(QStringLiteral("SPAIN"));
    digi->Edit3->setText(QStringLiteral("PEPE"));
    QTest::keyClick(digi->Edit6, Qt::Key_F12);
    ASSERT_EQ(main->StringGrid1->rowCount(), 3);
    EXPECT_EQ(ctx.entryPanel().esmgm(), 0);
    for (QLineEdit *e : {digi->Edit2, digi->Edit3, digi->Edit4, digi->Edit5, digi->Edit6, digi->Edit7})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    waitFor([&] { return QFile::exists(main->rutazvd) && savedGrid()->rowCount() == 3; });
    const auto g = savedGrid();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->cell(col::Distintivo, 1), QStringLiteral("EA4XYZ"));
    EXPECT_EQ(g->cell(col::Modo, 1), QStringLiteral("RTTY"));
    EXPECT_EQ(g->cell(col::Nombre, 1), QStringLiteral("PEPE"));
    EXPECT_EQ(g->cell(col::Locator, 1), QStringLiteral("IN80DK"));
    EXPECT_EQ(g->cell(col::Direccion2, 1), QStringLiteral("MADRID"));
    EXPECT_EQ(g->cell(col::Pais, 1), QStringLiteral("SPAIN"));
    EXPECT_EQ(g->cell(col::RstR, 1), QStringLiteral("599"));

    // The same call again on the same band and mode is a duplicate: red text.
    typeInto(digi->Edit2, QStringLiteral("EA4XYZ"));
    EXPECT_EQ(main->SpeedButton1->text(), QStringLiteral("DUPE!"));
    EXPECT_TRUE(digi->Edit2->styleSheet().contains(QStringLiteral("color: red")));
    click(digi->datos->BtnLimpiaQSO);

    // A later add from the main window logs the main window's fields, not these.
    digi->Edit2->setText(QStringLiteral("EA1ZZZ"));
    digi->Edit3->setText(QStringLiteral("LUIS"));
    main->Edit1->setText(QStringLiteral("EA7AAA"));
    main->SpeedButton1->click();
    ASSERT_EQ(main->StringGrid1->rowCount(), 4);
    EXPECT_EQ(main->StringGrid1->cell(col::Distintivo, 2), QStringLiteral("EA7AAA"));
    EXPECT_TRUE(main->StringGrid1->cell(col::Nombre, 2).isEmpty());
    EXPECT_EQ(digi->Edit3->text(), QStringLiteral("LUIS"));
}

TEST_F(DigitalContactTest, RefusedAddKeepsTheFieldsAndResetsTheFlag)
{
    main->Edit2->clear(); // no received report: the main window refuses the contact
    typeInto(digi->Edit2, QStringLiteral("EA4XYZ"));
    digi->Edit3->setText(QStringLiteral("PEPE"));
    click(digi->SpeedButton8);
    EXPECT_EQ(main->StringGrid1->rowCount(), 2);
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("EA4XYZ"));
    EXPECT_EQ(digi->Edit3->text(), QStringLiteral("PEPE"));
    EXPECT_EQ(ctx.entryPanel().esmgm(), 0);

    // Once the report is there the main window's own add logs its own call alone.
    main->Edit2->setText(QStringLiteral("599"));
    main->Edit1->setText(QStringLiteral("EA7AAA"));
    main->SpeedButton1->click();
    ASSERT_EQ(main->StringGrid1->rowCount(), 3);
    EXPECT_EQ(main->StringGrid1->cell(col::Distintivo, 1), QStringLiteral("EA7AAA"));
    EXPECT_TRUE(main->StringGrid1->cell(col::Nombre, 1).isEmpty());
}

TEST_F(DigitalContactTest, WithoutAnOpenLogNothingIsAddedAndTheOperatorIsTold)
{
    main->ProcesarLog1->setEnabled(false);
    typeInto(digi->Edit2, QStringLiteral("EA4XYZ"));
    digi->Edit3->setText(QStringLiteral("PEPE"));
    pressEnter(digi->Edit3);
    EXPECT_TRUE(prompter.messages.contains(QString::fromUtf8("No hay ningún log abierto.")));
    EXPECT_EQ(main->StringGrid1->rowCount(), 2);
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("EA4XYZ"));
    EXPECT_EQ(digi->Edit3->text(), QStringLiteral("PEPE"));
    EXPECT_EQ(ctx.entryPanel().esmgm(), 0);
}

TEST_F(DigitalContactTest, LookUpGoesToTheCallbooksOfTheLogBookEncoded)
{
    // The program's callbooks over the local stand-in services, HamQTH logged in.
    CallbookServer server;
    zvk::callbook::Client client(settingsFor(server));
    client.online = [] { return true; };
    zvk::callbook::Callbooks callbooks(ctx.logBook(), client);
    callbooks.registerFollowOns();
    callbooks.setSession(zvk::callbook::Service::HamQth, QString::fromLatin1(CallbookServer::kHamQthSession));

    digi->RichEdit1->setPlainText(QStringLiteral("CQ DE OK7MT/P OK7MT K"));
    doubleClickWord(QStringLiteral("OK7MT/P"));
    EXPECT_EQ(digi->Edit2->text(), QStringLiteral("OK7MT/P"));
    ASSERT_TRUE(waitUntil([&] { return datos->busquedas() == 0; }, 30000));
    ASSERT_EQ(server.stub.requests.size(), 1);
    EXPECT_TRUE(server.stub.requests[0].rawTarget.contains("callsign=OK7MT%2FP"))
        << server.stub.requests[0].rawTarget.toStdString();
    EXPECT_TRUE(digi->Edit3->text().isEmpty()); // not found: nothing

    click(datos->BtnLimpiaQSO);
    doubleClickWord(QStringLiteral("OK7MT "));
    ASSERT_TRUE(waitUntil([&] { return datos->busquedas() == 0; }, 30000));
    EXPECT_EQ(digi->Edit3->text(), QStringLiteral("PETR"));
    EXPECT_EQ(digi->Edit4->text(), QStringLiteral("JO70GG"));
    EXPECT_EQ(digi->Edit5->text(), QStringLiteral("NERATOVICE"));
    EXPECT_EQ(digi->Edit6->text(), QStringLiteral("CZECH REPUBLIC"));
}

TEST_F(DigitalContactTest, EmptyCallTurnsRed)
{
    digi->RichEdit1->setFocus();
    QTest::keyClick(digi->RichEdit1, Qt::Key_Return); // Enter in the receive window adds
    EXPECT_TRUE(zvk::DigitalContactPanel::enRojo(digi->Edit2));
    EXPECT_EQ(main->StringGrid1->rowCount(), 2);
}

} // namespace
