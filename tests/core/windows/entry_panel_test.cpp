#include "support/qt_printers.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/logbook.h"
#include "core/rig_link.h"
#include "core/windows/about_window.h"
#include "core/windows/column_chooser_window.h"
#include "core/windows/earlier_contacts_window.h"
#include "core/windows/main_window.h"
#include "core/windows/reference_tables_window.h"
#include "platform/ini_file.h"
#include "support/typing.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <stdexcept>


namespace col = zvk::logcol;

namespace {

// A later subsystem whose UDP step fails.
struct FailingUdp : zvk::UdpForwardingFollowOn
{
    bool forwarding() const override { return true; }
    void forward(const zvk::AddedContact &) override { throw std::runtime_error("red caída"); }
};

// A station link whose question lets events run (here: a second press).
struct PressingStationLink : zvk::StationLinkFollowOn
{
    std::function<void()> onAsk;
    bool synchronising() const override
    {
        onAsk();
        return false;
    }
    void sendContact(const zvk::AddedContact &) override {}
};

} // namespace

class EntryPanelTest : public zvktest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QDir().mkpath(temp.file("logs"));
        w = std::make_unique<TForm1>();
        chooser = std::make_unique<TForm37>(w.get());
        earlier = std::make_unique<TForm17>(w.get());
        w->rutazvd = zvd();
        w->Panel3->setEnabled(true);
        w->CheckBox1->setChecked(false);
        w->MaskEdit1->setText("14:07");
        w->MaskEdit2->setText("2024/03/05");
        // The shipped reference tables give the entity of each typed call.
        folder->prepare(QString::fromUtf8(ZVK_SOURCE_DATA_DIR));
        tables = std::make_unique<TForm2>(w.get());
        ctx.forms.Form2 = tables.get();
        tables->FormCreate();
    }
    void TearDown() override
    {
        ctx.forms.Form2 = nullptr;
        tables.reset();
        earlier.reset();
        chooser.reset();
        w.reset();
        WindowTest::TearDown();
    }
    QString zvd() const { return temp.file("logs/prueba.zvd"); }
    // The grid file as saved on disk (empty grid when there is none).
    std::unique_ptr<zvk::StringGrid> savedGrid() const
    {
        auto g = std::make_unique<zvk::StringGrid>(1, 1);
        zvk::gridfile::load(*g, zvd());
        return g;
    }
    void addContact(const QString &call)
    {
        zvktest::typeInto(w->Edit1, call);
        zvktest::pressEnter(w->Edit1); // to the received report
        zvktest::pressEnter(w->Edit2); // to the sent report
        zvktest::pressEnter(w->Edit3); // add
    }

    std::unique_ptr<TForm1> w;
    std::unique_ptr<TForm37> chooser;
    std::unique_ptr<TForm17> earlier;
    std::unique_ptr<TForm2> tables;
};

TEST_F(EntryPanelTest, TypedContactEndsUpSavedInTheGridFile)
{
    addContact("ea4abc");
    ASSERT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_EQ(w->StringGrid1->cell(col::Distintivo, 1), "EA4ABC");
    EXPECT_EQ(w->StringGrid1->cell(col::Numeral, 2), ">>");
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_EQ(w->StatusBar1->panelText(5), QString::fromUtf8("QSO añadido (EA4ABC)"));
    EXPECT_EQ(w->Label37->text(), "1");
    EXPECT_EQ(w->progresivo, 2);
    zvktest::waitFor([&] { return QFile::exists(zvd()); });
    const auto gp = savedGrid();
    const zvk::StringGrid &g = *gp;
    ASSERT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(col::Numeral, 1), "00001");
    EXPECT_EQ(g.cell(col::Distintivo, 1), "EA4ABC");
    EXPECT_EQ(g.cell(col::Fecha, 1), "2024/03/05");
    EXPECT_EQ(g.cell(col::UTC, 1), "14:07");
    EXPECT_EQ(g.cell(col::Banda, 1), "40M");
    EXPECT_EQ(g.cell(col::DXCC, 1), "EA");
    // The first contact fits the columns and hides the UNIX column.
    EXPECT_EQ(w->StringGrid1->colWidth(col::UNIX), 0);

    // The next call on the same band and mode is flagged while typing; the list shows it.
    zvktest::typeInto(w->Edit1, "EA4");
    EXPECT_EQ(w->SpeedButton1->text(), "DUPE!");
    ASSERT_EQ(w->ListBox1->model()->rowCount(), 1);
    EXPECT_EQ(w->ListBox1->model()->index(0, 0).data().toString(), "EA4ABC");
    // Another mode clears the flag.
    w->ComboBox2->setCurrentText("CW");
    w->ComboBox2Change();
    EXPECT_EQ(w->SpeedButton1->text(), QString::fromUtf8("&Añadir QSO"));
    EXPECT_EQ(w->Edit2->text(), "599");
}

