// The contact editor, driven through its shown window: opening from the log grid, every
// column's round trip, the checks, frequency to band, comments, award references and the
// callbooks' "Descargar Info".
#include "support/logbook_setup.h"
#include "core/contact_editing.h"
#include "core/entry_panel_model.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/windows/contact_editor.h"
#include "core/windows/main_window.h"
#include "support/typing.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace col = zvk::logcol;
using zvktest::waitFor;

namespace {

// A callbook service for the editor that answers later, as the real one does.
struct FakeRefetch : zvk::CallbookRefetch
{
    bool isConnected = true;
    zvk::CallbookValues answer;
    QStringList asked;
    std::shared_ptr<int> answered = std::make_shared<int>(0); // answers handed back so far
    bool connected() const override { return isConnected; }
    void fetch(const QString &call, std::function<void(const zvk::CallbookValues &)> done) override
    {
        asked << call;
        QTimer::singleShot(50, [done, a = answer, n = answered] {
            done(a);
            ++*n;
        });
    }
};

void retype(QWidget *w, const QString &text)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace);
    QTest::keyClicks(w, text);
}

} // namespace

class ContactEditorTest : public zvktest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QDir().mkpath(temp.file("logs"));
        temp.write("diplomas.zvk", "DME\r\nDPE\r\n");
        w = std::make_unique<TForm1>();
        w->conectaLibros(); // the main window follows what the editor asks it to show
        editor = new TForm5(w.get());
        w->rutazvd = temp.file("logs/LOG.zvd");
        zvktest::rewriteLog(w->logBook(), [&](zvk::StringGrid &g) {
            g.setRowCount(4);
            const QStringList first = {"00001", "EA1AAA", "10:05", "2024/01/02", "20M", "SSB", "59", "57", "281", "EU",
                                       "14", "37", "EA1OP", "1704189900", "N", "Y", "Bureau", "N", "Y", "PEPE",
                                       "CALLE 1", "LEON", "24001", "SPAIN", "IN62", "PEPE@X.ES", "Bureau",
                                       "linea1\\nlinea2", "1 @ DME+2 @ DPE", "14200"};
            for (int c = 0; c < first.size(); ++c)
                g.setCell(c, 1, first[c]);
            g.setCell(col::Numeral, 2, "00002");
            g.setCell(col::Distintivo, 2, "EA2BBB");
        });
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        WindowTest::TearDown();
    }
    void openRow(int row)
    {
        const QModelIndex idx = w->StringGrid1->index(row, 1);
        const QRect cellRect = w->StringGrid1View->visualRect(idx);
        QTest::mouseClick(w->StringGrid1View->viewport(), Qt::LeftButton, {}, cellRect.center());
        QTest::mouseDClick(w->StringGrid1View->viewport(), Qt::LeftButton, {}, cellRect.center());
        waitFor([&] { return editor->isVisible(); });
        ASSERT_TRUE(editor->isVisible());
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor, 2000));
    }
    QString cell(int c, int r) const { return w->StringGrid1->cell(c, r); }
    void save() { QTest::mouseClick(editor->SpeedButton2, Qt::LeftButton); }

    std::unique_ptr<TForm1> w;
    TForm5 *editor = nullptr;
};

TEST_F(ContactEditorTest, OpensFromTheGridWithTheContactsValues)
{
    openRow(1);
    EXPECT_EQ(editor->filaconsulta, 1);
    EXPECT_EQ(editor->PageControl1->currentIndex(), 0);
    EXPECT_EQ(editor->Edit1->text(), QStringLiteral("EA1AAA"));
    EXPECT_EQ(editor->MaskEdit1->text(), QStringLiteral("10:05"));
    EXPECT_EQ(editor->MaskEdit2->text(), QStringLiteral("2024/01/02"));
    EXPECT_EQ(editor->ComboBox1->currentText(), QStringLiteral("20M"));
    EXPECT_EQ(editor->Edit2->text(), QStringLiteral("57"));
    EXPECT_EQ(editor->Edit3->text(), QStringLiteral("59"));
    EXPECT_FALSE(editor->CheckBox1->isChecked());
    EXPECT_TRUE(editor->CheckBox2->isChecked());
    EXPECT_EQ(editor->ComboBox3->currentText(), QStringLiteral("Bureau"));
    EXPECT_TRUE(editor->CheckBox4->isChecked());
    EXPECT_EQ(editor->Edit10->text(), QStringLiteral("IN62"));
    EXPECT_EQ(editor->Memo3->toPlainText(), QStringLiteral("linea1\nlinea2"));
    ASSERT_EQ(editor->ListBox1->count(), 2); // a cell without a final "+" keeps both
    EXPECT_EQ(editor->ListBox1->item(1)->text(), QStringLiteral("2 @ DPE"));
    QTest::mouseClick(editor->SpeedButton1, Qt::LeftButton); // "&Cancelar" writes nothing
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(cell(col::Diplomas, 1), QStringLiteral("1 @ DME+2 @ DPE"));
}

