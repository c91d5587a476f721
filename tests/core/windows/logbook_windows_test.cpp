// The log-book windows: creating a log in the expedition window, opening, refusing a
// damaged log and deleting in the browser, importing and exporting contest definitions,
// and the contest panel's rescore.
#include "support/logbook_setup.h"
#include "support/expedition_form.h"
#include "support/logbook_fixtures.h"
#include "core/config_store.h"
#include "core/contest_definition.h"
#include "core/windows/forms.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/logbook_config.h"
#include "core/windows/contest_panel.h"
#include "core/windows/contest_pickers.h"
#include "core/windows/expedition_window.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/logbook_link.h"
#include "core/windows/main_view_mirror.h"
#include "core/entry_panel_model.h"
#include "core/main_view.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/qt_translations.h"
#include "platform/widget_prompter.h"
#include "platform/string_grid.h"
#include "platform/text_file.h"
#include "platform/tray_icon.h"
#include "platform/widgets.h"
#include "support/temp_folder.h"
#include "support/typing.h"
#include "support/source_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QAbstractButton>
#include <QTimer>
#include <QPointer>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace zvk;

namespace {

// Reads a file under the tests' golden folder as raw bytes, so tests can compare written output
// byte for byte or seed a log folder with a known definition.
QByteArray golden(const char *name)
{
    return *textfile::readBytes(zvktest::testsPath("/core/golden/") + QLatin1String(name));
}

// Collects a combo box's item texts in index order. The band and mode assertions compare whole
// lists this way, so both order and count are checked.
QStringList comboItems(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Stands in for the program's network and interface services. Each call is recorded as a string in
// calls, in the order made, so tests can check which ones a window triggered.
class FakeServices : public LogBookServices
{
public:
    // entraMiembros hands this string straight back through its callback. The default reply makes
    // the connect button stop early; ImportButtonsMessagePaths swaps in "OK 1234" to follow the
    // connected path.
    QString reply = QStringLiteral("Imposible");
    bool apiOk = true;
    QStringList calls;
    // The callback runs synchronously, so everything the window does after the reply has finished
    // by the time Button2Click returns.
    void entraMiembros(std::function<void(const QString &)> done) override { done(reply); }
    void miembroConectado(const QString &r) override { calls << "conectado:" + r; }
    void descargaCopiaServidor() override { calls << "descarga"; }
    void desactivaEsclavo() override { calls << "desactivaEsclavo"; }
    // Reports success or failure from apiOk, which lets ExternalInterfaceOnOpening drive both
    // outcomes of switching on the interface while a log opens.
    bool activaApi() override
    {
        calls << "activaApi";
        return apiOk;
    }
    void desactivaApi() override { calls << "desactivaApi"; }
};

// The main window's parts the log-book windows use, and the windows themselves, over a
// temporary program folder.
class LogBookWindows : public ::testing::Test
{
protected:
    // Builds the context first and publishes it with setApp before any window is made. The windows
    // are then wired last, after every control they reach through link and ctx already exists.
    void SetUp() override
    {
        folder = std::make_unique<DataFolder>(dir.path());
        // Logs live in the logs subfolder. The browser lists it and the tests write and delete
        // files there.
        QDir(dir.path()).mkpath("logs");
        // A two-entry country file with CRLF line ends, so the log-book code has its data file in
        // the temporary program folder.
        dir.write("dxfile.dat", "Spain:14:37:EU:40.4:3.7:-1:EA:EA;\r\nGermany:14:28:EU:51:-10:-1:DL:DL;\r\n");
        // The config store is opened on a fresh file in the temporary folder. Keys the windows
        // write, such as Ultimo_Log, start empty in every test.
        config = std::make_unique<ConfigStore>(dir.file("config.ini"), &prompter);
        config->open();
        ctx.folder = folder.get();
        ctx.prompter = &prompter;
        ctx.config = config.get();
        ctx.book = &log;
        setApp(&ctx);

        main.setObjectName("Form1");
        link.window = &main;
        // Starts the open log as an empty grid, so creation and opening tests begin from a known
        // state rather than a previous test's rows.
        zvktest::rewriteLog(log, [](StringGrid &g) { emptyLogGrid(g); });
        // The contest panel is built over the log's score grid, and its widgets are copied into
        // link. That way the rescore code and the tests read the same labels.
        panel = contestpanel::build(&grid2, &main);
        link.Panel11 = panel.Panel11;
        link.Label67 = panel.Label67;
        link.Label68 = panel.Label68;
        link.Panel3 = new QWidget(&main);
        // Panel3 starts disabled so tests can see a log creation enable it, and a refused creation
        // leave it off.
        link.Panel3->setEnabled(false);
        link.Label40 = new QLabel(&main);
        // Label49 starts as "--". The tests check it changes to the log's name once a log is
        // created or opened.
        link.Label49 = new QLabel("--", &main);
        link.Label50 = new QLabel(&main);
        for (QComboBox **c : {&link.ComboBox1, &link.ComboBox2, &link.ComboBox3, &link.ComboBox4, &link.ComboBox5})
            *c = new QComboBox(&main);
        // Only ComboBox3 is editable. The operator list loaded from a log is filled into it.
        link.ComboBox3->setEditable(true);
        link.Edit1 = new QLineEdit(&main);
        Edit4 = new QLineEdit(&main);
        Edit5 = new QLineEdit(&main);
        // Every menu action starts checkable and disabled. A contest log must enable
        // RecalcularPuntos1 and Master1, and the API path must check PermitirQSOExterno1.
        for (QAction **a : {&link.RecalcularPuntos1, &link.IntercambiodeLog1, &link.ModosDigitales1,
                            &link.PromocinRadio1, &link.PermitirQSOExterno1, &link.Sincronizar1, &link.Master1,
                            &link.Esclavo1, &link.Desactivado1}) {
            *a = new QAction(&main);
            (*a)->setCheckable(true);
            (*a)->setEnabled(false);
        }
        link.StatusBar1 = new PanelStatusBar(7, 80, &main);
        // The services must be in the context before the windows are wired, since the browser's
        // connect and import buttons call them.
        ctx.services = &services;
        // The main window's part: its controls follow the view, its entry fields the
        // entry panel's model.
        mirrorMainView(ctx.mainView(), ctx.entryPanel(), link, &main);
        // The main view follows the test's log, so rewrites and opens of that log reach the
        // mirrored controls.
        ctx.mainView().follow(&log);
        // The exchange field starts off. Edit5 then mirrors exchangeEnabledChanged, so a contest
        // log turns it on and a plain log leaves it off.
        ctx.entryPanel().setExchangeEnabled(false);
        Edit5->setEnabled(false);
        QObject::connect(&ctx.entryPanel(), &EntryPanel::exchangeEnabledChanged, Edit5, &QWidget::setEnabled);
        // Only frequency text reaches Edit4. OpeningAContestLogRestoresAndRescores reads it to see
        // the last contact's frequency after trimming.
        QObject::connect(&ctx.entryPanel(), &EntryPanel::textChanged, Edit4,
                         [this](EntryPanel::Field f, const QString &t) {
                             if (f == EntryPanel::Field::Frequency)
                                 Edit4->setText(t);
                         });

        // All four windows are parented to main and registered in ctx.forms before
        // wireLogBookWindows, which connects them through that table.
        f4 = new TForm4(&main);
        f19 = new TForm19(&main);
        f48 = new TForm48(&main);
        f49 = new TForm49(&main);
        ctx.forms.Form4 = f4;
        ctx.forms.Form19 = f19;
        ctx.forms.Form48 = f48;
        ctx.forms.Form49 = f49;
        wireLogBookWindows(ctx.forms);
    }

    // Clears the global context so nothing keeps a pointer to this fixture's ctx after the test's
    // members are destroyed.
    void TearDown() override
    {
        setApp(nullptr);
    }

    // Types a new log into the expedition window.
    void typeLog(const QString &name, bool contestMode) { zvktest::typeLogBook(f4, name, contestMode); }

    // A contest log on disk: the worked example's four contacts.
    void writeContestLog(const QString &name)
    {
        // Writes both files of a contest log directly, without the windows, so the opening,
        // deleting and rescoring tests start from a known log.
        ExpeditionSettings s = zvktest::contestSettings(name);
        s.municipio = "33044";
        s.indicativo = "EA1ABC";
        s.operadores = {"EA1ABC"};
        LogBookConfig cfg;
        // Creates the configuration with only 40M and 20M picked. Opening the log must then show
        // exactly these two bands in ComboBox1.
        cfg.create(s, {"40M", "20M"}, defaultModes(), 0);
        // Sets the correction factor to 1.5 in the written configuration. Opening the log must
        // restore fc as 1.5.
        cfg.setLine(zde::FactorCorreccion, "1.5");
        cfg.setPath(dir.file("logs/" + name + ".zde"));
        // ASSERT inside this helper returns only from the helper; the calling test carries on
        // unless it checks HasFatalFailure.
        ASSERT_TRUE(cfg.save());
        // Six rows: row 0 holds the column titles, rows 1 to 4 hold the contacts, and row 5 holds
        // the ">>" mark. So an opened log reports rowCount 6.
        StringGrid g(logcol::kCount, 6);
        for (int c = 0; c < logcol::kCount; ++c)
            g.setCell(c, 0, logcol::titles().at(c));
        // Three contacts with EA1ABC, two of them on 40M, and one with DL1XYZ. The last contact's
        // frequency is written with a comma, so trimming can be checked when the log opens.
        const char *rows[][5] = {{"EA1ABC", "40M", "59 MU", "EA", "7050"},
                                 {"DL1XYZ", "40M", "59 12", "DL", "7051"},
                                 {"EA1ABC", "40M", "59 MU", "EA", "7052"},
                                 {"EA1ABC", "20M", "59 MU", "EA", "14,2001234"}};
        for (int r = 1; r <= 4; ++r) {
            // Numbers are written as zero-padded text, for example row 3 becomes "00003". The
            // opened log's progresivo then reads 5, one past the last of the four.
            g.setCell(logcol::Numeral, r, QStringLiteral("0000%1").arg(r));
            g.setCell(logcol::Distintivo, r, rows[r - 1][0]);
            g.setCell(logcol::Fecha, r, "2026/05/01");
            g.setCell(logcol::Banda, r, rows[r - 1][1]);
            g.setCell(logcol::Modo, r, "CW");
            g.setCell(logcol::RstR, r, rows[r - 1][2]);
            g.setCell(logcol::DXCC, r, rows[r - 1][3]);
            g.setCell(logcol::Operador, r, "EA1ABC");
            g.setCell(logcol::Frecuencia, r, rows[r - 1][4]);
        }
        // The ">>" in column 0 of the row after the last contact is written as part of the grid
        // itself.
        g.setCell(0, 5, ">>");
        ASSERT_TRUE(gridfile::save(g, dir.file("logs/" + name + ".zvd")));
    }

    // Selects exactly one browser entry by its file name and presses the open button. The ASSERT
    // stops the helper if the name is missing or listed twice.
    void openEntry(const QString &entry)
    {
        f19->show();
        const auto items = f19->ListBox1->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << entry.toStdString();
        // Sets the current item directly rather than clicking it. Tests that need real mouse input
        // use QTest on the viewport instead.
        f19->ListBox1->setCurrentItem(items.first());
        f19->SpeedButton1Click();
    }

    zvktest::TempFolder dir;
    std::unique_ptr<DataFolder> folder;
    std::unique_ptr<ConfigStore> config;
    ScriptedPrompter prompter;
    AppContext ctx;
    FakeServices services;
    // The open log book the windows work on, and its parts the tests read.
    LogBook log;
    const StringGrid &grid1 = log.grid();
    StringGrid &grid2 = log.scores();
    ContestState &contest = log.contest;
    qint64 &progresivo = log.progresivo;
    const double &fc = log.correctionFactor();
    QString &rutazvd = log.rutazvd;
    // pickedBands holds what the band picker stored, which the export test compares against the
    // ticked box labels.
    const QStringList &bandas = log.pickedBands(), &modos = log.pickedModes();
    QMainWindow main;
    contestpanel::Widgets panel;
    MainViewControls link;
    QLineEdit *Edit4 = nullptr, *Edit5 = nullptr;
    TForm4 *f4 = nullptr;
    TForm19 *f19 = nullptr;
    TForm48 *f48 = nullptr;
    TForm49 *f49 = nullptr;
};

} // namespace

TEST_F(LogBookWindows, CreatingAContestLog)
{
    log.setCorrectionFactor(1.5); // the factor of the log open before
    f19->show();
    // f19 is shown before creating, so the test can check that a successful creation hides both
    // windows.
    typeLog("CONCURSO", true);
    f4->SpeedButton1Click();

    const auto lines = textfile::readLines(dir.file("logs/CONCURSO.zde"));
    ASSERT_TRUE(lines);
    // A created contest configuration has 101 lines. The indexed lines below are compared against
    // what was typed and picked.
    ASSERT_EQ(lines->size(), 101);
    EXPECT_EQ(lines->at(0), "CONCURSO");
    EXPECT_EQ(lines->at(14), "Si");
    EXPECT_EQ(lines->at(20), "MU");
    EXPECT_EQ(lines->at(52), "160M");
    EXPECT_EQ(lines->at(84), "--") << "a new log does not take the previous log's factor";
    // The open log's factor drops from 1.5 to 0.0 when the new log is created.
    EXPECT_EQ(fc, 0.0);
    EXPECT_TRUE(QFile::exists(dir.file("logs/CONCURSO.zvd")));
    EXPECT_EQ(f4->Label6->text(), dir.file("logs/CONCURSO.zde"));
    EXPECT_EQ(rutazvd, dir.file("logs/CONCURSO.zvd"));
    EXPECT_FALSE(panel.Panel11->isHidden());
    // A freshly created log has no contacts, so the panel shows a zero score.
    EXPECT_EQ(panel.Label67->text(), "PUNTOS: 000");
    EXPECT_TRUE(link.RecalcularPuntos1->isEnabled());
    EXPECT_TRUE(Edit5->isEnabled());
    EXPECT_TRUE(link.Panel3->isEnabled());
    EXPECT_EQ(link.Label49->text(), "CONCURSO");
    EXPECT_EQ(link.Label50->text(), "DME: 33044");
    EXPECT_EQ(contest.puntosdx, "3");
    EXPECT_EQ(contest.intercambio, "MU");
    // A new log starts numbering at 1. Opening a log with four contacts gives 5.
    EXPECT_EQ(progresivo, 1);
    EXPECT_EQ(link.ComboBox1->currentText(), "40M");
    EXPECT_TRUE(main.windowTitle().endsWith(" (Beta) Tarvo [CONCURSO]"));
    EXPECT_TRUE(link.Master1->isEnabled());
    EXPECT_FALSE(f4->isVisible());
    EXPECT_FALSE(f19->isVisible());
}

TEST_F(LogBookWindows, CreatingAPlainLogOverAnExistingOne)
{
    // A contest log with six grid rows already sits under the same name, so overwriting it can be
    // seen in the saved grid.
    writeContestLog("DIARIO");
    const QByteArray before = *textfile::readBytes(dir.file("logs/DIARIO.zvd"));
    f19->show();
    typeLog("DIARIO", false);
    // The overwrite question is answered no first. The .zvd file must stay byte-identical, and the
    // window must stay open for another try.
    prompter.yesNoAnswers = {false};
    f4->SpeedButton1Click();
    EXPECT_TRUE(prompter.messages.last().startsWith("Ya existe un Log con este nombre"));
    EXPECT_EQ(*textfile::readBytes(dir.file("logs/DIARIO.zvd")), before);
    EXPECT_TRUE(f4->isVisible());

    // Answered yes, the file is replaced. The saved grid drops from six rows to two.
    prompter.yesNoAnswers = {true};
    f4->SpeedButton1Click();
    StringGrid saved(1, 1);
    ASSERT_TRUE(gridfile::load(saved, dir.file("logs/DIARIO.zvd")).ok());
    EXPECT_EQ(saved.rowCount(), 2);
    const auto lines = textfile::readLines(dir.file("logs/DIARIO.zde"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->at(14), "No");
    EXPECT_EQ(lines->at(26), "--");
    // A plain log hides the contest panel and disables rescoring and the exchange field. This is
    // the reverse of what CreatingAContestLog checks.
    EXPECT_TRUE(panel.Panel11->isHidden());
    EXPECT_FALSE(link.RecalcularPuntos1->isEnabled());
    EXPECT_FALSE(Edit5->isEnabled());
    EXPECT_EQ(link.ComboBox1->count(), 21);
    EXPECT_EQ(link.ComboBox2->currentText(), "SSB");
}

TEST_F(LogBookWindows, TypedContestValuesAreStoredWithoutJoiningTheLists)
{
    // Typing into ComboBox2 and ComboBox4 shows whether the values become part of the lists.
    typeLog("TECLEADO", true);
    // Typed into the boxes and confirmed with Enter.
    const std::pair<QComboBox *, QString> typed[] = {{f4->ComboBox2, "5"}, {f4->ComboBox4, "7"}};
    for (const auto &[box, text] : typed) {
        // The line edit is cleared first, so the typed value replaces the preselected text instead
        // of being appended to it.
        box->lineEdit()->clear();
        zvktest::typeText(box->lineEdit(), text);
        zvktest::pressEnter(box->lineEdit());
        EXPECT_EQ(box->currentText(), text);
        // findText returning -1 shows Enter did not insert the typed value as a new item, even
        // though it is the current text.
        EXPECT_EQ(box->findText(text), -1) << box->objectName().toStdString();
    }
    EXPECT_EQ(f4->ComboBox2->count(), 4);
    EXPECT_EQ(f4->ComboBox4->count(), 5);
    f4->SpeedButton1Click();
    const auto lines = textfile::readLines(dir.file("logs/TECLEADO.zde"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->at(15), "5");
    EXPECT_EQ(lines->at(17), "7");
}

TEST_F(LogBookWindows, CreationRefusesUnsafeAndShortNames)
{
    // Path separators, "..", and a trailing dot give the contain message; the two-letter name "AB"
    // gives the naming message. Each case must stop before anything is written.
    const std::vector<std::pair<QString, QString>> cases = {
        {"../FUERA", "El nombre del log no puede contener"},
        {"A/B", "El nombre del log no puede contener"},
        {"AB", "Tienes que darle un nombre al Log o al concurso..."},
        {"..", "El nombre del log no puede contener"},
        {"FIN.", "El nombre del log no puede contener"},
    };
    for (const auto &[name, message] : cases) {
        // Messages are cleared per case, so each assertion reads the message produced by that name
        // alone.
        prompter.messages.clear();
        typeLog(name, false);
        f4->SpeedButton1Click();
        ASSERT_FALSE(prompter.messages.isEmpty()) << name.toStdString();
        EXPECT_TRUE(prompter.messages.last().startsWith(message)) << prompter.messages.last().toStdString();
        EXPECT_TRUE(f4->isVisible());
    }
    // Neither the program folder nor logs gains a file, so no rejected name escaped into the
    // parent folder.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.zde"}, QDir::Files, QDir::Name).size(), 0);
    EXPECT_EQ(QDir(dir.file("logs")).entryList(QDir::Files).size(), 0);
    // Panel3 stays disabled, showing no refused creation reached the point where a log becomes
    // active.
    EXPECT_FALSE(link.Panel3->isEnabled());
}

// Dots inside a name are fine: typed and created through the shown window.
TEST_F(LogBookWindows, NameWithDotsInsideIsCreated)
{
    f19->show();
    // An empty name opens the window without filling Edit1, so the name can be typed through real
    // key events below.
    zvktest::typeLogBook(f4, QString(), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f4));
    QTest::keyClicks(f4->Edit1, QStringLiteral("cq..ww"));
    // Edit1 turns lowercase keys into uppercase. "cq..ww" arrives as "CQ..WW", and the files are
    // named that way.
    EXPECT_EQ(f4->Edit1->text(), "CQ..WW");
    QTest::mouseClick(f4->SpeedButton1, Qt::LeftButton);
    // No message at all means the dots inside the name passed the same check that refuses ".." and
    // a trailing dot on their own.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_TRUE(QFile::exists(dir.file("logs/CQ..WW.zde")));
    EXPECT_TRUE(QFile::exists(dir.file("logs/CQ..WW.zvd")));
    EXPECT_EQ(rutazvd, dir.file("logs/CQ..WW.zvd"));
}

// A log whose configuration declares more operators than it has lines for opens with the
// ten it holds and says so.
TEST_F(LogBookWindows, MoreThanTenOperatorsOpenAsTheFirstTen)
{
    writeContestLog("MUCHOS");
    QStringList lines = *textfile::readLines(dir.file("logs/MUCHOS.zde"));
    lines[3] = QStringLiteral("12");
    for (int i = 4; i <= 13; ++i)
        lines[i] = QStringLiteral("OPER%1").arg(i - 3);
    dir.write("logs/MUCHOS.zde", textfile::joinCrLf(lines));
    f19->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f19));
    const auto items = f19->ListBox1->findItems("MUCHOS.zde", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    // The entry is clicked through the list's viewport at the item's centre, so selection goes
    // through real mouse handling.
    QTest::mouseClick(f19->ListBox1->viewport(), Qt::LeftButton, {},
                      f19->ListBox1->visualItemRect(items.first()).center());
    QTest::mouseClick(f19->SpeedButton1, Qt::LeftButton);
    // Exactly one message, naming both the file and the claimed count of 12. The log still opens,
    // with its six grid rows.
    ASSERT_EQ(prompter.messages.size(), 1) << prompter.messages.join('|').toStdString();
    EXPECT_TRUE(prompter.messages.first().contains("MUCHOS.zde"));
    EXPECT_TRUE(prompter.messages.first().contains("12"));
    // Both the operator list and ComboBox3 hold ten names, the number of lines the file has for
    // them.
    EXPECT_EQ(f4->ListBox1->count(), 10);
    EXPECT_EQ(link.ComboBox3->count(), 10);
    EXPECT_EQ(grid1.rowCount(), 6);
    EXPECT_FALSE(f19->isVisible());
}

// "Multip. EA" follows "Multi-Distritos EA" from the moment the window shows: a fresh
// window leaves it disabled, and only the tick enables it.
TEST_F(LogBookWindows, SpanishDistrictValueFollowsItsTickFromTheStart)
{
    f4->ComboBox7->setEnabled(true); // as a window never shown before
    f4->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f4));
    EXPECT_FALSE(f4->ComboBox7->isEnabled());
    // Picking "Si" and running the change handler does not by itself enable ComboBox7; only the
    // tick on CheckBox4 does.
    f4->ComboBox1->setCurrentIndex(f4->ComboBox1->findText("Si"));
    f4->ComboBox1Change();
    EXPECT_FALSE(f4->ComboBox7->isEnabled());
    // Clicked at x=5, over the check indicator, through the window system, so the toggle goes
    // through real input handling.
    zvktest::clickThroughWindowSystem(f4->CheckBox4, QPoint(5, f4->CheckBox4->height() / 2));
    EXPECT_TRUE(f4->CheckBox4->isChecked());
    EXPECT_TRUE(f4->ComboBox7->isEnabled());
    f4->hide();
    // Showing the window again disables ComboBox7 once more, even though CheckBox4 was left ticked
    // before hiding.
    f4->show();
    EXPECT_FALSE(f4->ComboBox7->isEnabled());
}

