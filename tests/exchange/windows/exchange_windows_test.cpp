// The exchange windows inside the real main window: importing ADIF and Cabrillo files
// through the progress window and the preview, exporting through "Exportar Log", and the
// DXCC and CB-division windows, pressed and typed through the shown windows.
#include "support/logbook_setup.h"
#include "support/expedition_form.h"
#include "support/text_whole.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook_config.h"
#include "core/windows/expedition_window.h"
#include "core/windows/geo_wiring.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/logbook_link.h"
#include "core/windows/contest_pickers.h"
#include "core/windows/main_window.h"
#include "core/windows/reference_tables_window.h"
#include "core/windows/window_factories.h"
#include "exchange/adif_import.h"
#include "exchange/windows/exchange_windows.h"
#include "exchange/windows/export_window.h"
#include "exchange/windows/import_windows.h"
#include "exchange/windows/statistics_windows.h"
#include "support/posted_events.h"
#include "support/qt_printers.h"
#include "support/typing.h"
#include "support/window_fixture.h"
#include "support/source_paths.h"

#include <QMap>
#include <QAction>
#include <QFile>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeZone>
#include <deque>
#include <map>

using zvktest::WindowTest;

namespace col = zvk::logcol;

namespace {

// Runs the event loop until `done` holds (a generous limit for a loaded machine).
bool waitFor(const std::function<bool()> &done)
{
    // The condition is checked once more after the wait, so the caller gets its state at that
    // moment, whether the 20000 limit ran out or not.
    zvktest::waitFor(done, 20000);
    return done();
}

// Clicks the centre of the row's column-1 cell, a plain click before the double click, so the view
// sees a click on that cell first.
void doubleClickRow(zvk::StringGridView *view, int row)
{
    const QRect r = view->visualRect(view->model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// Row 0 holds the titles and is skipped, but the trailing empty row is kept; that is why the
// expected lists end in "".
QStringList column0(const zvk::StringGrid &g)
{
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r)
        out << g.cell(0, r);
    return out;
}

} // namespace

class ExchangeWindows : public WindowTest
{
protected:
    // Writes the DXCC table, the division list and the cluster list into the temporary folder
    // before the main window is built. Every exchange window is then created and stored in
    // ctx.forms, where the windows reach one another. Each of the seven names looked up must have
    // been registered by registerWindows, because the lookup is used without a check.
    void SetUp() override
    {
        WindowTest::SetUp();
        // Three DXCC entries: DxccAndDivisionWindows expects exactly three combo items, the first
        // one "EA - Spain".
        temp.write("dxfile.dat", "Spain:14:37:EU:40.4:3.7:-1:EA:EA;\r\nGermany:14:28:EU:51:-10:-1:DL:DL;\r\n"
                                 "Last:1:1:EU:0:0:0:ZZ:ZZZZZ;\r\n");
        // Division 30 is Spain; the call 30AT1 later lands in it and is shown as "Trabajada".
        temp.write("divisiones.csv", "1,Italy,EU,JN62gt\r\n30,Spain,EU,IN80aa\r\n");
        temp.write("dxclist.qdx", "EA4RCH;dx.example;8000;\r\n");
        w = std::make_unique<TForm1>();
        ctx.forms.Form1 = w.get();
        w->conectaLibros();
        zvk::creaForm2(ctx.forms);
        // These windows get the main window as parent, so they are deleted with it.
        ctx.forms.Form4 = new TForm4(w.get());
        ctx.forms.Form19 = new TForm19(w.get());
        ctx.forms.Form48 = new TForm48(w.get());
        ctx.forms.Form49 = new TForm49(w.get());
        zvk::WindowFactories make;
        zvk::exchange::registerWindows(make);
        for (const char *n : {"TForm38", "TForm40", "TForm6", "TForm9", "TForm10", "TForm34", "TForm35"})
            (*make.find(QString::fromLatin1(n)))(ctx.forms, {});
        w->show();
    }
    void TearDown() override
    {
        // The main window and the windows parented to it are destroyed before the base fixture
        // tears down.
        w.reset();
        WindowTest::TearDown();
    }