TEST_F(EntryPanelTest, ValidationFailuresLeaveFieldsRedAndAddNothing)
{
    zvktest::typeInto(w->Edit1, "EA4ABC");
    w->Edit2->setText("5");
    w->SpeedButton1->click();
    EXPECT_TRUE(zvk::isRed(w->Edit2));
    EXPECT_EQ(w->StringGrid1->rowCount(), 2);

    w->Edit2->setText("59");
    EXPECT_FALSE(zvk::isRed(w->Edit2)); // a change clears it
    w->Edit1->clear();
    w->SpeedButton1->click();
    EXPECT_TRUE(zvk::isRed(w->Edit1));
    EXPECT_EQ(w->StringGrid1->rowCount(), 2);

    // An incomplete date adds nothing and says nothing.
    zvktest::typeInto(w->Edit1, "EA4ABC");
    EXPECT_FALSE(zvk::isRed(w->Edit1));
    w->MaskEdit2->setText("2024/0");
    w->SpeedButton1->click();
    EXPECT_EQ(w->StringGrid1->rowCount(), 2);
    EXPECT_TRUE(prompter.messages.isEmpty());
    QApplication::processEvents();
    EXPECT_FALSE(QFile::exists(zvd()));
}

TEST_F(EntryPanelTest, FailingFollowOnStepStillSavesTheContact)
{
    FailingUdp udp;
    w->logBook().followOns().setUdpForwarding(&udp);
    addContact("EA4ABC");
    ASSERT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_EQ(w->StringGrid1->cell(col::Numeral, 2), ">>");
    zvktest::waitFor([&] { return QFile::exists(zvd()); });
    EXPECT_EQ(savedGrid()->cell(col::Distintivo, 1), "EA4ABC");
    w->logBook().followOns().setUdpForwarding(nullptr);
}

TEST_F(EntryPanelTest, DoublePressAddsOnce)
{
    // A press while the first is still running (a step that lets a press through).
    int inner = 0;
    PressingStationLink link;
    link.onAsk = [&] {
        ++inner;
        w->SpeedButton1->click();
    };
    w->logBook().followOns().setStationLink(&link);
    zvktest::typeInto(w->Edit1, "EA4ABC");
    w->SpeedButton1->click();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(w->StringGrid1->rowCount(), 3);
    // A second press right after: the call field is empty, nothing more is added.
    w->logBook().followOns().setStationLink(nullptr);
    w->SpeedButton1->click();
    EXPECT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_TRUE(zvk::isRed(w->Edit1));
}

TEST_F(EntryPanelTest, PressFromAnotherThreadAddsOnTheWindowThread)
{
    w->Edit1->setText("EA4ABC");
    std::unique_ptr<QThread> t(QThread::create([&] { w->SpeedButton1Click(); }));
    t->start();
    t->wait();
    EXPECT_EQ(w->StringGrid1->rowCount(), 2);
    zvktest::waitFor([&] { return w->StringGrid1->rowCount() == 3; });
    EXPECT_EQ(w->StringGrid1->cell(col::Distintivo, 1), "EA4ABC");
}

TEST_F(EntryPanelTest, SortingEveryItemBothWaysKeepsTheEntryRowLast)
{
    for (const char *c : {"K1AB", "ea1a", "DL1XX", "EA1A", "9A1A"})
        addContact(c);
    ASSERT_EQ(w->StringGrid1->rowCount(), 7);
    EXPECT_TRUE(w->ComboBox4->isEnabled());
    for (int item = 0; item < w->ComboBox4->count(); ++item)
        for (int dir : {0, 1}) {
            w->ComboBox5->setCurrentIndex(dir);
            w->ComboBox4->setCurrentIndex(item);
            w->ComboBox4Change();
            EXPECT_EQ(w->StringGrid1->cell(col::Numeral, 6), ">>") << item;
            EXPECT_EQ(w->StringGrid1->rowCount(), 7);
            EXPECT_EQ(w->ComboBox5->isEnabled(), item < 10) << item;
        }
    // By call, descending.
    w->ComboBox5->setCurrentIndex(1);
    w->ComboBox4->setCurrentIndex(2);
    w->ComboBox4Change();
    EXPECT_EQ(w->StringGrid1->cell(col::Distintivo, 1), "K1AB");
    EXPECT_EQ(w->StringGrid1->cell(col::Distintivo, 5), "9A1A");
    // The next contact after the sort still gets a new number.
    addContact("F4AAA");
    EXPECT_EQ(w->StringGrid1->cell(col::Numeral, 6), "00006");
}