TEST_F(ContactEditorTest, EveryColumnRoundTripsAndIsSaved)
{
    openRow(2);
    retype(editor->Edit1, "ea3xyz");
    retype(editor->MaskEdit1, "2359");
    retype(editor->MaskEdit2, "20231231");
    retype(editor->Edit2, "44");
    retype(editor->Edit3, "55");
    retype(editor->ComboBox2->lineEdit(), "cw");
    retype(editor->Edit14, "7010");
    QTest::keyClick(editor->Edit14, Qt::Key_Tab); // leaving the frequency sets the band
    retype(editor->Edit4, "ea3op");
    editor->PageControl1->setCurrentIndex(1);
    for (QCheckBox *box : {editor->CheckBox1, editor->CheckBox3})
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); // on its square
    editor->ComboBox3->setCurrentIndex(editor->ComboBox3->findText("En Mano"));
    editor->PageControl1->setCurrentIndex(2);
    const std::pair<QLineEdit *, const char *> fields[] = {
        {editor->Edit5, "Ana"},  {editor->Edit6, "Rua 2"},   {editor->Edit7, "Vigo"},   {editor->Edit8, "360019"},
        {editor->Edit9, "ES"},   {editor->Edit10, "IN52PE7"}, {editor->Edit11, "a@b.es"}, {editor->Edit12, "LoTW"}};
    for (const auto &[f, text] : fields)
        retype(f, QString::fromLatin1(text));
    editor->PageControl1->setCurrentIndex(3);
    editor->Memo3->setFocus();
    QTest::keyClicks(editor->Memo3, "uno");
    QTest::keyClick(editor->Memo3, Qt::Key_Return); // a line break, not a save
    QTest::keyClicks(editor->Memo3, "dos");
    ASSERT_TRUE(editor->isVisible());
    editor->PageControl1->setCurrentIndex(4);
    editor->ComboBox4->setCurrentIndex(editor->ComboBox4->findText("DPE"));
    zvktest::typeInto(editor->Edit13, "77");
    QTest::keyClick(editor->Edit13, Qt::Key_Return); // adds the reference
    ASSERT_TRUE(editor->isVisible());
    save();
    EXPECT_FALSE(editor->isVisible());

    EXPECT_EQ(cell(col::Numeral, 2), QStringLiteral("00002"));
    EXPECT_EQ(cell(col::Distintivo, 2), QStringLiteral("EA3XYZ"));
    EXPECT_EQ(cell(col::UTC, 2), QStringLiteral("23:59"));
    EXPECT_EQ(cell(col::Fecha, 2), QStringLiteral("2023/12/31"));
    EXPECT_EQ(cell(col::UNIX, 2), QStringLiteral("1704067140"));
    EXPECT_EQ(cell(col::Banda, 2), QStringLiteral("40M"));
    EXPECT_EQ(cell(col::Modo, 2), QStringLiteral("CW"));
    EXPECT_EQ(cell(col::RstE, 2), QStringLiteral("55"));
    EXPECT_EQ(cell(col::RstR, 2), QStringLiteral("44"));
    EXPECT_EQ(cell(col::Operador, 2), QStringLiteral("EA3OP"));
    EXPECT_EQ(cell(col::QslEnv, 2), QStringLiteral("Y"));
    EXPECT_EQ(cell(col::QslRec, 2), QStringLiteral("N"));
    EXPECT_EQ(cell(col::QslVia, 2), QStringLiteral("En Mano"));
    EXPECT_EQ(cell(col::EqslEn, 2), QStringLiteral("Y"));
    EXPECT_EQ(cell(col::EqslRc, 2), QStringLiteral("N"));
    EXPECT_EQ(cell(col::Nombre, 2), QStringLiteral("Ana"));
    EXPECT_EQ(cell(col::Direccion1, 2), QStringLiteral("Rua 2"));
    EXPECT_EQ(cell(col::Direccion2, 2), QStringLiteral("Vigo"));
    EXPECT_EQ(cell(col::CP, 2), QStringLiteral("36001")); // five typed characters at most
    EXPECT_EQ(cell(col::Pais, 2), QStringLiteral("ES"));
    EXPECT_EQ(cell(col::Locator, 2), QStringLiteral("IN52PE"));
    EXPECT_EQ(cell(col::Email, 2), QStringLiteral("a@b.es"));
    EXPECT_EQ(cell(col::QslInfo, 2), QStringLiteral("LoTW"));
    EXPECT_EQ(cell(col::Comentarios, 2), QStringLiteral("uno\\ndos"));
    EXPECT_EQ(cell(col::Diplomas, 2), QStringLiteral("77 @ DPE+"));
    EXPECT_EQ(cell(col::Frecuencia, 2), QStringLiteral("7010"));
    EXPECT_EQ(cell(col::Distintivo, 1), QStringLiteral("EA1AAA")); // the other contact untouched
    EXPECT_EQ(w->ListBox1->palette().color(QPalette::Text), QColor(0, 128, 0));
    EXPECT_EQ(w->SpeedButton1->text(), QString::fromUtf8("&Añadir QSO"));

    // The grid file holds one line per cell; reopening shows the comment on two lines.
    zvk::StringGrid onDisk(col::kCount, 2);
    ASSERT_TRUE(zvk::gridfile::load(onDisk, w->rutazvd).ok());
    EXPECT_EQ(onDisk.cell(col::Comentarios, 2), QStringLiteral("uno\\ndos"));
    EXPECT_EQ(onDisk.cell(col::Distintivo, 2), QStringLiteral("EA3XYZ"));
    openRow(2);
    EXPECT_EQ(editor->Memo3->toPlainText(), QStringLiteral("uno\ndos"));
}