    // A fatal assertion here only leaves this helper, not the test. Failing it prints every
    // prompter message joined by '|', which shows why the log was not created.
    void createLog(bool contest)
    {
        TForm4 *f4 = ctx.forms.Form4;
        zvktest::typeLogBook(f4, "CQWW", contest);
        f4->SpeedButton1Click();
        ASSERT_EQ(w->rutazvd, temp.file("logs/CQWW.zvd")) << prompter.messages.join('|').toStdString();
    }

    // One contact already in the log: DL1XYZ 2024/01/15 20M SSB, number 00001.
    void addOneContact()
    {
        // Row 1 gets the contact, and column 0 of row 2 gets ">>", the entry row that stays after
        // the contacts. Three rows in all, counting the titles.
        zvktest::rewriteLog(w->logBook(), [&](zvk::StringGrid &g) {
            g.setRowCount(3);
            const QStringList row = {"00001", "DL1XYZ", "10:00", "2024/01/15", "20M", "SSB", "59 MU", "59 12", "DL"};
            for (int c = 0; c < row.size(); ++c)
                g.setCell(c, 1, row[c]);
            g.setCell(0, 2, ">>");
        });
    }

    std::unique_ptr<TForm1> w;
};

TEST_F(ExchangeWindows, AdifImportThroughThePreview)
{
    // The five records run as follows: the lowercase call is raised to EA1ABC, DL1XYZ repeats the
    // existing contact (only its time differs), EA2ABC has no date and is refused, and EA3ABC and
    // EA4ABC are CW on 40M.
    createLog(true);
    addOneContact();
    temp.write("in.adi", "<EOH>\n"
                         "<CALL:6>ea1abc <MODE:3>SSB <QSO_DATE:8>20240115 <TIME_ON:4>1100 <BAND:3>20M <EOR>\n"
                         "<CALL:6>DL1XYZ <MODE:3>SSB <QSO_DATE:8>20240115 <TIME_ON:4>1200 <BAND:3>20M <EOR>\n"
                         "<CALL:6>EA2ABC <MODE:3>SSB <BAND:3>20M <EOR>\n"
                         "<CALL:6>EA3ABC <MODE:2>CW <QSO_DATE:8>20240116 <BAND:3>40M <FREQ:5>7.012 <EOR>\n"
                         "<CALL:6>EA4ABC <MODE:2>CW <QSO_DATE:8>20240116 <BAND:3>40M <EOR>\n");
    prompter.files.push_back(temp.file("in.adi"));
    w->ImportarADIF2->trigger();
    TForm6 *pv = ctx.forms.Form6;
    TForm38 *pg = ctx.forms.Form38;
    ASSERT_TRUE(waitFor([&] { return pv->isVisible(); }));
    EXPECT_FALSE(pg->isVisible());
    EXPECT_EQ(pv->fichero(), temp.file("in.adi"));
    // The third record has no QSO_DATE and is refused in a yes/no box, which ends with the go-on
    // question.
    EXPECT_EQ(prompter.messages.filter("Hay un error").value(0),
              "Hay un error en el QSO 3 campo QSO_DATE, este contacto no se procesa."
                  + QString::fromUtf8(zvk::exchangeui::kGoOnQuestion));
    EXPECT_EQ(pv->Label2->text(), "Se han encontrado 4 QSOs.");
    // The progress window counted all five records, the refused one included; the preview shows
    // only the four accepted ones.
    EXPECT_EQ(pg->Label2->text(), "Se han encontrado 5 contactos...");
    // The grid has six rows: titles, four contacts and the empty last row.
    EXPECT_EQ(pv->StringGrid1->rowCount(), 6);
    EXPECT_EQ(pv->StringGrid1->cell(1, 1), "EA1ABC");
    EXPECT_EQ(zvktest::cutCells(pv->StringGrid1View), QStringList()); // dates, calls: whole

    // "Ninguno", then "Todos", then a double click leaves the fourth contact out.
    QTest::mouseClick(pv->Ninguno, Qt::LeftButton);
    EXPECT_EQ(column0(*pv->StringGrid1), (QStringList{"NO", "NO", "NO", "NO", ""}));
    QTest::mouseClick(pv->Todos, Qt::LeftButton);
    EXPECT_EQ(column0(*pv->StringGrid1), (QStringList{"SI", "SI", "SI", "SI", ""}));
    // Row 4 is EA4ABC, so it is left out of the merge.
    doubleClickRow(pv->StringGrid1View, 4);
    EXPECT_EQ(column0(*pv->StringGrid1), (QStringList{"SI", "SI", "SI", "NO", ""}));
    doubleClickRow(pv->StringGrid1View, 5); // the empty last row ticked: merged as nothing
    EXPECT_EQ(pv->StringGrid1->cell(0, 5), "SI");

    QTest::mouseClick(pv->SpeedButton2, Qt::LeftButton);
    // The label changes as soon as the button is pressed, and the merge finishes only later in the
    // event loop, hence the wait that follows.
    EXPECT_EQ(pg->Label2->text(), "Importando fichero...");
    ASSERT_TRUE(waitFor([&] { return !pv->isVisible() && !pg->isVisible(); }));
    // The merge button is enabled again for the next import.
    EXPECT_TRUE(pv->SpeedButton2->isEnabled());
    // Worked through: EA1ABC and EA3ABC go in, DL1XYZ counts as a duplicate of the contact from
    // addOneContact, and EA4ABC was unticked, giving imported 2 and duplicates 1.
    EXPECT_EQ(pv->lastMerge().imported, 2);
    EXPECT_EQ(pv->lastMerge().duplicates, 1);

    const zvk::StringGrid &g = *w->StringGrid1;
    // Five rows: titles, DL1XYZ, EA1ABC, EA3ABC and the ">>" entry row.
    ASSERT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cell(col::Numeral, 2), "00002");
    EXPECT_EQ(g.cell(col::Distintivo, 2), "EA1ABC");
    // The DXCC prefix comes from the dxfile.dat written in SetUp.
    EXPECT_EQ(g.cell(col::DXCC, 2), "EA");
    EXPECT_EQ(g.cell(col::Distintivo, 3), "EA3ABC");
    // The ADIF frequency 7.012 (MHz) is stored in kHz as "7012".
    EXPECT_EQ(g.cell(col::Frecuencia, 3), "7012");
    EXPECT_EQ(g.cell(0, 4), ">>");
    EXPECT_EQ(w->Label37->text(), "3"); // statistics refreshed
    // The three contacts are numbered 00001 to 00003, so the next number is 4.
    EXPECT_EQ(w->progresivo, 4);        // the next contact follows the imported ones
    EXPECT_NE(w->Label67->text(), "PUNTOS: 000"); // the contest log was rescored
    EXPECT_EQ(zvktest::cutCells(w->StringGrid2View), QStringList()); // bands and totals: whole