// The expedition window stays on top and is modal: its questions open over it (a box
// parented to the main window would open behind it and the window would seem hung), with
// Qt's buttons in Spanish, and are answered by clicking them.
TEST_F(LogBookWindows, QuestionsOfTheExpeditionWindowOpenOverIt)
{
    // Qt's own translations are installed, so the message box's standard button reads "Aceptar"
    // rather than the English default.
    installQtTranslations(*qApp);
    // A real widget prompter replaces the scripted one for this test, so the question opens as a
    // real modal message box. The scripted one is put back at the end.
    WidgetPrompter real(&main);
    ctx.prompter = &real;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    f19->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f19));
    zvktest::clickThroughWindowSystem(f19->SpeedButton3); // "C&rear nuevo log"
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f4));
    // Two letters are too short a name, so the create click below is sure to raise a question.
    QTest::keyClicks(f4->Edit1, QStringLiteral("ab"));

    QPointer<QWidget> owner;
    QString text, button;
    // The message box runs its own modal loop inside the click below, which does not return until
    // the box is closed. A timer polling every 5 ms is what lets the test inspect and answer the
    // box from within that loop.
    auto *poll = new QTimer(&main);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Waits until the box is the active modal widget, visible and exposed. A click sent
        // earlier could be lost before the window system shows the box.
        if (!box || !box->isVisible() || !QTest::qWaitForWindowExposed(box))
            return;
        poll->stop();
        owner = box->parentWidget();
        text = box->text();
        QAbstractButton *ok = box->buttons().value(0);
        // The '&' mnemonic marker is removed, so the comparison sees the visible label "Aceptar".
        button = ok ? ok->text().remove(u'&') : QString();
        zvktest::clickThroughWindowSystem(ok);
    });
    poll->start();
    zvktest::clickThroughWindowSystem(f4->SpeedButton1); // "C&rear" with a name too short
    // Stopped again after the click returns, in case the box never appeared and the timer is still
    // running.
    poll->stop();
    EXPECT_EQ(text, "Tienes que darle un nombre al Log o al concurso...");
    // The box's parent must be f4. A box owned by another window would fail this comparison.
    EXPECT_EQ(owner, f4) << "the question opened over another window";
    EXPECT_EQ(button, "Aceptar");
    EXPECT_TRUE(f4->isVisible());
    ctx.prompter = &prompter;
}

