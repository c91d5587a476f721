#include "support/qt_printers.h"
#include "support/logbook_setup.h"
#include "core/contact_panel.h"
#include "core/entry_panel_model.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/geodesy.h"
#include "core/log_grid_ops.h"
#include "core/main_view.h"
#include "core/logbook.h"
#include "core/rig_link.h"
#include "core/windows/about_window.h"
#include "core/windows/column_chooser_window.h"
#include "core/windows/earlier_contacts_window.h"
#include "support/logbook_fixtures.h"
#include "core/windows/main_window.h"
#include "core/windows/reference_tables_window.h"
#include "platform/ini_file.h"
#include "support/typing.h"
#include "support/window_fixture.h"
#include "support/source_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTest>
#include <QToolButton>
#include <utility>
#include <algorithm>
#include <stdexcept>


namespace col = zvk::logcol;

namespace {

// A later subsystem whose UDP step fails.
struct FailingUdp : zvk::UdpForwardingFollowOn
{
    bool forwarding() const override { return true; }
    void forward(const zvk::TimedContact &) override { throw std::runtime_error("red caída"); }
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
    void sendContact(const zvk::TimedContact &) override {}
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
        folder->prepare(zvktest::sourceData());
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
    // The first contact fits the columns; the UNIX column stays out of sight.
    EXPECT_LE(w->StringGrid1->colWidth(col::UNIX), 0);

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

TEST_F(EntryPanelTest, EntryPanelModelMirrorsTheWidgetsBothWays)
{
    zvk::EntryPanel &entry = ctx.entryPanel();
    addContact("ea4abc");
    // Typed here: seen in the model, with the duplicate mark.
    zvktest::typeInto(w->Edit1, "EA4");
    EXPECT_EQ(entry.call(), "EA4");
    EXPECT_TRUE(entry.duplicate());
    zvktest::typeInto(w->Edit4, "7100");
    EXPECT_EQ(entry.frequency(), w->Edit4->text());
    // Written by another part: shown here, and the window's own checks run on it.
    entry.setCall("DL1XYZ");
    EXPECT_EQ(w->Edit1->text(), "DL1XYZ");
    EXPECT_FALSE(entry.duplicate());
    EXPECT_EQ(w->SpeedButton1->text(), QString::fromUtf8("&Añadir QSO"));
    entry.setMode("CW");
    EXPECT_EQ(w->ComboBox2->currentText(), "CW");
    entry.setText(zvk::EntryPanel::Field::RstSent, "579");
    EXPECT_EQ(w->Edit3->text(), "579");
    // The exchange field's state follows the window's.
    w->Edit5->setEnabled(true);
    EXPECT_TRUE(entry.exchangeEnabled());
    w->Panel3->setEnabled(false);
    EXPECT_FALSE(entry.exchangeEnabled());
    w->Panel3->setEnabled(true);
    EXPECT_TRUE(entry.exchangeEnabled());
    EXPECT_EQ(entry.addRoad(), w->addRoad());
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

    // A band out of the list ("OUT" from the rig) is refused; back in a band, the mark goes.
    zvktest::typeInto(w->Edit1, "EA4ABC");
    zvk::app().entryPanel().setText(zvk::EntryPanel::Field::Band, QStringLiteral("OUT"));
    w->SpeedButton1->click();
    EXPECT_TRUE(zvk::isRed(w->ComboBox1->lineEdit()));
    EXPECT_EQ(w->StringGrid1->rowCount(), 2);
    zvk::app().entryPanel().setText(zvk::EntryPanel::Field::Band, QStringLiteral("20M"));
    EXPECT_FALSE(zvk::isRed(w->ComboBox1->lineEdit()));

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

// A time or date that names no moment adds nothing and is marked red like the other
// fields; correcting it takes the mark away and the contact is added.
TEST_F(EntryPanelTest, TimeOrDateThatNamesNoMomentIsMarkedRed)
{
    struct Case
    {
        const char *time, *date;
        bool timeRed, dateRed;
    };
    const Case cases[] = {
        {"2599", "20240305", true, false},
        {"2460", "20240305", true, false},
        {"1407", "20240230", false, true},
        {"1407", "20241305", false, true},
    };
    for (const Case &c : cases) {
        for (const auto &[field, text] : {std::pair{w->MaskEdit1, c.time}, {w->MaskEdit2, c.date}}) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            field->setCursorPosition(0);
            QTest::keyClicks(field, QString::fromLatin1(text));
        }
        addContact("EA4ABC");
        EXPECT_EQ(w->StringGrid1->rowCount(), 2) << c.time << ' ' << c.date;
        EXPECT_EQ(zvk::isRed(w->MaskEdit1), c.timeRed) << c.time << ' ' << c.date;
        EXPECT_EQ(zvk::isRed(w->MaskEdit2), c.dateRed) << c.time << ' ' << c.date;
        w->Edit1->clear();
    }
    for (QLineEdit *field : {w->MaskEdit1, w->MaskEdit2})
        field->setText(field == w->MaskEdit1 ? "14:07" : "2024/03/05");
    EXPECT_FALSE(zvk::isRed(w->MaskEdit1));
    EXPECT_FALSE(zvk::isRed(w->MaskEdit2));
    addContact("EA4ABC");
    EXPECT_EQ(w->StringGrid1->rowCount(), 3);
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

// Another program hands its contact over (fields filled, button pressed) while a question
// of the road is open: it is added right after the contact being added, nothing is lost.
TEST_F(EntryPanelTest, ContactHandedOverDuringAnAddIsAddedAfterIt)
{
    PressingStationLink link;
    bool handed = false;
    link.onAsk = [&] {
        if (handed)
            return;
        handed = true;
        w->Edit1->setText("K1AB");
        w->Edit4->setText("7042");
        w->ComboBox1->setCurrentText("40M");
        zvk::OneShotFields once;
        once.freqsocket = "7042.1";
        once.comment = "JTDX";
        zvk::app().entryPanel().setOneShot(once);
        w->SpeedButton1->click();
    };
    w->logBook().followOns().setStationLink(&link);
    zvktest::typeInto(w->Edit1, "EA4ABC");
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    w->logBook().followOns().setStationLink(nullptr);
    ASSERT_EQ(w->StringGrid1->rowCount(), 4);
    EXPECT_EQ(w->StringGrid1->cell(col::Distintivo, 1), "EA4ABC");
    EXPECT_EQ(w->StringGrid1->cell(col::Distintivo, 2), "K1AB");
    EXPECT_EQ(w->StringGrid1->cell(col::Banda, 2), "40M");
    EXPECT_EQ(w->StringGrid1->cell(col::Frecuencia, 2), "7042.1");
    EXPECT_EQ(w->StringGrid1->cell(col::Comentarios, 2), "JTDX");
    EXPECT_EQ(w->StringGrid1->cell(col::Comentarios, 1), "");
    EXPECT_TRUE(zvk::app().entryPanel().oneShot().isEmpty());
    zvktest::waitFor([&] { return savedGrid()->rowCount() == 4; });
    EXPECT_EQ(savedGrid()->rowCount(), 4);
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
    w->move(300, 200);
    zvktest::typeInto(w->Edit6, "EA4");
    ASSERT_EQ(w->ListBox1->model()->rowCount(), 3);
    w->ListBox1->setCurrentIndex(w->ListBox1->model()->index(0, 0));
    w->ListBox1DblClick();
    EXPECT_EQ(earlier->windowTitle(), "QSOs con: EA4ABC");
    EXPECT_TRUE(w->geometry().contains(earlier->geometry().center())) << "first shown over the main window";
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

// The search list shows every call whole, long ones listed before short ones included
// (a list of uniform items lays them all out as wide as one of them).
TEST_F(EntryPanelTest, SearchListShowsLongCallsWhole)
{
    const QStringList calls = {"EA4ABCDE/MM", "EA4ABC/QRP", "EA4ABC", "EA4A"};
    for (const QString &c : calls)
        addContact(c);
    w->resize(1177, 685);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    for (const char *typed : {"EA4", "EA4ABC"}) {
        w->Edit6->clear();
        zvktest::typeInto(w->Edit6, typed);
        const QAbstractItemModel *m = w->ListBox1->model();
        ASSERT_GE(m->rowCount(), 3) << typed;
        zvktest::waitFor([&] { return w->ListBox1->visualRect(m->index(0, 0)).isValid(); });
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, 0);
            const QString call = i.data().toString();
            const int shown = w->ListBox1->visualRect(i).width();
            EXPECT_GE(shown, w->ListBox1->sizeHintForIndex(i).width()) << call.toStdString();
            EXPECT_GE(shown, w->ListBox1->fontMetrics().horizontalAdvance(call) + 4) << call.toStdString();
        }
    }
}

// Another log book opened: the earlier contacts of the last one and its sort order go.
TEST_F(EntryPanelTest, AnotherLogBookOpenedForgetsTheEarlierContactsAndTheSortOrder)
{
    for (const char *c : {"EA4ABC", "DL1XX", "EA4ABC"})
        addContact(c);
    w->ComboBox5->setCurrentIndex(1);
    w->ComboBox4->setCurrentIndex(2);
    w->ComboBox4Change();
    zvktest::typeInto(w->Edit6, "EA4");
    w->ListBox1->setCurrentIndex(w->ListBox1->model()->index(0, 0));
    w->ListBox1DblClick();
    ASSERT_EQ(earlier->StringGrid1->rowCount(), 3);

    ASSERT_TRUE(zvktest::writeLogBook(temp.file("logs/OTRO.zde"), {QStringLiteral("F5AB")}));
    ASSERT_TRUE(w->logBook().open(temp.file("logs/OTRO.zde")).error.isEmpty());
    EXPECT_EQ(w->ComboBox4->currentIndex(), 0);
    EXPECT_EQ(w->ComboBox5->currentIndex(), 0);
    EXPECT_EQ(earlier->StringGrid1->rowCount(), 1);
    EXPECT_TRUE(earlier->StringGrid1->cell(0, 0).isEmpty());
    EXPECT_FALSE(earlier->isVisible());
}

// Another log book opened shows nothing of the last one: its grid opens scrolled to its
// first columns, the search list and the added contact's status are empty.
TEST_F(EntryPanelTest, AnotherLogBookOpenedShowsNothingOfTheLastOne)
{
    w->resize(700, 600);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    for (const char *c : {"W1AW", "EA4ABC"})
        addContact(c);
    zvktest::typeInto(w->Edit6, "W1");
    ASSERT_GE(w->ListBox1->model()->rowCount(), 1);
    EXPECT_TRUE(w->StatusBar1->panelText(5).contains(QStringLiteral("EA4ABC")));
    QScrollBar *sideways = w->StringGrid1View->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0) << "the grid is wider than its window";
    sideways->setValue(sideways->maximum());