TEST_F(EntryPanelTest, EarlierContactsWindowListsEveryContactOfTheCall)
{
    for (const char *c : {"EA4ABC", "DL1XX", "EA4ABC", "EA4ABC"})
        addContact(c);
    zvktest::typeInto(w->Edit6, "EA4");
    ASSERT_EQ(w->ListBox1->model()->rowCount(), 3);
    w->ListBox1->setCurrentIndex(w->ListBox1->model()->index(0, 0));
    w->ListBox1DblClick();
    EXPECT_EQ(earlier->windowTitle(), "QSO`s con: EA4ABC");
    ASSERT_EQ(earlier->StringGrid1->rowCount(), 4);
    EXPECT_EQ(earlier->StringGrid1->cell(5, 1), "3");
    EXPECT_TRUE(earlier->StringGrid1->cell(0, 3).isEmpty());
    EXPECT_EQ(w->StringGrid1->row(), 1);
    earlier->StringGrid1DblClick(2);
    EXPECT_EQ(w->StringGrid1->row(), 4);
    // Entering the search field empties it.
    w->Edit6Enter();
    EXPECT_TRUE(w->Edit6->text().isEmpty());
}

TEST_F(EntryPanelTest, MarksCountersStatisticsAndDelete)
{
    for (const char *c : {"EA4ABC", "DL1XX"})
        addContact(c);
    w->StringGrid1->setRow(1);
    w->QSLRecibida1Click();
    w->QSLRecibida1Click();
    w->eQSLRecibida1Click();
    w->StringGrid1->setRow(2);
    w->QSLEnviada1Click();
    EXPECT_EQ(w->Label59->text(), "1");
    EXPECT_EQ(w->Label58->text(), "1");
    EXPECT_EQ(w->Label57->text(), "2");
    EXPECT_EQ(w->Label65->text(), "1");
    EXPECT_EQ(w->Label61->text(), "1");
    EXPECT_EQ(savedGrid()->cell(col::QslRec, 1), "Y");
    // The entry row is never marked.
    w->StringGrid1->setRow(3);
    w->QSLEnviada1Click();
    EXPECT_TRUE(w->StringGrid1->cell(col::QslEnv, 3).isEmpty());

    // Delete asks; No keeps the contact.
    w->StringGrid1->setRow(1);
    prompter.yesNoAnswers = {false};
    w->ImportarCabrillo1Click();
    EXPECT_EQ(w->StringGrid1->rowCount(), 4);
    prompter.yesNoAnswers = {true, true};
    w->ImportarCabrillo1Click();
    EXPECT_EQ(prompter.messages.back(), QString::fromUtf8("¿De verdad quieres borrar este contacto?"));
    EXPECT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_EQ(w->Label37->text(), "1");
    w->StringGrid1->setRow(1);
    w->ImportarCabrillo1Click();
    EXPECT_EQ(w->StringGrid1->rowCount(), 2);
    EXPECT_EQ(w->Label37->text(), "0");
    EXPECT_EQ(w->Label59->text(), "0"); // counters keep what they showed
    zvktest::waitFor([&] { return savedGrid()->rowCount() == 2; });
    EXPECT_EQ(savedGrid()->rowCount(), 2);
}

TEST_F(EntryPanelTest, FrequencyBandAndEnterPaths)
{
    w->Edit4->setText("14.200");
    w->Edit4Exit();
    EXPECT_EQ(w->ComboBox1->currentText(), "20M");
    EXPECT_EQ(w->ComboBox1->currentIndex(), 5);
    w->Edit4->setText("1800");
    w->Edit4Exit();
    EXPECT_EQ(w->ComboBox1->currentText(), "20M");
    EXPECT_EQ(zvk::IniFile(temp.file("config.ini")).read("section 1", "LastFreq"), "1800");
    // Letters are dropped by the frequency field.
    zvktest::typeInto(w->Edit4, "a1");
    EXPECT_EQ(w->Edit4->text(), "18001");
    // Choosing a band without a rig link proposes its frequency; 6CM has none.
    w->ComboBox1->setCurrentText("2M");
    w->ComboBox1Change();
    EXPECT_EQ(w->Edit4->text(), "145500");
    w->ComboBox1->setCurrentText("6CM");
    w->ComboBox1Change();
    EXPECT_EQ(w->Edit4->text(), "145500");
    // Enter in the call field adds at once when the path box is ticked.
    w->CheckBox2->setChecked(true);
    EXPECT_EQ(w->Shape5->palette().color(QPalette::Window), QColor(Qt::green));
    EXPECT_EQ(w->Shape2->palette().color(QPalette::Window), QColor(Qt::red));
    zvktest::typeInto(w->Edit1, "EA4ABC");
    zvktest::pressEnter(w->Edit1);
    EXPECT_EQ(w->StringGrid1->rowCount(), 3);
}