TEST_F(LogBookWindows, OperatorButtons)
{
    f4->show();
    // Three clicks: "ea1abc", "EA1", then nullopt for a cancelled input. Only one operator ends up
    // listed, and it is uppercased.
    prompter.inputs = {QString("ea1abc"), QString("EA1"), std::nullopt};
    for (int i = 0; i < 3; ++i)
        f4->Button1Click();
    ASSERT_EQ(f4->ListBox1->count(), 1);
    EXPECT_EQ(f4->ListBox1->item(0)->text(), "EA1ABC");
    for (int i = 0; i < 12; ++i) {
        // Twelve more distinct names, OPER00 to OPER11, are offered after EA1ABC. The list stops
        // at ten entries.
        prompter.inputs = {QStringLiteral("OPER%1").arg(i, 2, 10, QLatin1Char('0'))};
        f4->Button1Click();
    }
    EXPECT_EQ(f4->ListBox1->count(), 10);
    f4->ListBox1->setCurrentRow(0);
    prompter.yesNoAnswers = {true};
    // Deleting asks first, using the selected name in the question. With yes answered, the list
    // drops from ten to nine.
    f4->Button2Click();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("¿De verdad quieres borrar a EA1ABC de la lista?"));
    EXPECT_EQ(f4->ListBox1->count(), 9);
}