    // Saved once to the grid file, and the configuration written as the preview closed.
    zvk::StringGrid onDisk;
    ASSERT_TRUE(zvk::gridfile::load(onDisk, w->rutazvd).ok());
    EXPECT_EQ(onDisk.rowCount(), 5);
    EXPECT_EQ(onDisk.cell(col::Distintivo, 3), "EA3ABC");
    // The .zde configuration sits beside the .zvd log and is read back to prove it was written.
    ASSERT_TRUE(zvk::LogBookConfig::read(temp.file("logs/CQWW.zde")));
}

TEST_F(ExchangeWindows, ContactWithADateOutOfRangeIsKeptForTheOperatorToCorrect)
{
    createLog(false);
    // Month 13, day 40 and time 25:61 are out of range, yet no error box is expected for them.
    temp.write("in.adi", "<EOH>\n"
                         "<CALL:6>EA1ABC <MODE:3>SSB <QSO_DATE:8>23001340 <TIME_ON:4>2561 <BAND:3>20M <EOR>\n");
    prompter.files.push_back(temp.file("in.adi"));
    w->ImportarADIF2->trigger();
    TForm6 *pv = ctx.forms.Form6;
    ASSERT_TRUE(waitFor([&] { return pv->isVisible(); }));
    EXPECT_TRUE(prompter.messages.filter("Hay un error").isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(pv->Label2->text(), "Se han encontrado 1 QSOs.");
    EXPECT_EQ(pv->StringGrid1->cell(2, 1), "2300/13/40");
    EXPECT_EQ(pv->StringGrid1->cell(3, 1), "25:61");
    // The year is taken before and after the merge, so the test still holds if the clock passes
    // New Year in between.
    const int yearBefore = QDateTime::currentDateTimeUtc().date().year();
    QTest::mouseClick(pv->SpeedButton2, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !pv->isVisible() && !ctx.forms.Form38->isVisible(); }));
    const int yearAfter = QDateTime::currentDateTimeUtc().date().year();

    // The date and time stay as they came; the UNIX time is 31 December of this year at
    // 23:59. The grid file on disk holds the contact.
    zvk::StringGrid onDisk;
    ASSERT_TRUE(zvk::gridfile::load(onDisk, w->rutazvd).ok());
    ASSERT_EQ(onDisk.rowCount(), 3);
    EXPECT_EQ(onDisk.cell(col::Distintivo, 1), "EA1ABC");
    EXPECT_EQ(onDisk.cell(col::Fecha, 1), "2300/13/40");
    EXPECT_EQ(onDisk.cell(col::UTC, 1), "25:61");
    auto lastMinute = [](int year) {
        return QString::number(QDateTime(QDate(year, 12, 31), QTime(23, 59), QTimeZone::utc()).toSecsSinceEpoch());
    };
    const QString unix = onDisk.cell(col::UNIX, 1);
    EXPECT_TRUE(unix == lastMinute(yearBefore) || unix == lastMinute(yearAfter)) << unix.toStdString();
    EXPECT_EQ(w->StringGrid1->cell(col::UNIX, 1), unix);
}