namespace {
struct FakeRig : zvk::RigLink
{
    bool up = true;
    bool connected() const override { return up; }
};
} // namespace

TEST_F(EntryPanelTest, RigLinkSelectsTheBandAndKeepsItsFrequency)
{
    FakeRig rig;
    w->logBook().setRigLink(&rig);
    struct Case
    {
        qint64 hz;
        const char *band;
    };
    const Case cases[] = {{7050000, "40M"}, {14200123, "20M"}, {145500000, "2M"}, {21200000, "15M"}};
    for (const Case &c : cases) {
        emit rig.frequencyChanged(c.hz);
        EXPECT_EQ(w->ComboBox1->currentText(), c.band) << c.hz;
    }
    // A frequency outside every band leaves the band.
    emit rig.frequencyChanged(5000);
    EXPECT_EQ(w->ComboBox1->currentText(), "15M");
    // While the rig is connected, choosing a band leaves the frequency to the rig.
    w->Edit4->setText("7050");
    w->ComboBox1->setCurrentText("2M");
    w->ComboBox1Change();
    EXPECT_EQ(w->Edit4->text(), "7050");
    rig.up = false;
    w->ComboBox1Change();
    EXPECT_EQ(w->Edit4->text(), "145500");
    w->logBook().setRigLink(nullptr);
}

TEST_F(EntryPanelTest, AddedContactIsAnnouncedOnceWithItsRow)
{
    QList<int> added;
    QObject::connect(&w->logBook().events(), &zvk::LogEvents::contactAdded, w.get(), [&](int row) {
        // Announced when every step has run: the entry row is new and the call field empty.
        EXPECT_EQ(w->StringGrid1->cell(col::Numeral, row + 1), ">>");
        EXPECT_TRUE(w->Edit1->text().isEmpty());
        added << row;
    });
    addContact("EA4ABC");
    addContact("DL1XX");
    EXPECT_EQ(added, QList<int>({1, 2}));
    // A press that adds nothing announces nothing.
    w->SpeedButton1->click();
    EXPECT_EQ(added.size(), 2);
}

TEST_F(EntryPanelTest, FieldsAreEnteredAndLeftOnlyBetweenControls)
{
    // Leaving the window or opening a menu over it neither leaves the frequency field
    // (which sets the band) nor, on coming back, enters the call field again (which
    // empties the search field and proposes reports); moving between fields does.
    auto focus = [](QWidget *field, QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent e(type, reason);
        QApplication::sendEvent(field, &e);
    };
    auto prepare = [&] {
        w->ComboBox2->setCurrentIndex(w->ComboBox2->findText("CW"));
        w->Edit2->setText("579");
        w->Edit3->setText("579");
        w->Edit6->setText("EA");
        w->ComboBox1->setCurrentText("40M");
        w->Edit4->setText("14200");
    };
    auto entered = [&] { return w->Edit2->text() == "599" && w->Edit3->text() == "599" && w->Edit6->text().isEmpty(); };
    auto left = [&] { return w->ComboBox1->currentText() == "20M"; };

    for (const Qt::FocusReason away : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        SCOPED_TRACE(int(away));
        // Into the call field between controls: entered.
        prepare();
        focus(w->Edit1, QEvent::FocusIn, Qt::TabFocusReason);
        EXPECT_TRUE(entered());
        // The window left and taken up again: nothing.
        prepare();
        focus(w->Edit1, QEvent::FocusOut, away);
        focus(w->Edit1, QEvent::FocusIn, away);
        EXPECT_FALSE(entered());
        EXPECT_FALSE(left());

        // Out of the frequency field between controls: left.
        focus(w->Edit4, QEvent::FocusIn, Qt::MouseFocusReason);
        prepare();
        focus(w->Edit4, QEvent::FocusOut, Qt::TabFocusReason);
        EXPECT_TRUE(left());
        // The window left from the frequency field and taken up again there: nothing.
        focus(w->Edit4, QEvent::FocusIn, Qt::MouseFocusReason);
        prepare();
        focus(w->Edit4, QEvent::FocusOut, away);
        focus(w->Edit4, QEvent::FocusIn, away);
        EXPECT_FALSE(left());
        // The window left from the frequency field and taken up again in the call field
        // (focused from code meanwhile): the frequency field is left and the call field
        // entered.
        prepare();
        focus(w->Edit4, QEvent::FocusOut, away);
        EXPECT_FALSE(left());
        focus(w->Edit1, QEvent::FocusIn, away);
        EXPECT_TRUE(left());
        EXPECT_TRUE(entered());
        focus(w->Edit1, QEvent::FocusOut, Qt::TabFocusReason);
    }
}