TEST_F(LogBookWindows, OpeningAContestLogRestoresAndRescores)
{
    writeContestLog("CQ");
    openEntry("CQ.zde");
    // Six rows: the title row, four contacts and the end-mark row written by writeContestLog.
    EXPECT_EQ(grid1.rowCount(), 6);
    EXPECT_EQ(progresivo, 5);
    EXPECT_EQ(f4->Memo1.path(), dir.file("logs/CQ.zde"));
    EXPECT_EQ(f4->limpio, 1);
    EXPECT_EQ(f4->ListBox1->count(), 1);
    EXPECT_EQ(rutazvd, dir.file("logs/CQ.zvd"));
    EXPECT_EQ(link.Label49->text(), "CQ");
    EXPECT_EQ(link.ComboBox3->currentText(), "EA1ABC");
    EXPECT_EQ(comboItems(link.ComboBox1), QStringList({"40M", "20M"}));
    EXPECT_EQ(link.ComboBox1->currentText(), "20M"); // the last contact's band
    // The last contact's "14,2001234" loses its comma to become "142001234", nine characters. It
    // is then cut to the first eight, "14200123".
    EXPECT_EQ(Edit4->text(), "14200123");        // its frequency, commas out, 8 characters
    EXPECT_EQ(fc, 1.5);
    EXPECT_EQ(grid2.cell(1, 0), "40M");
    // These score-grid cells and the 25 points come from rescoring the four written contacts, with
    // the restored factor of 1.5 in effect.
    EXPECT_EQ(grid2.cell(8, 1), "5");
    EXPECT_EQ(grid2.cell(8, 2), "5");
    EXPECT_EQ(panel.Label67->text(), "PUNTOS: 25");
    // The log's current row is set to row 4, the last contact's row.
    EXPECT_EQ(grid1.row(), 4);
    // Opening stores the log's name under Ultimo_Log in the config.
    EXPECT_EQ(config->leekey("Ultimo_Log"), "CQ");
    EXPECT_FALSE(f19->isVisible());
}