TEST_F(ContactEditorTest, SavingUnchangedMakesEmptyFlagsN)
{
    openRow(2);
    editor->Edit2->setText("59");
    editor->Edit3->setText("59");
    editor->MaskEdit1->setText("12:00");
    editor->MaskEdit2->setText("2024/05/06");
    save();
    ASSERT_FALSE(editor->isVisible());
    for (int c : {col::QslEnv, col::QslRec, col::EqslEn, col::EqslRc})
        EXPECT_EQ(cell(c, 2), QStringLiteral("N")) << c;
    EXPECT_EQ(cell(col::Diplomas, 2), QString());
}

TEST_F(ContactEditorTest, UncheckingQslReceivedLowersTheCardCounter)
{
    w->dameconfirmados();
    const int before = w->Label59->text().toInt();
    openRow(1);
    editor->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(editor->CheckBox2, Qt::LeftButton, {}, QPoint(8, editor->CheckBox2->height() / 2));
    ASSERT_FALSE(editor->CheckBox2->isChecked());
    save();
    EXPECT_EQ(cell(col::QslRec, 1), QStringLiteral("N"));
    EXPECT_EQ(w->Label59->text().toInt(), before - 1);
}

TEST_F(ContactEditorTest, MarksSetElsewhereShowInTheOpenEditorAndSurviveItsSave)
{
    openRow(2);
    ASSERT_FALSE(editor->CheckBox1->isChecked());
    // A card mailed and an eQSL confirmation marked for the open contact, another row too.
    ASSERT_TRUE(w->logBook().markQsl(2, col::QslEnv));
    ASSERT_TRUE(w->logBook().markQsl(2, col::EqslRc));
    ASSERT_TRUE(zvktest::setField(w->logBook(), col::QslRec, 1, "N"));
    EXPECT_TRUE(editor->CheckBox1->isChecked());
    EXPECT_TRUE(editor->CheckBox4->isChecked());
    EXPECT_FALSE(editor->CheckBox2->isChecked());
    save();
    EXPECT_EQ(cell(col::QslEnv, 2), QStringLiteral("Y"));
    EXPECT_EQ(cell(col::EqslRc, 2), QStringLiteral("Y"));
}