TEST_F(ExchangeWindows, DuplicatesImportedWithTheBoxClearedAndCancelMergesNothing)
{
    createLog(false);
    addOneContact();
    temp.write("in.adi", "<CALL:6>DL1XYZ <MODE:3>SSB <QSO_DATE:8>20240115 <TIME_ON:4>1200 <BAND:3>20M <EOR>\n");
    TForm6 *pv = ctx.forms.Form6;

    prompter.files.push_back(temp.file("in.adi"));
    w->ImportarADIF2->trigger();
    ASSERT_TRUE(waitFor([&] { return pv->isVisible(); }));
    // SpeedButton1 cancels: the preview closes and the log keeps its title, contact and entry
    // rows.
    QTest::mouseClick(pv->SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(pv->isVisible());
    EXPECT_EQ(w->StringGrid1->rowCount(), 3);

    prompter.files.push_back(temp.file("in.adi"));
    w->ImportarADIF2->trigger();
    ASSERT_TRUE(waitFor([&] { return pv->isVisible(); }));
    // The box starts checked on each import; clearing it lets the duplicate DL1XYZ in.
    EXPECT_TRUE(pv->CheckBox1->isChecked());
    QTest::mouseClick(pv->CheckBox1, Qt::LeftButton);
    QTest::mouseClick(pv->SpeedButton2, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !pv->isVisible(); }));
    // One more row, and the duplicate takes the next number, 00002.
    EXPECT_EQ(w->StringGrid1->rowCount(), 4);
    EXPECT_EQ(w->StringGrid1->cell(col::Numeral, 2), "00002");
}