TEST_F(LogBookWindows, DamagedLogLeavesTheOpenLogUntouched)
{
    writeContestLog("BUENO");
    // ROTO.zvd gives a non-numeric row count; SINGRID.zde has no .zvd file at all. Both use a
    // valid contest configuration, so only the grid is at fault.
    dir.write("logs/ROTO.zde", golden("contest.zde"));
    dir.write("logs/ROTO.zvd", "30\r\nmuchas\r\n");
    dir.write("logs/SINGRID.zde", golden("contest.zde"));
    // A sound log whose row count was lowered by hand: its last cells would slide into
    // the next column.
    writeContestLog("CORTO");
    QByteArray shortened = *textfile::readBytes(dir.file("logs/CORTO.zvd"));
    // Header check before editing: the file starts with the column count 30 and the row count 6,
    // each followed by CRLF, which is seven bytes.
    ASSERT_TRUE(shortened.startsWith("30\r\n6\r\n"));
    // Replacing those seven bytes with "30\r\n5\r\n" leaves six rows of cells under a header that
    // claims five.
    shortened.replace(0, 7, "30\r\n5\r\n");
    dir.write("logs/CORTO.zvd", shortened);
    // BUENO is opened first and becomes the log each refused entry must leave untouched.
    openEntry("BUENO.zde");
    ASSERT_EQ(grid1.rowCount(), 6);

    for (const QString entry : {"ROTO.zde", "SINGRID.zde", "CORTO.zde"}) {
        prompter.messages.clear();
        openEntry(entry);
        ASSERT_FALSE(prompter.messages.isEmpty());
        // The message must say the open log remains open and must name the refused file. That ties
        // each message to its own entry.
        EXPECT_TRUE(prompter.messages.last().contains("sigue abierto")) << prompter.messages.last().toStdString();
        EXPECT_TRUE(prompter.messages.last().contains(entry));
        EXPECT_EQ(grid1.rowCount(), 6);
        EXPECT_EQ(grid1.cell(1, 1), "EA1ABC");
        // The configuration, grid path, name label and score all still belong to BUENO after each
        // refusal, and the browser stays open.
        EXPECT_EQ(f4->Memo1.path(), dir.file("logs/BUENO.zde"));
        EXPECT_EQ(f4->Memo1.line(0), "BUENO");
        EXPECT_EQ(rutazvd, dir.file("logs/BUENO.zvd"));
        EXPECT_EQ(link.Label49->text(), "BUENO");
        EXPECT_EQ(panel.Label67->text(), "PUNTOS: 25");
        EXPECT_TRUE(f19->isVisible());
    }
    EXPECT_EQ(*textfile::readBytes(dir.file("logs/CORTO.zvd")), shortened) << "a refused log is not rewritten";
}