TEST_F(EntryPanelTest, TypedTextDoesNotJoinTheLists)
{
    // Enter after typing into a list field keeps the typed text as the field's text; the
    // list keeps its entries (a typed band would otherwise end up in a new log's bands).
    struct Case
    {
        QComboBox *combo;
        QString typed;
    };
    const Case cases[] = {{w->ComboBox1, "5CM"}, {w->ComboBox2, "JT65"}, {w->ComboBox3, "EA9ZZ"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.combo->objectName().toStdString());
        const int before = c.combo->count();
        c.combo->lineEdit()->clear();
        zvktest::typeInto(c.combo->lineEdit(), c.typed);
        zvktest::pressEnter(c.combo->lineEdit());
        EXPECT_EQ(c.combo->currentText(), c.typed);
        EXPECT_EQ(c.combo->count(), before);
        EXPECT_EQ(c.combo->findText(c.typed), -1);
    }
}

TEST_F(EntryPanelTest, ColumnChooserDefaultsAndStoredChoice)
{
    // First run: 17 columns shown.
    int shown = 0;
    for (int c = 0; c < 30; ++c)
        shown += w->StringGrid1->colWidth(c) >= 0;
    EXPECT_EQ(shown, 17);
    EXPECT_LT(w->StringGrid1->colWidth(col::UNIX), 0);
    chooser->SpeedButton1Click();
    zvk::IniFile ini(temp.file("config.ini"));
    int stored = 0;
    for (int i = 1; i <= 30; ++i)
        stored += ini.read("section 1", QStringLiteral("ColCheck%1").arg(i)) == "TRUE";
    EXPECT_EQ(stored, 17);

    // Only ColCheck1 decides between the default set and the stored choice; only "TRUE"
    // shows a column.
    for (int i = 1; i <= 30; ++i)
        ini.write("section 1", QStringLiteral("ColCheck%1").arg(i), QString());
    ini.write("section 1", "ColCheck1", "FALSE");
    ini.write("section 1", "ColCheck5", "true");
    ini.write("section 1", "ColCheck6", "TRUE");
    chooser->FormCreate();
    EXPECT_FALSE(chooser->CheckBox(5)->isChecked());
    for (int c = 0; c < 30; ++c)
        EXPECT_EQ(w->StringGrid1->colWidth(c) >= 0, c == 5) << c;
    // A fitted empty column is its title's width plus 16.
    QFontMetrics fm(w->StringGrid1View->font());
    EXPECT_EQ(w->StringGrid1->colWidth(5), fm.horizontalAdvance("Modo") + 16);

    // Cancel leaves the keys alone.
    chooser->CheckBox(1)->setChecked(true);
    chooser->SpeedButton2Click();
    EXPECT_EQ(ini.read("section 1", "ColCheck1"), "FALSE");

    // The empty log keeps the choice and titles.
    w->BorraLog();
    EXPECT_EQ(w->StringGrid1->rowCount(), 2);
    EXPECT_EQ(w->StringGrid1->cell(29, 0), "Frecuencia");
    EXPECT_EQ(w->Label37->text(), "--");
    EXPECT_GE(w->StringGrid1->colWidth(0), 0);
}

TEST_F(EntryPanelTest, FontEntriesStoreSizeAndHeight)
{
    w->FuenteClick(14);
    zvk::IniFile ini(temp.file("config.ini"));
    EXPECT_EQ(ini.read("section 1", "TamanoGrid"), "14");
    EXPECT_EQ(ini.read("section 1", "AltoGrid"), "21");
    EXPECT_EQ(w->StringGrid1View->font().pointSize(), 14);
    EXPECT_LT(w->StringGrid1->colWidth(col::UNIX), 0); // hidden columns stay hidden
}