    for (const bool created : {false, true}) {
        if (created) {
            const zvk::ExpeditionSettings settings = zvktest::contestSettings(QStringLiteral("NUEVO"));
            zvk::LogBookConfig config;
            config.create(settings, {QStringLiteral("20M")}, {QStringLiteral("CW")}, 0);
            config.setPath(temp.file("logs/NUEVO.zde"));
            w->logBook().create(config, settings, {QStringLiteral("20M")}, {QStringLiteral("CW")});
        } else {
            ASSERT_TRUE(zvktest::writeLogBook(temp.file("logs/OTRO.zde"), {QStringLiteral("F5AB")}));
            ASSERT_TRUE(w->logBook().open(temp.file("logs/OTRO.zde")).error.isEmpty());
        }
        // (what the open brings into sight afterwards is settled too)
        QCoreApplication::processEvents();
        EXPECT_EQ(sideways->value(), 0) << created;
        EXPECT_EQ(w->ListBox1->model()->rowCount(), 0) << created;
        EXPECT_TRUE(w->Edit6->text().isEmpty()) << created;
        EXPECT_TRUE(w->StatusBar1->panelText(5).isEmpty()) << created;
        sideways->setValue(sideways->maximum());
        zvktest::typeInto(w->Edit6, "F5");
    }
}

// The earlier contacts of a long call show it whole, and Escape closes the window.
TEST_F(EntryPanelTest, EarlierContactsShowALongCallWholeAndCloseOnEscape)
{
    for (const char *c : {"EA8/DL1ABCDEF/P", "EA8/DL1ABCDEF/P"})
        addContact(c);
    w->show();
    zvktest::typeInto(w->Edit6, "EA8");
    w->ListBox1->setCurrentIndex(w->ListBox1->model()->index(0, 0));
    w->ListBox1DblClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(earlier.get()));
    const zvk::StringGridView *v = earlier->StringGrid1View;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) {
            const QModelIndex i = earlier->StringGrid1->index(r, c);
            EXPECT_GE(v->visualRect(i).width(), v->sizeHintForIndex(i).width()) << r << "," << c << " " << i.data().toString().toStdString();
        }
    EXPECT_EQ(v->columnWidth(5), 1);
    EXPECT_GE(v->viewport()->width(), v->horizontalHeader()->length()) << "the window is as wide as its columns";
    earlier->activateWindow();
    QTest::keyClick(earlier.get(), Qt::Key_Escape);
    EXPECT_FALSE(earlier->isVisible());
}