// A log written before the frequency column existed opens with all 30 columns.
TEST_F(LogBookWindows, OpeningALogWithFewerColumnsWidensIt)
{
    writeContestLog("VIEJO");
    StringGrid old(1, 1);
    ASSERT_TRUE(gridfile::load(old, dir.file("logs/VIEJO.zvd")).ok());
    // Cuts the grid to logcol::Frecuencia columns, removing the frequency column and every column
    // after it, then saves that as the older file.
    old.setColCount(logcol::Frecuencia);
    ASSERT_TRUE(gridfile::save(old, dir.file("logs/VIEJO.zvd")));
    openEntry("VIEJO.zde");
    // The opened grid is widened back to logcol::kCount columns, and the missing header comes back
    // as "Frecuencia".
    ASSERT_EQ(grid1.colCount(), logcol::kCount);
    EXPECT_EQ(grid1.cell(logcol::Frecuencia, 0), "Frecuencia");
    EXPECT_EQ(grid1.cell(logcol::Distintivo, 1), "EA1ABC");
    EXPECT_FALSE(f19->isVisible());
}

TEST_F(LogBookWindows, DeletingLogs)
{
    writeContestLog("ABIERTO");
    writeContestLog("OTRO");
    openEntry("ABIERTO.zde");
    f19->show();
    // With nothing selected, deleting only shows a message.
    f19->ListBox1->setCurrentItem(nullptr);
    f19->SpeedButton2Click();
    EXPECT_EQ(prompter.messages.last(), "Antes selecciona un log...");

    // Label49 is changed, but deleting the open log is still refused and its file stays.
    link.Label49->setText("NOMBRE CAMBIADO"); // line 0 no longer matches the file name
    f19->ListBox1->setCurrentItem(f19->ListBox1->findItems("ABIERTO.zde", Qt::MatchExactly).first());
    f19->SpeedButton2Click();
    EXPECT_EQ(prompter.messages.last(), "No puedes eliminar el log porque lo estas utilizando...");
    EXPECT_TRUE(QFile::exists(dir.file("logs/ABIERTO.zde")));

    f19->ListBox1->setCurrentItem(f19->ListBox1->findItems("OTRO.zde", Qt::MatchExactly).first());
    // Answering no keeps OTRO. It is selected again before the yes, so the second delete acts on
    // the same entry.
    prompter.yesNoAnswers = {false};
    f19->SpeedButton2Click();
    EXPECT_TRUE(QFile::exists(dir.file("logs/OTRO.zde")));
    f19->ListBox1->setCurrentItem(f19->ListBox1->findItems("OTRO.zde", Qt::MatchExactly).first());
    prompter.yesNoAnswers = {true};
    f19->SpeedButton2Click();
    // Both files of the log go, and the browser is left listing only ABIERTO.
    EXPECT_FALSE(QFile::exists(dir.file("logs/OTRO.zde")));
    EXPECT_FALSE(QFile::exists(dir.file("logs/OTRO.zvd")));
    EXPECT_EQ(f19->ListBox1->count(), 1);

    // A file whose name no log may have is not deleted, and the message says why.
    dir.write("logs/ESPACIO .zde", golden("contest.zde"));
    // FormShow refreshes the list, so the file written just before it appears as an entry.
    f19->FormShow();
    prompter.messages.clear();
    prompter.yesNoAnswers = {true};
    f19->ListBox1->setCurrentItem(f19->ListBox1->findItems("ESPACIO .zde", Qt::MatchExactly).first());
    QTest::mouseClick(f19->SpeedButton2, Qt::LeftButton);
    // Exactly one message, the name-check one. Since yes was queued, the refusal comes from the
    // name, not from a declined question.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages.first().startsWith("El nombre del log no puede contener"));
    EXPECT_TRUE(QFile::exists(dir.file("logs/ESPACIO .zde")));
}