TEST_F(EntryPanelTest, AboutBoxShowsTheVersion)
{
    TForm16 about(w.get());
    QList<QUrl> opened;
    about.abre = [&](const QUrl &u) { opened << u; };
    about.FormShow();
    EXPECT_EQ(about.Label3->text(), QString::fromUtf8("Versión") + TForm1::GetAppVersion() + " (Beta) - Tarvo");
    about.LinkLabel1Click();
    about.LinkLabel3Click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].scheme(), "mailto");
    EXPECT_EQ(about.windowTitle(), "ZVK Desktop");
}

TEST_F(EntryPanelTest, GridClicksAndContextMenu)
{
    QStringList looked;
    w->entrada.damedatos = [&](const QString &call, const QString &band) {
        looked << call + "/" + band;
        throw std::runtime_error("look-up failed"); // ignored
    };
    w->entrada.distanciaKm = [](const QString &loc) { return loc == "IN80" ? QString("123") : QString(); };
    addContact("EA4ABC");
    w->ComboBox1->setCurrentText("11M");
    addContact("14AT001");
    w->StringGrid1->setCell(col::Locator, 1, "IN80");
    looked.clear();

    w->StringGrid1->setRow(1);
    w->StringGrid1Click();
    EXPECT_EQ(looked, QStringList({"EA4ABC/40M"}));
    EXPECT_EQ(w->Label6->text(), "IN80");
    EXPECT_EQ(w->Label7->text(), "123");

    // Right button over a 27 MHz contact: the MyeQSL entries on, the others off.
    w->StringGrid1MouseUp(Qt::RightButton, 1, 2, QPoint(10, 10));
    EXPECT_EQ(w->StringGrid1->row(), 2);
    EXPECT_TRUE(w->EnviarleMyeQSL1->isEnabled());
    EXPECT_FALSE(w->EnviarleeQSL1->isEnabled());
    EXPECT_FALSE(w->VerenQRZ1->isEnabled());
    w->PopupMenu1->hide();
    w->StringGrid1MouseUp(Qt::RightButton, 1, 1, QPoint(10, 10));
    EXPECT_FALSE(w->EnviarleMyeQSL1->isEnabled());
    EXPECT_TRUE(w->EnviarleeQSL1->isEnabled());
    w->PopupMenu1->hide();
    // Over the entry row: selected, no menu.
    w->StringGrid1MouseUp(Qt::RightButton, 1, 3, QPoint(10, 10));
    EXPECT_EQ(w->StringGrid1->row(), 3);
    EXPECT_FALSE(w->PopupMenu1->isVisible());

    // The editor opens for contact rows only.
    QList<int> edited;
    w->entrada.abreEditor = [&](int row) { edited << row; };
    w->StringGrid1DblClick(); // entry row
    w->StringGrid1->setRow(2);
    w->ImportarADIF1Click();
    EXPECT_EQ(edited, QList<int>({2}));

    // The title of column 0 always reads "Numeral", also in a grid loaded as a whole.
    w->StringGrid1->setCell(0, 0, "X");
    EXPECT_EQ(w->StringGrid1->cell(0, 0), "Numeral");
    zvk::GridData loaded = w->StringGrid1->snapshot();
    loaded.cells[0][0] = "Numero";
    w->StringGrid1->replaceAll(std::move(loaded));
    EXPECT_EQ(w->StringGrid1->cell(0, 0), "Numeral");
}

TEST_F(EntryPanelTest, ContestLogNumbersTheExchangeAndEmptiesItsField)
{
    w->contest.intercambio = "numeral";
    w->Edit5->setEnabled(true);
    w->logBook().contestMode = true; // a contest log
    w->Panel11->show();
    zvktest::typeInto(w->Edit1, "EA4ABC");
    w->SpeedButton1->click();
    EXPECT_TRUE(zvk::isRed(w->Edit5)); // the exchange is missing
    EXPECT_EQ(w->StringGrid1->rowCount(), 2);
    zvktest::typeInto(w->Edit5, "7");
    zvktest::pressEnter(w->Edit5);
    ASSERT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_EQ(w->StringGrid1->cell(col::RstE, 1), "59 001");
    EXPECT_EQ(w->StringGrid1->cell(col::RstR, 1), "59 007");
    EXPECT_TRUE(w->Edit5->text().isEmpty());
    EXPECT_FALSE(zvk::isRed(w->Edit5));
}