TEST_F(EntryPanelTest, MarksCountersStatisticsAndDelete)
{
    for (const char *c : {"EA4ABC", "DL1XX"})
        addContact(c);
    w->logBook().selectRow(1);
    w->QSLRecibida1Click();
    w->QSLRecibida1Click();
    w->eQSLRecibida1Click();
    w->logBook().selectRow(2);
    w->QSLEnviada1Click();
    EXPECT_EQ(w->Label59->text(), "1");
    EXPECT_EQ(w->Label58->text(), "1");
    EXPECT_EQ(w->Label57->text(), "2");
    EXPECT_EQ(w->Label65->text(), "1");
    EXPECT_EQ(w->Label61->text(), "1");
    EXPECT_EQ(savedGrid()->cell(col::QslRec, 1), "Y");
    // The entry row is never marked.
    w->logBook().selectRow(3);
    w->QSLEnviada1Click();
    EXPECT_TRUE(w->StringGrid1->cell(col::QslEnv, 3).isEmpty());

    // Delete asks; No keeps the contact.
    w->logBook().selectRow(1);
    prompter.yesNoAnswers = {false};
    w->ImportarCabrillo1Click();
    EXPECT_EQ(w->StringGrid1->rowCount(), 4);
    prompter.yesNoAnswers = {true, true};
    w->ImportarCabrillo1Click();
    EXPECT_EQ(prompter.messages.back(), QString::fromUtf8("¿De verdad quieres borrar este contacto?"));
    EXPECT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_EQ(w->Label37->text(), "1");
    w->logBook().selectRow(1);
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
    w->Edit4->setText("2100");
    w->Edit4Exit();
    EXPECT_EQ(w->ComboBox1->currentText(), "20M");
    EXPECT_EQ(zvk::IniFile(temp.file("config.ini")).read("section 1", "LastFreq"), "2100");
    // Letters are dropped by the frequency field.
    zvktest::typeInto(w->Edit4, "a1");
    EXPECT_EQ(w->Edit4->text(), "21001");
    // Choosing a band without a rig link proposes its frequency; 6CM has no default, and
    // takes a frequency of its own band (its lower edge) rather than keep 2M's.
    w->ComboBox1->setCurrentText("2M");
    w->ComboBox1Change();
    EXPECT_EQ(w->Edit4->text(), "145500");
    w->ComboBox1->setCurrentText("6CM");
    w->ComboBox1Change();
    EXPECT_EQ(w->Edit4->text(), "5650000");
    w->Edit4->setText("5760100");
    w->ComboBox1Change(); // 6CM chosen again: a frequency of the band stays
    EXPECT_EQ(w->Edit4->text(), "5760100");
    // A frequency typed in MHz chooses its band and is logged as kHz.
    w->Edit4->clear();
    zvktest::typeInto(w->Edit4, "14.250");
    w->Edit4Exit();
    zvktest::typeInto(w->Edit1, "DL1XYZ");
    EXPECT_EQ(w->ComboBox1->currentText(), "20M");
    zvktest::pressEnter(w->Edit1);
    zvktest::pressEnter(w->Edit2);
    zvktest::pressEnter(w->Edit3);
    ASSERT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_EQ(w->StringGrid1->cell(col::Frecuencia, 1), "14250");
    EXPECT_EQ(w->StringGrid1->cell(col::Banda, 1), "20M");
    // Enter in the call field adds at once when the path box is ticked.
    w->CheckBox2->setChecked(true);
    EXPECT_EQ(w->Shape5->palette().color(QPalette::Window), QColor(Qt::green));
    EXPECT_EQ(w->Shape2->palette().color(QPalette::Window), QColor(Qt::red));
    zvktest::typeInto(w->Edit1, "EA4ABC");
    zvktest::pressEnter(w->Edit1);
    EXPECT_EQ(w->StringGrid1->rowCount(), 4);
}