TEST_F(LogBookWindows, ImportingAContestDefinition)
{
    dir.write("c.cso", golden("contest.cso"));
    f4->show();
    // prompter.files supplies the path the open-file dialog returns.
    prompter.files = {dir.file("c.cso")};
    f4->SpeedButton4Click();
    // importar becomes 1 after a successful import. Cancelling the pickers puts it back to 0.
    EXPECT_EQ(f4->importar, 1);
    EXPECT_EQ(f4->ComboBox1->currentText(), "Si");
    // The imported bands and modes go straight into the main window's combo boxes, in the file's
    // order.
    EXPECT_EQ(comboItems(link.ComboBox1), QStringList({"160M", "60M", "2M", "6MM"}));
    EXPECT_EQ(comboItems(link.ComboBox2), QStringList({"SSB", "CW", "FT8"}));
    EXPECT_EQ(f4->ComboBox3->currentText(), "3");
    EXPECT_EQ(f4->ComboBox5->currentText(), "2");
    EXPECT_TRUE(f4->CheckBox3->isChecked());
    EXPECT_TRUE(f4->CheckBox4->isChecked());
    EXPECT_EQ(f4->ComboBox7->currentText(), "2");
    EXPECT_FALSE(f4->CheckBox5->isChecked());
    EXPECT_TRUE(f4->Edit5->isEnabled());
    EXPECT_TRUE(f4->SpeedButton5->isEnabled());
    // A successful import ends with the message cso::kMensaje.
    EXPECT_EQ(prompter.messages.last(), QString::fromUtf8(cso::kMensaje));

    // Creating keeps the imported lists in a contest log.
    f4->Edit2->setText("33044");
    f4->Edit3->setText("EA1ABC");
    f4->Edit5->setText("MU");
    prompter.yesNoAnswers = {true};
    f4->Edit1->setText("IMPORTADO");
    f4->SpeedButton1Click();
    const auto lines = textfile::readLines(dir.file("logs/IMPORTADO.zde"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->mid(52, 5), QStringList({"160M", "60M", "2M", "6MM", "--"}));
    EXPECT_EQ(lines->mid(74, 4), QStringList({"SSB", "CW", "FT8", "--"}));
}

TEST_F(LogBookWindows, IncompatibleContestDefinition)
{
    QStringList lines = textfile::splitLines(QString::fromLatin1(golden("contest.cso")));
    // Only the PuntosEA line is blanked, so everything read before it is still valid.
    lines[cso::PuntosEA] = QString();
    dir.write("bad.cso", textfile::joinCrLf(lines));
    f4->show();
    // A name is typed first, so the test can see the failed import clear it.
    f4->Edit1->setText("X");
    prompter.files = {dir.file("bad.cso")};
    f4->SpeedButton4Click();
    EXPECT_EQ(prompter.messages.last(), "El archivo no es compatible o esta corrupto...");
    // The failure resets the contest choice to "No", clears the name and disables ComboBox2, but
    // leaves the band list already loaded.
    EXPECT_EQ(f4->ComboBox1->currentText(), "No");
    EXPECT_EQ(f4->Edit1->text(), "");
    EXPECT_FALSE(f4->ComboBox2->isEnabled());
    // The band list read before the bad line stays.
    EXPECT_EQ(comboItems(link.ComboBox1), QStringList({"160M", "60M", "2M", "6MM"}));
}

// A value that is no number ends the reading there without a message: the values before
// it are shown, nothing after it is.
TEST_F(LogBookWindows, AContestDefinitionValueThatIsNoNumberEndsTheReading)
{
    QStringList lines = textfile::splitLines(QString::fromLatin1(golden("contest.cso")));
    // Replaces only the MultiDX value with a word, so reading fails at that line and nowhere
    // earlier.
    lines[cso::MultiDX] = QStringLiteral("uno");
    dir.write("broken.cso", textfile::joinCrLf(lines));
    f4->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f4));
    f4->Edit1->setText("X");
    prompter.files = {dir.file("broken.cso")};
    zvktest::clickThroughWindowSystem(f4->SpeedButton4); // "Importar Concurso"
    // The prompter records only the dialog's title, "Importar Concurso"; no error message follows
    // it.
    EXPECT_EQ(prompter.messages, QStringList({"Importar Concurso"})); // the file dialog, no message
    EXPECT_EQ(f4->ComboBox1->currentText(), "Si");
    EXPECT_EQ(f4->Edit1->text(), "X");
    EXPECT_EQ(comboItems(link.ComboBox1), QStringList({"160M", "60M", "2M", "6MM"}));
    // Values read before MultiDX are shown and enabled. ComboBox4, ComboBox5, CheckBox3 and the
    // export button stay as a fresh window leaves them.
    EXPECT_EQ(f4->ComboBox2->currentText(), "1");
    EXPECT_TRUE(f4->ComboBox2->isEnabled());
    EXPECT_EQ(f4->ComboBox3->currentText(), "3");
    EXPECT_TRUE(f4->ComboBox3->isEnabled());
    EXPECT_FALSE(f4->ComboBox4->isEnabled());
    EXPECT_FALSE(f4->ComboBox5->isEnabled());
    EXPECT_FALSE(f4->CheckBox3->isChecked());
    EXPECT_FALSE(f4->SpeedButton5->isEnabled());
}

// The pickers are used over the expedition window, itself modal over the browser over the
// main window: every click reaches them through the window system.
TEST_F(LogBookWindows, PickersCanBeClickedOverTheModalExpeditionWindow)
{
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // open() shows the browser as window-modal over main, which is why every later click goes
    // through the window system rather than direct calls.
    f19->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f19));
    zvktest::clickThroughWindowSystem(f19->SpeedButton3); // "C&rear nuevo log"
    ASSERT_TRUE(f4->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f4));
    QTest::keyClicks(f4->Edit1, QStringLiteral("concurso"));
    // Turning the log into a contest is what enables the export button clicked next.
    f4->ComboBox1->setCurrentIndex(f4->ComboBox1->findText("Si"));
    f4->ComboBox1Change();
    zvktest::clickThroughWindowSystem(f4->SpeedButton5); // "Exportar Concurso"
    ASSERT_TRUE(f48->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f48));
    // Only 40M and 20M are ticked, each clicked at x=5 over its indicator; cuantos counts them to
    // 2.
    for (QCheckBox *b : f48->boxes)
        if (b->text() == "40M" || b->text() == "20M")
            zvktest::clickThroughWindowSystem(b, QPoint(5, b->height() / 2));
    EXPECT_EQ(f48->cuantos, 2);
    // Continuing stores the ticked bands in the log before the mode picker opens.
    zvktest::clickThroughWindowSystem(f48->Button1); // "Seguir >>"
    EXPECT_EQ(bandas, QStringList({"40M", "20M"}));
    ASSERT_TRUE(f49->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f49));
    zvktest::clickThroughWindowSystem(f49->boxes.front(), QPoint(5, f49->boxes.front()->height() / 2));
    EXPECT_EQ(f49->cuantos, 1);
    // Cancelling the mode picker closes it and sets importar to 0. The export is abandoned and the
    // expedition window must take clicks again.
    zvktest::clickThroughWindowSystem(f49->Button2); // "Cancelar"
    EXPECT_FALSE(f49->isVisible());
    EXPECT_EQ(f4->importar, 0);
    // The expedition window takes clicks again.
    zvktest::clickThroughWindowSystem(f4->SpeedButton2); // "&Cancelar"
    EXPECT_FALSE(f4->isVisible());
}