// A damaged file that refuses record after record (200,000 empty records): the first
// refusals one box each, every box able to stop the import, then one message for the rest;
// stopped, nothing is shown or imported. The reader keeps only the first refusals.
TEST_F(ExchangeWindows, ADamagedAdifFileIsToldInFewBoxesAndCanBeStopped)
{
    createLog(false);
    QByteArray damaged = "<EOH>\n";
    constexpr int kRecords = 200'000;
    // Each "<eor>" is five bytes; the 16 spare bytes cover the six-byte header.
    damaged.reserve(kRecords * 5 + 16);
    for (int i = 0; i < kRecords; ++i)
        damaged += "<eor>";
    temp.write("damaged.adi", damaged);
    // The reader is called directly, with no window, to fix the counts that the windows are then
    // checked against.
    const auto read = zvk::adifimport::read(damaged);
    EXPECT_EQ(read.rejectedCount, kRecords);
    EXPECT_EQ(int(read.rejected.size()), zvk::adifimport::kKeptRejections);
    // Records are numbered from 1, so the last kept refusal carries the number kKeptRejections.
    EXPECT_EQ(read.rejected.back().record, zvk::adifimport::kKeptRejections);

    TForm6 *pv = ctx.forms.Form6;
    TForm38 *pg = ctx.forms.Form38;
    struct Case
    {
        const char *what;
        // Consumed in order, one per yes/no box; answering false to the third box stops the
        // import.
        std::deque<bool> answers; // to the boxes, in order
        int boxes;                // boxes asked
        bool previewShown;
    };
    const Case cases[] = {
        {"stopped at the third box", {true, true, false}, 3, false},
        {"read to the end", {}, zvk::exchangeui::kRefusalMessages, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared per case, so each case counts only its own boxes.
        prompter.messages.clear();
        prompter.yesNoAnswers = c.answers;
        prompter.files.push_back(temp.file("damaged.adi"));
        w->ImportarADIF2->trigger();
        // Waits until exactly the expected number of boxes was asked and the progress window has
        // closed.
        ASSERT_TRUE(waitFor([&] { return prompter.messages.filter("Hay un error").size() == c.boxes && !pg->isVisible(); }));
        // Events posted to the preview are delivered first, so a show still pending would count in
        // the visibility check.
        zvktest::postedDelivered(pv);
        const QStringList boxes = prompter.messages.filter("Hay un error");
        EXPECT_EQ(boxes.size(), c.boxes);
        EXPECT_EQ(boxes.value(0), "Hay un error en el QSO 1 campo CALL, este contacto no se procesa."
                                      + QString::fromUtf8(zvk::exchangeui::kGoOnQuestion));
        EXPECT_EQ(pv->isVisible(), c.previewShown);
        // Titles plus the empty row: not one record was accepted.
        EXPECT_EQ(pv->StringGrid1->rowCount(), 2);
        if (c.previewShown) {
            // Worked example: 200000 records less the kRefusalMessages told one by one gives the
            // count in the closing message.
            EXPECT_EQ(prompter.messages.last(), QStringLiteral("Otros %1 contactos con errores no se procesan.")
                                                    .arg(kRecords - zvk::exchangeui::kRefusalMessages));
            QTest::mouseClick(pv->SpeedButton1, Qt::LeftButton); // "&Cancelar"
        } else {
            EXPECT_FALSE(prompter.messages.last().startsWith("Otros"));
        }
        EXPECT_EQ(w->StringGrid1->rowCount(), 2); // nothing imported
    }
}

TEST_F(ExchangeWindows, UnreadableFileIsToldAndNothingOpens)
{
    createLog(false);
    prompter.files.push_back(temp.file("missing.adi"));
    w->ImportarADIF2->trigger();
    // A path with no file behind it gives exactly one "No se puede leer" message.
    ASSERT_TRUE(waitFor([&] { return prompter.messages.filter("No se puede leer").size() == 1; }));
    EXPECT_FALSE(ctx.forms.Form6->isVisible());
    EXPECT_FALSE(ctx.forms.Form38->isVisible());
}

TEST_F(ExchangeWindows, CabrilloImport)
{
    createLog(false);
    // A county sent and only "DX" received: the worked call is still the call.
    temp.write("in.log", "START-OF-LOG: 3.0\nQSO: 14000 PH 2024-03-09 0905 EA1ABC 59 001 DL1XYZ 59 002\n"
                         "QSO: 14000 PH 2024-03-09 2561 EA1ABC 59 001 DL2XYZ 59 002\n"
                         "QSO: 28400 PH 2023-10-07 1706 AF6HO 0 SCLA IK4GR DX\nEND-OF-LOG:\n");
    prompter.files.push_back(temp.file("in.log"));
    w->ImportarCabrillo2->trigger();
    TForm10 *pv = ctx.forms.Form10;
    ASSERT_TRUE(waitFor([&] { return pv->isVisible(); }));
    // The second QSO line has time 2561. The test expects one error box and two QSOs found, unlike
    // the ADIF import, which kept an out-of-range time.
    EXPECT_EQ(prompter.messages.filter("Hay un error").size(), 1);
    EXPECT_EQ(pv->Label2->text(), "Se han encontrado 2 QSOs.");
    // 14000 kHz is placed on 20M, and the Cabrillo mode PH is shown as SSB.
    EXPECT_EQ(pv->StringGrid1->cell(4, 1), "20M");
    EXPECT_EQ(pv->StringGrid1->cell(5, 1), "SSB");
    QTest::mouseClick(pv->SpeedButton2, Qt::LeftButton);
    // The progress window tells how many contacts go in while they are merged.
    EXPECT_TRUE(ctx.forms.Form40->isVisible());
    EXPECT_TRUE(ctx.forms.Form40->Label2->isVisible());
    EXPECT_EQ(ctx.forms.Form40->Label2->text(), "Se van a incluir 2 contactos...");
    ASSERT_TRUE(waitFor([&] { return !pv->isVisible() && !ctx.forms.Form40->isVisible(); }));
    EXPECT_EQ(w->StringGrid1->cell(col::Distintivo, 1), "DL1XYZ");
    EXPECT_EQ(w->StringGrid1->cell(col::Numeral, 1), "00001");
    // The sent report takes the text between the sending call and the worked call.
    EXPECT_EQ(w->StringGrid1->cell(col::RstE, 1), "59 001"); // as it stands, up to the call, unpadded
    // The sending call of the Cabrillo line goes into the operator column.
    EXPECT_EQ(w->StringGrid1->cell(col::Operador, 1), "EA1ABC");
    EXPECT_EQ(w->StringGrid1->cell(col::Distintivo, 2), "IK4GR");
    EXPECT_EQ(w->StringGrid1->cell(col::RstE, 2), "0 SCLA");
    EXPECT_EQ(w->StringGrid1->cell(col::RstR, 2), "DX");
}

// A Field Day log as a contest logger writes it: 40M and 80M phone in the American
// segments, 60M digital, VHF by band designator. Every contact goes in on its band, the
// one on 222 MHz too, though the log's band list has no 1.25M.
TEST_F(ExchangeWindows, FieldDayCabrilloLogImportsOnRealBands)
{
    createLog(false);
    prompter.files.push_back(zvktest::testsPath("/exchange/fixtures/arrl_fd_2023_w1ncc.log"));
    w->ImportarCabrillo2->trigger();
    TForm10 *pv = ctx.forms.Form10;
    ASSERT_TRUE(waitFor([&] { return pv->isVisible(); }));
    EXPECT_TRUE(prompter.messages.filter("Hay un error").isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(pv->Label2->text(), "Se han encontrado 47 QSOs.");
    QTest::mouseClick(pv->SpeedButton2, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !pv->isVisible() && !ctx.forms.Form40->isVisible(); }));
    // Forty-seven contacts plus the titles and the entry row.
    ASSERT_EQ(w->StringGrid1->rowCount(), 49);
    QMap<QString, int> perBand;
    for (int r = 1; r <= 47; ++r)
        ++perBand[w->StringGrid1->cell(col::Banda, r)];
    // The counts add up to 47. 1.25M is expected even though the log's band list lacks it.
    EXPECT_EQ(perBand, (QMap<QString, int>{{"160M", 4}, {"80M", 6}, {"60M", 2}, {"40M", 10}, {"20M", 6},
                                           {"15M", 4}, {"10M", 4}, {"6M", 4}, {"2M", 4}, {"70CM", 2},
                                           {"1.25M", 1}}));
    // Returns -1 when the call is not found; the assertion below stops the test in that case.
    const auto rowOf = [&](const QString &call) {
        for (int r = 1; r <= 47; ++r)
            if (w->StringGrid1->cell(col::Distintivo, r) == call)
                return r;
        return -1;
    };
    const int fd = rowOf("K4RUM"); // 7282 kHz, 40M phone in the Americas
    ASSERT_GT(fd, 0);
    EXPECT_EQ(w->StringGrid1->cell(col::Banda, fd), "40M");
    EXPECT_EQ(w->StringGrid1->cell(col::Frecuencia, fd), "7282");

    // The ADIF export carries the bands, not the kHz.
    w->ExportarLog1->trigger();
    TForm9 *x = ctx.forms.Form9;
    ASSERT_TRUE(x->isVisible());
    // SpeedButton3 fills Memo2 with the ADIF text.
    QTest::mouseClick(x->SpeedButton3, Qt::LeftButton);
    const QString adif = x->Memo2->toPlainText();
    // Ten, the same count as the 40M contacts in the band check above.
    EXPECT_EQ(adif.count("<BAND:3>40M"), 10);
    EXPECT_FALSE(adif.contains("<BAND:4>7282"));
    // The frequency goes out in MHz: 7282 kHz is written as 7.282.
    EXPECT_TRUE(adif.contains("<FREQ:5>7.282"));
    EXPECT_EQ(adif.count("<BAND:5>1.25M"), 1);
}