// The entity saved with a contact is the one of the call and band as saved: the main
// window's contact panel may show another call (the operator typed one there while the
// contact was reopened unchanged), and that call's entity must not be written.
TEST_F(ContactEditorTest, SavedEntityIsTheEditedCallsNotTheOneTheMainWindowShows)
{
    temp.write("dxfile.dat", "Spain:14:37:EU:40.4:3.7:-1:EA:EA;\r\nGermany:14:28:EU:51:-10:-1:DL:DL;\r\n");
    zvk::ReferenceTables &tables = w->logBook().tables();
    ASSERT_TRUE(tables.loadPrefixes(temp.file("dxfile.dat")));
    const zvk::datosindi germany = tables.damedatosindi(QStringLiteral("DL1ABC"));
    const zvk::datosindi spain = tables.damedatosindi(QStringLiteral("EA1ZZZ"));
    ASSERT_NE(germany.dxcc, spain.dxcc);

    openRow(1);
    retype(editor->Edit1, "dl1abc");
    // The main window shows the call as it is typed in the editor.
    EXPECT_EQ(w->Label22->text(), germany.dxcc);
    save();
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(cell(col::DXCC, 1), germany.dxcc);
    EXPECT_EQ(cell(col::Cont, 1), germany.conti);
    EXPECT_EQ(cell(col::CQ, 1), germany.cq);
    EXPECT_EQ(cell(col::ITU, 1), germany.itu);

    // The German contact reopened; while it is open another part of the program writes a
    // Spanish call into the entry panel (a cluster spot), so the main window shows Spain.
    // Saved as it is, the contact keeps its own entity.
    openRow(1);
    zvk::app().entryPanel().setCall(QStringLiteral("EA1ZZZ"));
    ASSERT_EQ(w->Label22->text(), spain.dxcc);
    save();
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(cell(col::DXCC, 1), germany.dxcc);
    EXPECT_EQ(cell(col::ITU, 1), germany.itu);
}

TEST_F(ContactEditorTest, ChecksKeepTheEditorOpenAndWriteNothing)
{
    struct Case
    {
        const char *what;
        std::function<void(TForm5 *)> spoil;
        QLineEdit *TForm5::*redField;
    };
    const Case cases[] = {
        {"short call", [](TForm5 *e) { retype(e->Edit1, "EA"); }, &TForm5::Edit1},
        {"short received report", [](TForm5 *e) { retype(e->Edit2, "5"); }, &TForm5::Edit2},
        {"short sent report", [](TForm5 *e) { retype(e->Edit3, ""); }, &TForm5::Edit3},
        {"bad date", [](TForm5 *e) { retype(e->MaskEdit2, "20240230"); }, nullptr},
        {"bad time", [](TForm5 *e) { retype(e->MaskEdit1, "2561"); }, nullptr},
        {"frequency not a number", [](TForm5 *e) { retype(e->Edit14, "14,2"); }, nullptr},
    };
    for (const Case &c : cases) {
        openRow(1);
        c.spoil(editor);
        save();
        EXPECT_TRUE(editor->isVisible()) << c.what;
        EXPECT_EQ(cell(col::Distintivo, 1), QStringLiteral("EA1AAA")) << c.what;
        EXPECT_EQ(cell(col::UTC, 1), QStringLiteral("10:05")) << c.what;
        if (c.redField) {
            QLineEdit *f = editor->*c.redField;
            EXPECT_EQ(f->palette().color(QPalette::Base), QColor(Qt::red)) << c.what;
        }
        QTest::mouseClick(editor->SpeedButton1, Qt::LeftButton);
    }
    EXPECT_FALSE(QFile::exists(w->rutazvd));
}

TEST_F(ContactEditorTest, FrequencyAndBand)
{
    openRow(1);
    struct Case
    {
        const char *typed;
        const char *band;
    };
    for (const Case &c : {Case{"7100", "40M"}, Case{"1900", "160M"}, Case{"1296000", "23CM"}, Case{"27155", "11M"},
                         Case{"7250", "40M"}, Case{"2700", "40M"}}) {
        retype(editor->Edit14, QString::fromLatin1(c.typed));
        QTest::keyClick(editor->Edit14, Qt::Key_Tab);
        EXPECT_EQ(editor->ComboBox1->currentText(), QString::fromLatin1(c.band)) << c.typed;
    }
    retype(editor->Edit14, "7100");
    QTest::keyClick(editor->Edit14, Qt::Key_Period);
    EXPECT_EQ(prompter.messages.last(), QString::fromLatin1(TForm5::kNoDots));
    EXPECT_EQ(editor->Edit14->text(), QStringLiteral("7100.")); // the key is still typed
    // Choosing a band from its list empties the frequency.
    editor->ComboBox1->setFocus();
    QTest::keyClick(editor->ComboBox1, Qt::Key_Down);
    editor->ComboBox1->activated(editor->ComboBox1->currentIndex());
    EXPECT_EQ(editor->Edit14->text(), QString());
}