TEST_F(LogBookWindows, ExportingThroughThePickersWritesTheFileAndReadsItBack)
{
    f4->show();
    // A name with a non-ASCII letter shows how the name is written to and read back from the
    // exported file.
    f4->Edit1->setText(QStringLiteral("CONCURSO AÑO"));
    f4->ComboBox1->setCurrentText("Si");
    f4->ComboBox1Change();
    f4->ComboBox2->setCurrentText("1");
    f4->ComboBox3->setCurrentText("3");
    f4->ComboBox4->setCurrentText("1");
    f4->ComboBox5->setCurrentText("2");
    f4->CheckBox3->setChecked(true);
    f4->CheckBox4->setChecked(true);
    f4->ComboBox7->setCurrentText("2");

    f4->SpeedButton5Click();
    ASSERT_TRUE(f48->isVisible());
    // Continuing with no band ticked only shows a message; the band picker stays open.
    f48->Button1Click();
    EXPECT_EQ(prompter.messages.last(), "Tienes que seleccionar alguna banda...");
    for (QCheckBox *b : f48->boxes)
        if (QStringList({"160M", "2M", "6MM", "60M"}).contains(b->text()))
            b->setChecked(true);
    EXPECT_EQ(f48->cuantos, 4);
    f48->Button1Click();
    // The stored band strings differ from the box labels for two of the four bands; the read-back
    // below shows the labels again.
    EXPECT_EQ(bandas, QStringList({"160M", "2ME", "5MM", "60M"}));
    ASSERT_TRUE(f49->isVisible());
    EXPECT_FALSE(f48->isVisible());
    // estos is 4, matching the four bands picked in the previous step.
    EXPECT_EQ(f49->estos, 4);
    for (QCheckBox *b : f49->boxes)
        if (QStringList({"SSB", "CW", "FT8"}).contains(b->text()))
            b->setChecked(true);
    // The chosen path has no extension; the file is written as salida.cso, byte-identical to the
    // golden definition.
    prompter.files = {dir.file("salida")};
    f49->Button1Click();
    EXPECT_EQ(*textfile::readBytes(dir.file("salida.cso")), golden("contest.cso"));
    EXPECT_FALSE(f49->isVisible());
    // Read back: the bands in band order, the name from line 1.
    EXPECT_EQ(comboItems(link.ComboBox1), QStringList({"160M", "60M", "2M", "6MM"}));
    EXPECT_EQ(f4->Edit1->text(), QStringLiteral("CONCURSO AÑO"));
    // After export the file is imported back, ending with the same message as
    // ImportingAContestDefinition.
    EXPECT_EQ(prompter.messages.last(), QString::fromUtf8(cso::kMensaje));
}

TEST_F(LogBookWindows, PickerCancelResetsImportar)
{
    f48->show();
    // A box is ticked and the picker cancelled; the next show must start with nothing ticked and
    // cuantos back at 0.
    f48->boxes[0]->setChecked(true);
    f48->Button2Click();
    EXPECT_EQ(f4->importar, 0);
    f48->show();
    EXPECT_EQ(f48->cuantos, 0);
    EXPECT_FALSE(f48->boxes[0]->isChecked());
}

TEST_F(LogBookWindows, ImportButtonsMessagePaths)
{
    // With no master found, the window switches to disabled mode, turns off its own button and
    // calls desactivaEsclavo.
    f19->Button4Click();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("No se encuentra ningún Master, active el Master y vuelva a intentarlo..."));
    EXPECT_TRUE(link.Desactivado1->isChecked());
    EXPECT_FALSE(f19->Button4->isEnabled());
    EXPECT_TRUE(services.calls.contains("desactivaEsclavo"));

    // With the default reply the callback stops before connecting, so no download is recorded.
    f19->Button2Click(); // "Imposible": nothing further
    EXPECT_FALSE(services.calls.contains("descarga"));
    services.reply = "OK 1234";
    // A reply starting with "OK" is passed on to miembroConectado, the download starts, and the
    // status bar's first panel shows the connection.
    f19->Button2Click();
    EXPECT_TRUE(services.calls.contains("conectado:OK 1234"));
    EXPECT_TRUE(services.calls.contains("descarga"));
    EXPECT_EQ(link.StatusBar1->panelText(0), "Conectado al ZVK");
}

TEST_F(LogBookWindows, ExternalInterfaceOnOpening)
{
    writeContestLog("API");
    // With QSOExterno set to TRUE, opening a log tries to switch on the interface through
    // activaApi.
    config->grabakey("QSOExterno", "TRUE");
    services.apiOk = false;
    openEntry("API.zde");
    // A failed activaApi gives a message, shows "API Desactivado" in panel 4 and unticks the
    // action.
    EXPECT_TRUE(prompter.messages.last().startsWith("No se puede activar el sistema API"));
    EXPECT_EQ(link.StatusBar1->panelText(4), "API Desactivado");
    EXPECT_FALSE(link.PermitirQSOExterno1->isChecked());
    services.apiOk = true;
    // Opened again with success, the interface is marked listening, the action is ticked, and the
    // tray icon is shown with its title.
    openEntry("API.zde");
    EXPECT_EQ(link.StatusBar1->panelText(4), "API Escuchando");
    EXPECT_TRUE(link.PermitirQSOExterno1->isChecked());
    EXPECT_EQ(f19->TrayIcon1->balloonTitle(), "ZVKDesktop (conexiones)");
    EXPECT_TRUE(f19->TrayIcon1->isVisible());
    // One timer tick hides the tray icon again.
    f19->Timer1Timer();
    EXPECT_FALSE(f19->TrayIcon1->isVisible());
}

TEST_F(LogBookWindows, RescoreOnlyWithTheContestPanelShown)
{
    writeContestLog("CQ");
    openEntry("CQ.zde");
    // With the contest panel hidden, the rescore click does nothing: the "x" placed in Label67
    // survives.
    contestpanel::showContest(false);
    panel.Label67->setText("x");
    contestpanel::RecalcularPuntos1Click();
    EXPECT_EQ(panel.Label67->text(), "x");
    contestpanel::showContest(true);
    // Row 4, the only 20M contact, is moved to 40M, so 20M should score nothing on the next
    // rescore.
    zvktest::setField(log, logcol::Banda, 4, "40M"); // the 20M contact moves to 40M
    contestpanel::RecalcularPuntos1Click();
    EXPECT_EQ(grid2.cell(2, 0), "20M"); // the band keeps its column
    EXPECT_EQ(grid2.cell(2, 1), "0");
    EXPECT_EQ(panel.Label67->text(), "PUNTOS: 12"); // 4 points x 3 multipliers
}