TEST_F(ExchangeWindows, ExportWindowGeneratesAndSaves)
{
    createLog(false);
    addOneContact();
    w->ExportarLog1->trigger();
    TForm9 *x = ctx.forms.Form9;
    ASSERT_TRUE(x->isVisible());
    // The log created by createLog is named CQWW.
    EXPECT_EQ(x->Edit3->text(), "CQWW");
    // Saving stays disabled until a text has been generated.
    EXPECT_FALSE(x->SpeedButton2->isEnabled());
    QTest::keyClicks(x->Edit1, " 0 - 1 ");
    QTest::mouseClick(x->SpeedButton3, Qt::LeftButton);
    // Spaces are removed from the typed " 0 - 1 " when the text is generated.
    EXPECT_EQ(x->Edit1->text(), "0-1");
    EXPECT_TRUE(x->SpeedButton2->isEnabled());
    const QString text = x->Memo2->toPlainText();
    EXPECT_TRUE(text.startsWith("ADIF Creado por ZVK Desktop"));
    EXPECT_TRUE(text.contains("<CALL:6>DL1XYZ <QSO_DATE:8>20240115 <TIME_ON:4>1000 "));

    // Edited text is what is saved; the name gets its extension.
    x->Memo2->moveCursor(QTextCursor::End);
    QTest::keyClicks(x->Memo2, "X");
    // The name is given without an extension; ".adi" is added, as out.adi is read below.
    prompter.files.push_back(temp.file("out"));
    QTest::mouseClick(x->SpeedButton2, Qt::LeftButton);
    EXPECT_FALSE(x->isVisible());
    const QByteArray saved = temp.read("out.adi");
    // The saved file has CR LF line ends, whatever the memo holds.
    EXPECT_TRUE(saved.contains("\r\n<EOH>\r\n"));
    EXPECT_TRUE(saved.endsWith("<EOR>X\r\n"));

    // An existing file is kept when the operator does not confirm; the window closes.
    w->ExportarLog1->trigger();
    QTest::mouseClick(x->SpeedButton1, Qt::LeftButton);
    // SpeedButton1 generates Cabrillo text in place of ADIF.
    EXPECT_TRUE(x->Memo2->toPlainText().startsWith("START-OF-LOG: 3.0\nCALLSIGN: EA1ABC\n"));
    prompter.files.push_back(temp.file("out.adi"));
    prompter.yesNoAnswers.push_back(false);
    QTest::mouseClick(x->SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(prompter.messages.contains(QString::fromUtf8("¿Sobreinscribir archivo?...")));
    // The answer "no" leaves the earlier file byte for byte unchanged.
    EXPECT_EQ(temp.read("out.adi"), saved);
    EXPECT_FALSE(x->isVisible());

    // A file that cannot be written is told and the window stays with its text.
    w->ExportarLog1->trigger();
    QTest::mouseClick(x->CheckBox1, Qt::LeftButton);
    // With CheckBox1 ticked, SpeedButton5 gives semicolon-separated text with a title line.
    QTest::mouseClick(x->SpeedButton5, Qt::LeftButton);
    EXPECT_TRUE(x->Memo2->toPlainText().startsWith("Numeral;Distintivo;Fecha;UTC;"));
    // The folder does not exist, so the save fails.
    prompter.files.push_back(temp.file("no/such/folder/out.csv"));
    QTest::mouseClick(x->SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(x->isVisible());
    EXPECT_EQ(prompter.messages.filter("No se ha podido guardar el fichero").size(), 1);
    // The window stayed open after the failed save and is closed here by hand.
    x->close();
}

TEST_F(ExchangeWindows, DxccAndDivisionWindows)
{
    createLog(false);
    // Five rows: titles, three contacts and an empty fourth row. EA1B is marked "Y" in QslRec, and
    // 30AT1 is on 11M with no DXCC prefix.
    zvktest::rewriteLog(w->logBook(), [&](zvk::StringGrid &g) {
        g.setRowCount(5);
        const QStringList rows[] = {{"EA1A", "EA", "40M", "SSB", "N"}, {"EA1B", "EA", "40M", "SSB", "Y"},
                                    {"30AT1", "", "11M", "SSB", "N"}};
        for (int r = 1; r <= 3; ++r) {
            g.setCell(col::Distintivo, r, rows[r - 1][0]);
            g.setCell(col::DXCC, r, rows[r - 1][1]);
            g.setCell(col::Banda, r, rows[r - 1][2]);
            g.setCell(col::Modo, r, rows[r - 1][3]);
            g.setCell(col::QslRec, r, rows[r - 1][4]);
        }
    });
    w->ControldeEntidadesDXCC1->trigger();
    TForm34 *d = ctx.forms.Form34;
    ASSERT_TRUE(d->isVisible());
    // One combo item for each of the three dxfile.dat entries.
    ASSERT_EQ(d->ComboBox1->count(), 3);
    EXPECT_EQ(d->ComboBox1->itemText(0), "EA - Spain");
    EXPECT_EQ(d->shapeColour(3, 2), QColor(255, 255, 255)); // nothing evaluated yet
    // The operator picks Germany, then Spain, with the keyboard.
    d->ComboBox1->setFocus();
    QTest::keyClick(d->ComboBox1, Qt::Key_Down);
    EXPECT_EQ(d->ComboBox1->currentText(), "DL - Germany");
    // Moving to Germany leaves the shape white; no contact in the log is DL.
    EXPECT_EQ(d->shapeColour(3, 2), QColor(255, 255, 255));
    QTest::keyClick(d->ComboBox1, Qt::Key_Up);
    // Back on Spain, the same shape turns green; both EA contacts are 40M SSB.
    EXPECT_EQ(d->shapeColour(3, 2), QColor(0, 255, 0));
    EXPECT_EQ(d->findChild<QFrame *>("Shape18")->palette().color(QPalette::Window), QColor(0, 255, 0));
    d->close();

    w->ControldeDivisionesCB1->trigger();
    TForm35 *c = ctx.forms.Form35;
    ASSERT_TRUE(c->isVisible());
    QTest::mouseClick(c->Button1, Qt::LeftButton);
    // Titles plus one row: only division 30 (from 30AT1) is in the log.
    EXPECT_EQ(c->StringGrid1->rowCount(), 2);
    EXPECT_EQ(c->StringGrid1->cell(0, 1), "30");
    EXPECT_EQ(c->StringGrid1->cell(2, 1), "Trabajada");
    // One division worked and none confirmed, since 30AT1 has "N" in QslRec.
    EXPECT_EQ(prompter.messages.last(),
              QString::fromUtf8("Estadísticas del log:\nEntidades Trabajadas:  1\nEntidades Confirmadas: 0"));
    c->close();
}