// The frequency field holds kHz: a typed frequency chooses the band whose range holds it
// (the widest of the three ITU regions' allocations) and is logged as the kHz it read.
TEST_F(EntryPanelTest, TypedFrequencyChoosesItsBandAndIsLoggedInKilohertz)
{
    struct Case
    {
        const char *typed, *band, *logged;
    };
    const Case cases[] = {
        {"7023.5", "40M", "7023.5"}, {"1812.5", "160M", "1812.5"}, {"7250", "40M", "7250"},
        {"3850", "80M", "3850"},     {"27555", "11M", "27555"},    {"5357", "60M", "5357"},
        {"14.250", "20M", "14250"},  {"7042,5", "40M", "7042.5"},  {"146520", "2M", "146520"},
    };
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    int row = 1;
    for (const Case &k : cases) {
        w->ComboBox1->setCurrentText("70CM");
        w->Edit4->clear();
        zvktest::typeInto(w->Edit4, QString::fromLatin1(k.typed));
        addContact(QStringLiteral("EA4AB") + QChar(u'A' + row)); // leaving the field reads it
        ASSERT_EQ(w->StringGrid1->rowCount(), row + 2) << k.typed;
        EXPECT_EQ(w->StringGrid1->cell(col::Banda, row), QLatin1String(k.band)) << k.typed;
        EXPECT_EQ(w->StringGrid1->cell(col::Frecuencia, row), QLatin1String(k.logged)) << k.typed;
        ++row;
    }
}

// A frequency typed and added at once with a click on the add button is logged on its own
// band, not on the band shown before it was typed.
TEST_F(EntryPanelTest, FrequencyTypedJustBeforeTheAddButtonChoosesTheBand)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    zvktest::typeInto(w->Edit1, "EA4ABC");
    w->ComboBox1->setCurrentText("40M");
    w->Edit4->clear();
    zvktest::typeInto(w->Edit4, "14205");
    ASSERT_TRUE(w->Edit4->hasFocus());
    zvktest::clickThroughWindowSystem(w->SpeedButton1);
    ASSERT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_EQ(w->StringGrid1->cell(col::Banda, 1), "20M");
    EXPECT_EQ(w->StringGrid1->cell(col::Frecuencia, 1), "14205");
}