TEST_F(ContactEditorTest, AwardList)
{
    openRow(1);
    editor->PageControl1->setCurrentIndex(4);
    prompter.inputs.push_back(QStringLiteral("WAS"));
    QTest::mouseClick(editor->SpeedButton7, Qt::LeftButton);
    EXPECT_EQ(editor->diplomas, (QStringList{"DME", "DPE", "WAS"}));
    EXPECT_EQ(temp.read("diplomas.zvk"), QByteArray("DME\r\nDPE\r\nWAS\r\n"));
    EXPECT_EQ(editor->ComboBox4->findText("WAS"), 2);
    prompter.inputs.push_back(QStringLiteral(""));
    QTest::mouseClick(editor->SpeedButton7, Qt::LeftButton); // an empty name adds nothing
    EXPECT_EQ(editor->diplomas.size(), 3);

    // Add without choosing anything still makes an entry.
    QTest::mouseClick(editor->SpeedButton6, Qt::LeftButton);
    ASSERT_EQ(editor->ListBox1->count(), 3);
    EXPECT_EQ(editor->ListBox1->item(2)->text(), QStringLiteral(" @ "));

    // Edit the first entry, delete the second (answered No, then Yes).
    editor->ListBox1->setCurrentRow(0);
    prompter.inputs.push_back(QStringLiteral("9"));
    prompter.inputs.push_back(QStringLiteral("WAS"));
    editor->EditarEntrada1->trigger();
    EXPECT_EQ(editor->ListBox1->item(0)->text(), QStringLiteral("9 @ WAS"));
    editor->ListBox1->setCurrentRow(1);
    prompter.yesNoAnswers.push_back(false);
    editor->EliminarEntrada1->trigger();
    EXPECT_EQ(editor->ListBox1->count(), 3);
    prompter.yesNoAnswers.push_back(true);
    editor->EliminarEntrada1->trigger();
    EXPECT_EQ(editor->ListBox1->count(), 2);
    EXPECT_EQ(prompter.messages.last(), QString::fromUtf8("¿De verdad quieres borrar esta referencia?"));
    save();
    EXPECT_EQ(cell(col::Diplomas, 1), QStringLiteral("9 @ WAS+ @ +"));
}

TEST_F(ContactEditorTest, DescargarInfoFillsTheFieldsByTheCallbookRules)
{
    FakeRefetch fake;
    fake.answer = {{col::Nombre, "FRED", false}, {col::CP, "85255", false}, {col::Locator, "DM32AF", true},
                   {col::QslInfo, "LoTW+eQSL", true}, {col::Email, "F@Q.COM", false}};
    w->logBook().followOns().setCallbookRefetch(&fake);
    openRow(1);
    editor->PageControl1->setCurrentIndex(2);
    QTest::mouseClick(editor->SpeedButton4, Qt::LeftButton);
    // Connected: the fields are emptied first, but not the locator.
    EXPECT_EQ(editor->Edit5->text(), QString());
    EXPECT_EQ(editor->Edit10->text(), QStringLiteral("IN62"));
    waitFor([&] { return !editor->Edit5->text().isEmpty(); });
    EXPECT_EQ(fake.asked, QStringList{"EA1AAA"});
    EXPECT_EQ(editor->Edit5->text(), QStringLiteral("FRED"));
    EXPECT_EQ(editor->Edit8->text(), QStringLiteral("85255"));
    EXPECT_EQ(editor->Edit10->text(), QStringLiteral("DM32AF"));
    EXPECT_EQ(editor->Edit12->text(), QStringLiteral("LoTW+eQSL"));
    EXPECT_EQ(editor->Edit6->text(), QString()); // emptied, nothing came for it

    // Not connected: nothing is emptied, values go only into empty fields.
    fake.isConnected = false;
    editor->Edit5->setText("PEPE");
    editor->Edit11->clear();
    QTest::mouseClick(editor->SpeedButton4, Qt::LeftButton);
    waitFor([&] { return !editor->Edit11->text().isEmpty(); });
    EXPECT_EQ(editor->Edit5->text(), QStringLiteral("PEPE"));
    EXPECT_EQ(editor->Edit11->text(), QStringLiteral("F@Q.COM"));

    // An answer that comes after the editor was closed is dropped.
    QTest::mouseClick(editor->SpeedButton4, Qt::LeftButton);
    QTest::mouseClick(editor->SpeedButton1, Qt::LeftButton);
    editor->Edit5->setText("KEPT");
    waitFor([&] { return *fake.answered == int(fake.asked.size()); });
    ASSERT_EQ(*fake.answered, int(fake.asked.size()));
    EXPECT_EQ(editor->Edit5->text(), QStringLiteral("KEPT"));

    // On "11M" nothing is asked.
    openRow(1);
    editor->ComboBox1->setEditText("11M");
    const auto asked = fake.asked.size();
    QTest::mouseClick(editor->SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(fake.asked.size(), asked);
    w->logBook().followOns().setCallbookRefetch(nullptr);
}