// The band field takes only the log's bands: a mode typed there is refused and marked,
// and the mark goes once a band of the log is back. The duplicate flag follows the band
// however it changes, by the list or by a typed frequency.
TEST_F(EntryPanelTest, BandIsOneOfTheLogsAndTheDuplicateFollowsIt)
{
    w->ComboBox1->setCurrentText("20M");
    addContact("EA4ABC");
    ASSERT_EQ(w->StringGrid1->rowCount(), 3);

    zvktest::typeInto(w->Edit1, "EA4XYZ");
    QLineEdit *band = w->ComboBox1->lineEdit();
    ASSERT_TRUE(band);
    band->selectAll();
    zvktest::typeInto(band, "SSB");
    EXPECT_EQ(w->ComboBox1->currentText(), "SSB");
    w->SpeedButton1->click();
    EXPECT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_TRUE(zvk::isRed(band));
    w->Edit4->clear();
    zvktest::typeInto(w->Edit4, "7074");
    w->Edit4Exit();
    EXPECT_EQ(w->ComboBox1->currentText(), "40M");
    EXPECT_FALSE(zvk::isRed(band));
    w->SpeedButton1->click();
    ASSERT_EQ(w->StringGrid1->rowCount(), 4);
    EXPECT_EQ(w->StringGrid1->cell(col::Banda, 2), "40M");

    // EA4ABC was worked on 20M: typed on 40M it is no duplicate, until a frequency on
    // 20M is typed.
    zvktest::typeInto(w->Edit1, "EA4ABC");
    EXPECT_NE(w->SpeedButton1->text(), "DUPE!");
    w->Edit4->clear();
    zvktest::typeInto(w->Edit4, "14.074");
    w->Edit4Exit();
    EXPECT_EQ(w->ComboBox1->currentText(), "20M");
    EXPECT_EQ(w->SpeedButton1->text(), "DUPE!");
    w->ComboBox1->setCurrentText("15M");
    EXPECT_NE(w->SpeedButton1->text(), "DUPE!");
}

namespace {
struct FakeRig : zvk::RigLink
{
    bool up = true;
    bool connected() const override { return up; }
};
} // namespace

// The entity of a call depends on the band: a CB division on 11M, a prefix elsewhere. A
// band changed after the call was typed, in any way, looks the call up again, so the
// contact is logged with the entity of its own band.
TEST_F(EntryPanelTest, CallIsLookedUpAgainWhenTheBandChanges)
{
    FakeRig rig;
    rig.up = false;
    w->logBook().setRigLink(&rig);
    const QString call = QStringLiteral("EA4ABC"); // Spain as a prefix; no CB division
    const auto shownFor = [&](const QString &band) {
        w->Edit1->clear();
        w->ComboBox1->setCurrentText(band);
        zvktest::typeInto(w->Edit1, call);
        return std::pair{w->Label22->text(), w->Label2->text()};
    };
    const auto onCb = shownFor("11M");
    const auto on40 = shownFor("40M");
    ASSERT_NE(onCb, on40);

    struct Case
    {
        const char *how;
        const char *from, *to;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"frequency typed", "11M", "40M", [&] { w->Edit4->setText("7055"); w->Edit4Exit(); }},
        {"band typed", "40M", "11M",
         [&] {
             w->ComboBox1->lineEdit()->selectAll();
             QTest::keyClicks(w->ComboBox1->lineEdit(), "11M");
         }},
        {"band from the list", "11M", "40M", [&] { w->ComboBox1->setCurrentIndex(w->ComboBox1->findText("40M")); }},
        {"rig", "40M", "11M", [&] { emit rig.frequencyChanged(27165000); }},
    };
    for (const Case &c : cases) {
        shownFor(c.from);
        c.change();
        ASSERT_EQ(w->ComboBox1->currentText(), c.to) << c.how;
        EXPECT_EQ(std::pair(w->Label22->text(), w->Label2->text()), QLatin1String(c.to) == "11M" ? onCb : on40)
            << c.how;
    }

    // Logged with the entity of the band it was logged on.
    shownFor("11M");
    w->Edit4->setText("7055");
    w->Edit4Exit();
    zvktest::pressEnter(w->Edit1);
    zvktest::pressEnter(w->Edit2);
    zvktest::pressEnter(w->Edit3);
    ASSERT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_EQ(w->StringGrid1->cell(col::Banda, 1), "40M");
    EXPECT_EQ(w->StringGrid1->cell(col::DXCC, 1), on40.first);
    w->logBook().setRigLink(nullptr);
}

// A band typed into the band field is stored as the position of what was typed, so the
// next start shows it again.
TEST_F(EntryPanelTest, TypedBandIsStoredByItsOwnPosition)
{
    const zvk::IniFile ini(temp.file("config.ini"));
    struct Case
    {
        const char *typed;
        const char *stored;
    };
    const Case cases[] = {{"20M", "5"}, {"2M", "13"}, {"160M", "0"}, {"99M", "0"}}; // not listed: kept
    for (const Case &c : cases) {
        w->ComboBox1->lineEdit()->selectAll();
        QTest::keyClicks(w->ComboBox1->lineEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(ini.read("section 1", "LastBand"), QLatin1String(c.stored)) << c.typed;
    }
    TForm1 next;
    EXPECT_EQ(next.ComboBox1->currentText(), "160M");
}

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

// The first contact fits the shown columns to their texts; the columns the operator hid
// stay hidden.
TEST_F(EntryPanelTest, FittingAfterTheFirstContactKeepsHiddenColumnsHidden)
{
    std::vector<int> hidden;
    for (int c = 0; c < 30; ++c)
        if (w->StringGrid1->colWidth(c) < 0)
            hidden.push_back(c);
    ASSERT_EQ(hidden.size(), 13u);
    addContact("EA4ABC");
    ASSERT_EQ(w->StringGrid1->rowCount(), 3);
    for (int c = 0; c < 30; ++c) {
        const bool wasHidden = std::find(hidden.begin(), hidden.end(), c) != hidden.end();
        if (wasHidden)
            EXPECT_LT(w->StringGrid1->colWidth(c), 0) << c;
        else
            EXPECT_GT(w->StringGrid1->colWidth(c), 0) << c;
    }
}

// The title row and the "Numeral" column stay in place while the contacts scroll, and the
// operator widens a column by dragging its title's edge; the width reaches the grid file.
TEST_F(EntryPanelTest, TitlesStayFixedAndColumnsAreResizedByDragging)
{
    for (int i = 0; i < 60; ++i)
        addContact(QStringLiteral("EA4A%1").arg(i));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    zvk::StringGridView *view = w->StringGrid1View;
    QHeaderView *titles = view->horizontalHeader();
    ASSERT_TRUE(titles->isVisible());
    EXPECT_TRUE(view->isRowHidden(0));
    EXPECT_EQ(view->model()->headerData(col::Distintivo, Qt::Horizontal).toString(), "Distintivo");
    EXPECT_EQ(view->model()->headerData(5, Qt::Vertical).toString(), "00005");
    ASSERT_TRUE(view->verticalHeader()->isVisible());

    // Scrolled to the last contact: the titles are still above the cells.
    const int titlesTop = titles->mapTo(w.get(), QPoint(0, 0)).y();
    view->scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(view->rowAt(0), 1);
    EXPECT_EQ(titles->mapTo(w.get(), QPoint(0, 0)).y(), titlesTop);
    EXPECT_TRUE(titles->isVisible());

    // Dragging the right edge of "Distintivo" 40 pixels to the right.
    const int c = col::Distintivo;
    const int before = w->StringGrid1->colWidth(c);
    const int edge = titles->sectionViewportPosition(c) + titles->sectionSize(c) - 1;
    const int y = titles->height() / 2;
    zvktest::dragThroughWindowSystem(titles->viewport(), QPoint(edge, y), QPoint(edge + 40, y));
    EXPECT_NEAR(w->StringGrid1->colWidth(c), before + 40, 2);
    w->guardaLogEnSegundoPlano();
    zvktest::waitFor([&] { return savedGrid()->colWidth(c) == w->StringGrid1->colWidth(c); });
    EXPECT_EQ(savedGrid()->colWidth(c), w->StringGrid1->colWidth(c));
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

// Each action carries the name its handler is known by: the grid's "Eli&minar QSO" is
// ImportarCabrillo1 (which deletes), "&Editar QSO" ImportarADIF1; the import menu entries
// are other actions, so wiring an import to ImportarCabrillo1 cannot delete contacts.
TEST_F(EntryPanelTest, ActionsCarryTheirHandlersNames)
{
    struct Case
    {
        const char *name, *text;
        QWidget *menu;
    };
    const Case cases[] = {
        {"ImportarADIF1", "&Editar QSO", w->PopupMenu1},
        {"ImportarCabrillo1", "Eli&minar QSO", w->PopupMenu1},
        {"ImportarADIF2", "Importar &ADIF", w->ProcesarLog1},
        {"ImportarCabrillo2", "I&mportar Cabrillo", w->ProcesarLog1},
    };
    for (const Case &c : cases) {
        const QList<QAction *> found = w->findChildren<QAction *>(QString::fromLatin1(c.name));
        ASSERT_EQ(found.size(), 1) << c.name;
        EXPECT_EQ(found.first()->text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_TRUE(c.menu->actions().contains(found.first())) << c.name;
    }
    addContact("EA4ABC");
    addContact("DL1XYZ");
    w->logBook().selectRow(1);
    prompter.yesNoAnswers = {true};
    w->findChild<QAction *>("ImportarCabrillo1")->trigger();
    ASSERT_EQ(w->StringGrid1->rowCount(), 3);
    EXPECT_EQ(w->StringGrid1->cell(col::Distintivo, 1), "DL1XYZ");
    prompter.yesNoAnswers = {true};
    w->findChild<QAction *>("ImportarCabrillo2")->trigger(); // an import: deletes nothing
    EXPECT_EQ(w->StringGrid1->rowCount(), 3);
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
    const QLabel *logo = about.findChild<QLabel *>(QStringLiteral("Image1"));
    ASSERT_TRUE(logo);
    EXPECT_FALSE(logo->pixmap().isNull());
}

// Locator, bearings and distance of the contact panel always describe one station: a
// click on a contact without a locator and then a right click on one with a locator show
// the second's locator, bearings and distance; a call typed afterwards is not measured
// to the selected contact's locator.
TEST_F(EntryPanelTest, ContactPanelShowsOneStationAtATime)
{
    zvk::Station &station = w->logBook().station;
    station.latitude = 40.42;
    station.longitude = -3.70;
    station.locator = "IN80dk";
    w->ComboBox1->setCurrentText("20M");
    addContact("JA1XYZ");
    addContact("EA8ABC");
    zvktest::setField(w->logBook(), col::Locator, 2, "IL18qi");
    const auto panelFor = [&](const QString &locator) {
        zvk::ContactPanelInputs in;
        in.stationLocator = station.locator;
        in.stationLatitud = station.latitudeText();
        in.stationLongitud = station.longitudeText();
        in.configLongitud = QString(); // the settings' own position: (0, 0)
        zvk::ContactPanelTexts p;
        in.indi = "EA8ABC";
        in.banda = "20M";
        in.rowLocator = locator;
        in.utcNow = QDateTime::currentDateTimeUtc();
        zvk::damedatos(w->logBook().tables(), in, p);
        return p;
    };
    const zvk::ContactPanelTexts canary = panelFor("IL18qi");
    ASSERT_EQ(canary.locator, "IL18qi");
    ASSERT_NE(canary.distance, "--");

    w->logBook().selectRow(1); // JA1XYZ: no locator of its own
    w->StringGrid1Click();
    const QString japan = w->Label6->text();
    ASSERT_FALSE(japan.isEmpty());
    w->StringGrid1MouseUp(Qt::RightButton, 1, 2, QPoint(10, 10));
    w->PopupMenu1->hide();
    EXPECT_EQ(w->Label6->text(), "IL18qi");
    EXPECT_EQ(w->Label7->text(), canary.distance);
    EXPECT_EQ(w->Label8->text(), canary.initialBearing);
    EXPECT_EQ(w->Label24->text(), canary.finalBearing);
    EXPECT_EQ(w->Label26->text(), canary.meanBearing);

    // A new call typed while EA8ABC's row is selected: the new station's own data.
    w->Edit1->clear();
    zvktest::typeInto(w->Edit1, "JA1ZZZ");
    EXPECT_EQ(w->Label6->text(), japan);
    EXPECT_NE(w->Label7->text(), canary.distance);
}

TEST_F(EntryPanelTest, GridClicksAndContextMenu)
{
    addContact("EA4ABC");
    w->ComboBox1->setCurrentText("11M");
    addContact("14AT001");
    zvktest::setField(w->logBook(), col::Locator, 1, "IN80");
    zvk::Station &station = w->logBook().station;
    station.latitude = 40.42;
    station.longitude = 3.70;
    const auto km = zvk::distanciakm(u"IN80", station.latitudeText(), station.longitudeText());
    ASSERT_TRUE(km && !km->isEmpty());

    // A click shows the clicked contact's entity (its band's: a CB division on 11M), its
    // locator and the distance from the station.
    w->logBook().selectRow(2);
    w->StringGrid1Click();
    EXPECT_NE(w->Label22->text(), "EA");
    // Another window (the contact editor) asking for a call's entity.
    ctx.mainView().showEntity("EA4ABC", "40M");
    EXPECT_EQ(w->Label22->text(), "EA");
    w->logBook().selectRow(2);
    w->StringGrid1Click();
    EXPECT_NE(w->Label22->text(), "EA");
    w->logBook().selectRow(1);
    w->StringGrid1Click();
    EXPECT_EQ(w->Label22->text(), "EA"); // Spain
    EXPECT_EQ(w->Label6->text(), "IN80");
    EXPECT_EQ(w->Label7->text(), *km);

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

    // The editor is asked for on contact rows only.
    QList<int> edited;
    QObject::connect(&ctx.mainView(), &zvk::MainView::contactEditRequested, [&](int row) { edited << row; });
    w->StringGrid1DblClick(); // entry row
    w->logBook().selectRow(2);
    w->ImportarADIF1Click();
    EXPECT_EQ(edited, QList<int>({2}));

    // The title of column 0 always reads "Numeral", also in a grid loaded as a whole.
    zvktest::rewriteLog(w->logBook(), [](zvk::StringGrid &g) { g.setCell(0, 0, "X"); });
    EXPECT_EQ(w->StringGrid1->cell(0, 0), "Numeral");
    zvk::GridData loaded = w->StringGrid1->snapshot();
    loaded.cells[0][0] = "Numero";
    w->logBook().replaceLog(std::move(loaded));
    EXPECT_EQ(w->StringGrid1->cell(0, 0), "Numeral");
}

// A right click on a contact row, as the window system delivers it, picks the row and
// opens the grid's menu there, on a cell or on the row's number; over the entry row it
// only picks the row.
TEST_F(EntryPanelTest, RightClickOnAContactRowOpensTheGridMenu)
{
    addContact("EA4ABC");
    addContact("DL1XYZ");
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const struct { int row; bool menu; } cases[] = {{1, true}, {2, true}, {3, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        w->logBook().selectRow(c.row == 1 ? 2 : 1);
        const QRect cell = w->StringGrid1View->visualRect(w->StringGrid1->index(c.row, zvk::logcol::Distintivo));
        ASSERT_TRUE(cell.isValid());
        zvktest::clickThroughWindowSystem(w->StringGrid1View->viewport(), cell.center(), Qt::RightButton);
        EXPECT_EQ(w->StringGrid1->row(), c.row);
        EXPECT_EQ(w->PopupMenu1->isVisible(), c.menu);
        w->PopupMenu1->hide();
        // The same on the row's number, the grid's fixed column.
        w->logBook().selectRow(c.row == 1 ? 2 : 1);
        QHeaderView *numbers = w->StringGrid1View->verticalHeader();
        const QPoint number(numbers->width() / 2, numbers->sectionViewportPosition(c.row) + numbers->sectionSize(c.row) / 2);
        zvktest::clickThroughWindowSystem(numbers->viewport(), number, Qt::RightButton);
        EXPECT_EQ(w->StringGrid1->row(), c.row);
        EXPECT_EQ(w->PopupMenu1->isVisible(), c.menu);
        w->PopupMenu1->hide();
    }
}

TEST_F(EntryPanelTest, ContestLogNumbersTheExchangeAndEmptiesItsField)
{
    w->contest.intercambio = "numeral";
    w->Edit5->setEnabled(true);
    w->logBook().setContestMode(true); // a contest log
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

// The exchange field marked red for a missing exchange turns back once the exchange is
// typed, and is not red after the add, in a contest log and in a log that asks for an
// exchange outside contest mode.
TEST_F(EntryPanelTest, TheExchangeFieldIsNotLeftRedOnceTheExchangeIsThere)
{
    for (const bool contest : {true, false}) {
        SCOPED_TRACE(contest ? "contest log" : "exchange outside contest mode");
        w->contest.intercambio = "numeral";
        w->Edit5->setEnabled(true);
        w->logBook().setContestMode(contest);
        w->Panel11->setVisible(contest);
        const int rows = w->StringGrid1->rowCount();
        zvktest::typeInto(w->Edit1, contest ? "EA4ABC" : "EA4XYZ");
        w->SpeedButton1->click();
        ASSERT_TRUE(zvk::isRed(w->Edit5));
        zvktest::typeInto(w->Edit5, "7");
        EXPECT_FALSE(zvk::isRed(w->Edit5));
        zvktest::pressEnter(w->Edit5);
        ASSERT_EQ(w->StringGrid1->rowCount(), rows + 1);
        EXPECT_FALSE(zvk::isRed(w->Edit5));
        EXPECT_TRUE(w->Edit5->styleSheet().isEmpty());
        w->Edit5->clear();
    }
}

// Fitting a column measures few of its texts, yet gives what measuring every text gives:
// the widest text's width plus 16, whatever the texts (repeats, digits of one width,
// kerned pairs, texts sharing one buffer, accents, other scripts, controls).
TEST(ColumnFitting, WidestTextAsIfEveryTextWereMeasured)
{
    const QString band = QStringLiteral("20M"), wide = QStringLiteral("160M"); // shared buffers
    const std::vector<QStringList> columns = {
        {"Numeral", "00001", "00002", "99999", "11111"},
        {"Banda", band, band, wide, band, wide, band},
        {"Indicativo", "EA4ABC", "W1AW", "WWWWWW", "iiiiiiiiiiii", "AVAVAV"},
        {"Pais", "Spain", "Spain", "Spain", "España", "Ελλάδα", "日本"},
        {"Comentarios", "a\tb", "x", "Comentario del contacto 1", "Comentario del contacto 2"},
        {"Vacia", "", ""},
        {"", "To", "Ty", "T."},
    };
    for (const QFont &font : {QFont(), QFont(QStringLiteral("Courier"), 12)}) {
        const QFontMetrics fm(font);
        for (const QStringList &texts : columns) {
            zvk::StringGrid g(2, int(texts.size()));
            int widest = 0;
            for (int r = 0; r < texts.size(); ++r) {
                g.setCell(1, r, texts[r]);
                widest = std::max(widest, fm.horizontalAdvance(texts[r]));
            }
            zvk::AutoSizeCol(g, font, 1);
            EXPECT_EQ(g.colWidth(1), widest + 16) << texts.join(u'|').toStdString();
        }
    }
}
