// The promotion screen and its control panel, driven through the shown windows.
#include "core/windows/forms.h"
#include "core/logbook.h"
#include "core/windows/main_window.h"
#include "app/startup_sequence.h"
#include "radio/promotion/phrase_file.h"
#include "radio/promotion/windows/promotion_windows.h"
#include "radio/promotion/windows/promotion_wiring.h"
#include "support/typing.h"
#include "support/window_fixture.h"
#include "support/source_paths.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace zvk::promotion;
using zvktest::typeText;

namespace {

// QTest sends a real press and release, so the button emits clicked() just as it would for a user.
void click(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}


// WindowTest supplies the temp folder and the prompter used throughout these tests. SetUp copies
// the shipped phrase file in as escuela.zvp, which each panel built in a test reads on creation;
// the missing-file test removes it first to see the report.
class PromotionTest : public zvktest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QFile::copy(zvktest::sourceData("/escuela.zvp"), temp.file(QStringLiteral("escuela.zvp")));
    }

    // A panel and a screen tied as the program ties them, with fixed variable values.
    struct Pair
    {
        // screen is declared before panel, so it is built first and destroyed last, and
        // panel.pantalla never points at a destroyed screen while the panel exists.
        TForm7 screen;
        TForm8 panel;
        // The panel reads this value through alfabeto at every button press, so changing it
        // between presses changes the spelling.
        Alphabet alphabet = Alphabet::Icao;
        Pair()
        {
            panel.pantalla = &screen;
            // Judging by the expected outputs, the first value is expanded for <MYCALL>, the
            // second for <CALL> and the third for <NOMBRE>.
            panel.valores = [] {
                return PhraseValues{QStringLiteral("EFJ1"), QStringLiteral("EB2A"), QStringLiteral("ana")};
            };
            // The lambda captures this, so a Pair must stay where it was built. Each test declares
            // it in place and never copies it.
            panel.alfabeto = [this] { return alphabet; };
            screen.show();
            panel.show();
            // The widths and visibility checked by the tests only mean anything once the panel is
            // actually shown.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        }
    };
};

// Edit6 holds the same sixth phrase that the phrase-file test expects from the shipped file. An
// empty message list shows that the file loaded without complaint.
TEST_F(PromotionTest, PanelStartsNarrowWithTheSchoolFile)
{
    Pair p;
    EXPECT_EQ(p.panel.width(), TForm8::kNarrow);
    EXPECT_EQ(p.panel.windowTitle(), QStringLiteral("Panel de Control de Promoción de la Radio"));
    EXPECT_FALSE(p.panel.findChild<QLineEdit *>(QStringLiteral("Edit1"))->isVisible());
    EXPECT_EQ(p.panel.findChild<QPushButton *>(QStringLiteral("Button2"))->text(), QStringLiteral("Responder"));
    EXPECT_EQ(p.panel.findChild<QLineEdit *>(QStringLiteral("Edit6"))->text(), QStringLiteral("<CALL> DE <MYCALL>"));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// Button11 toggles between two states. The first click widens the panel and turns the button into
// "Aplicar"; the second narrows it again and only then copies the caption fields onto the phrase
// buttons.
TEST_F(PromotionTest, ConfigWidensAndApplyTakesTheTypedCaptions)
{
    Pair p;
    click(p.panel.Button11);
    EXPECT_EQ(p.panel.width(), TForm8::kWide);
    EXPECT_EQ(p.panel.Button11->text(), QStringLiteral("Aplicar"));
    auto *caption = p.panel.findChild<QLineEdit *>(QStringLiteral("Edit10"));
    ASSERT_TRUE(caption->isVisible());
    // The field is selected first so that the typed keys replace its text rather than append to
    // it.
    caption->selectAll();
    QTest::keyClicks(caption, QStringLiteral("Saludo"));
    EXPECT_EQ(p.panel.botones[2]->text(), QStringLiteral("Nombre")); // not before "Aplicar"
    click(p.panel.Button11);
    EXPECT_EQ(p.panel.width(), TForm8::kNarrow);
    EXPECT_EQ(p.panel.Button11->text(), QStringLiteral("Config."));
    EXPECT_EQ(p.panel.botones[2]->text(), QStringLiteral("Saludo"));
}

// The phrase field upper-cases whatever is typed. Pressing the button expands the field's current
// text, and <B> is kept because it is not a known variable.
TEST_F(PromotionTest, PhraseButtonShowsTheTypedPhraseExpandedOnTheScreen)
{
    Pair p;
    click(p.panel.Button11);
    auto *phrase = p.panel.findChild<QLineEdit *>(QStringLiteral("Edit5"));
    phrase->clear();
    QTest::keyClicks(phrase, QStringLiteral("hola <call> soy <nombre> <b>"));
    EXPECT_EQ(phrase->text(), QStringLiteral("HOLA <CALL> SOY <NOMBRE> <B>"));
    click(p.panel.findChild<QPushButton *>(QStringLiteral("Button5")));
    EXPECT_EQ(p.screen.Label1->text(),
              QStringLiteral("HOLA \"ECHO BRAVO DOS ALFA\" SOY \"ALFA NOVEMBER ALFA\" <B>"));
    // Plain text format keeps Qt from taking a literal tag such as <B> in the phrase as rich-text
    // markup.
    EXPECT_EQ(p.screen.Label1->textFormat(), Qt::PlainText);

    // Only the Pair member changes here. The next press asks for the alphabet again, and the first
    // phrase shows the own call spelled in the coloquial list.
    p.alphabet = Alphabet::Coloquial;
    click(p.panel.botones[0]);
    EXPECT_TRUE(p.screen.Label1->text().contains(QStringLiteral("\"ECO FLORIDA JAPÓN UNO\"")));
}

// prompter.files is consumed one answer per file dialog, in order, with std::nullopt standing for
// a cancel. prompter.messages records each dialog's title and each message shown, in the order
// they appear.
TEST_F(PromotionTest, OpenAndSaveGoThroughTheirDialogs)
{
    Pair p;
    const QString openTitle = QStringLiteral("Abrir Zorevevir Urori");
    const QString saveTitle = QStringLiteral("Guardar Zorevevir Urori");
    // Cancelled dialogs change nothing.
    prompter.files = {std::nullopt, std::nullopt};
    click(p.panel.Button9);
    click(p.panel.Button8);
    // Both dialogs log their titles even when cancelled, and the captions stay those of the school
    // file.
    EXPECT_EQ(prompter.messages, (QStringList{openTitle, saveTitle}));
    EXPECT_EQ(p.panel.botones[0]->text(), QStringLiteral("CQ"));

    // A save without extension gets ".zvp"; the file reads back as the fields were.
    click(p.panel.Button11);
    auto *caption = p.panel.findChild<QLineEdit *>(QStringLiteral("Edit14"));
    caption->clear();
    typeText(caption, QStringLiteral("Adiós"));
    // The answer has no extension, so the file is expected to be written as feria.zvp.
    prompter.files = {temp.file(QStringLiteral("feria"))};
    click(p.panel.Button8);
    const PhraseFileResult saved = readPhraseFile(temp.file(QStringLiteral("feria.zvp")));
    ASSERT_TRUE(saved.complete());
    EXPECT_EQ(saved.set.captions[6], QStringLiteral("Adiós"));
    // A phrase that was never edited survives the round trip unchanged, commas and digits
    // included.
    EXPECT_EQ(saved.set.phrases[3], QStringLiteral("MUCHAS GRACIAS POR TU CONTACTO, 7-3 <CALL> DE <MYCALL>"));

    // Opening it gives the same fields and captions, with no message.
    p.panel.titulos[6]->setText(QStringLiteral("X"));
    prompter.messages.clear();
    prompter.files = {temp.file(QStringLiteral("feria.zvp"))};
    click(p.panel.Button9);
    // Opening the file overwrites both the caption field and its button, undoing the "X" set just
    // before.
    EXPECT_EQ(p.panel.titulos[6]->text(), QStringLiteral("Adiós"));
    EXPECT_EQ(p.panel.botones[6]->text(), QStringLiteral("Adiós"));
    // A good file adds nothing beyond the dialog title.
    EXPECT_EQ(prompter.messages, QStringList{openTitle});

    // A save that cannot be written says so.
    prompter.messages.clear();
    // The directory does not exist, so the write fails. The messages should then be the dialog
    // title followed by a problem text naming the file.
    prompter.files = {temp.file(QStringLiteral("no/such/dir/x.zvp"))};
    click(p.panel.Button8);
    ASSERT_EQ(prompter.messages.size(), 2);
    EXPECT_TRUE(prompter.messages[1].contains(QStringLiteral("x.zvp")));
}

// A short file only replaces the lines it has. Unlike readPhraseFile's problem text, the panel
// shows no message about the missing lines.
TEST_F(PromotionTest, ShortPhraseFileKeepsThePreviousFieldsAndSaysNothing)
{
    Pair p;
    const QString phrase6 = p.panel.frases[5]->text();
    const QString phrase7 = p.panel.frases[6]->text();
    const QString caption1 = p.panel.titulos[0]->text();
    const QString button1 = p.panel.botones[0]->text();
    ASSERT_FALSE(phrase7.isEmpty());
    // Five phrases only: phrases 6 and 7 and every caption and button stay as they were.
    temp.write(QStringLiteral("corto.zvp"), "uno\r\ndos\r\ntres\r\ncuatro\r\ncinco\r\n");
    prompter.messages.clear();
    prompter.files = {temp.file(QStringLiteral("corto.zvp"))};
    click(p.panel.Button9);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Abrir Zorevevir Urori")}); // the dialog only
    // Lines are upper-cased as they load, so "uno" appears as "UNO".
    EXPECT_EQ(p.panel.frases[0]->text(), QStringLiteral("UNO"));
    EXPECT_EQ(p.panel.frases[4]->text(), QStringLiteral("CINCO"));
    EXPECT_EQ(p.panel.frases[5]->text(), phrase6);
    EXPECT_EQ(p.panel.frases[6]->text(), phrase7);
    EXPECT_EQ(p.panel.titulos[0]->text(), caption1);
    EXPECT_EQ(p.panel.botones[0]->text(), button1);

    // Nine lines: the first two captions change, the buttons do not.
    temp.write(QStringLiteral("corto.zvp"), "1\n2\n3\n4\n5\n6\n7\nA\nB\n");
    prompter.files = {temp.file(QStringLiteral("corto.zvp"))};
    click(p.panel.Button9);
    EXPECT_EQ(p.panel.frases[6]->text(), QStringLiteral("7"));
    EXPECT_EQ(p.panel.titulos[1]->text(), QStringLiteral("B"));
    // Nine lines fill the seven phrases and the first two captions, and the third caption keeps
    // its earlier text instead of being emptied.
    EXPECT_NE(p.panel.titulos[2]->text(), QString());
    EXPECT_EQ(p.panel.botones[0]->text(), button1);
    // The two entries are the titles of the two open dialogs, as messages were cleared before the
    // first one.
    EXPECT_EQ(prompter.messages.size(), 2);
}

// The panel is built on its own, without a Pair. Its buttons fall back to built-in captions, and
// the one message reports the missing file by name.
TEST_F(PromotionTest, MissingSchoolFileIsToldAtCreation)
{
    QFile::remove(temp.file(QStringLiteral("escuela.zvp")));
    TForm8 panel;
    EXPECT_EQ(panel.botones[0]->text(), QStringLiteral("CQ"));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains(QStringLiteral("escuela.zvp")));
}

TEST_F(PromotionTest, HelpListsTheVariables)
{
    Pair p;
    click(p.panel.Button10);
    ASSERT_EQ(prompter.messages.size(), 1);
    const QStringList lines = prompter.messages[0].split(u'\n');
    // The help text is exactly nine lines: a heading followed by one line per variable, ending
    // with <SUINDI>.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("INFORMACIÓN DE MACROS DE PROMOCIÓN:"));
    EXPECT_EQ(lines[8], QStringLiteral("<SUINDI> Indicativo del corresponsal"));
}

// --- The screen ------------------------------------------------------------------------

TEST_F(PromotionTest, ScreenFitsItsTextToTheWindow)
{
    TForm7 screen;
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Pantalla de Promoción de la Radio"));
    // The default window size, together with a short text, gives the starting letter size of 40
    // pixels.
    EXPECT_EQ(screen.size(), QSize(721, 525));
    screen.muestra(QStringLiteral("EA1"));
    EXPECT_EQ(screen.Label1->font().pixelSize(), 40);

    // A long phrase shrinks until it fits.
    const QString longText = QStringLiteral("CQ CQ CQ DE \"ECHO ALFA UNO ZULU ZULU\" ").repeated(12);
    screen.muestra(longText);
    const int shrunk = screen.Label1->font().pixelSize();
    EXPECT_LT(shrunk, 40);
    // The fitted font must word-wrap the long text within the label's contents height, which is
    // the rule muestra keeps when it shrinks the letters.
    const QRect need = QFontMetrics(screen.Label1->font())
                           .boundingRect(screen.Label1->contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, longText);
    EXPECT_LE(need.height(), screen.Label1->contentsRect().height());

    // A larger window (a projector) gets larger letters.
    screen.muestra(QStringLiteral("EA1"));
    // The resize reaches a shown window through its events rather than at once, hence the wait
    // that follows.
    screen.resize(1442, 1050);
    // The letters follow once the resize has reached the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.Label1->font().pixelSize() > 40; }, 30000))
        << screen.Label1->font().pixelSize();
}

TEST_F(PromotionTest, ColourAndFontDialogsChangeTheLabelWhenConfirmed)
{
    TForm7 screen;
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // The zero timer fires inside the modal dialog's own event loop, which the click below starts
    // and blocks in. The helper must therefore be called before the click; the timer finds the
    // dialog, sets its value, then accepts or rejects it.
    const auto answer = [](bool accept, const std::function<void(QDialog *)> &set) {
        QTimer::singleShot(0, [=] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            set(d);
            accept ? d->accept() : d->reject();
        });
    };
    answer(false, [](QDialog *d) { static_cast<QColorDialog *>(d)->setCurrentColor(Qt::red); });
    click(screen.SpeedButton1);
    // The rejected red leaves the background at its white default.
    EXPECT_EQ(screen.Label1->palette().color(QPalette::Window), QColor(Qt::white));
    answer(true, [](QDialog *d) { static_cast<QColorDialog *>(d)->setCurrentColor(Qt::yellow); });
    click(screen.SpeedButton1);
    EXPECT_EQ(screen.Label1->palette().color(QPalette::Window), QColor(Qt::yellow));

    answer(true, [](QDialog *d) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(30);
        f.setBold(true);
        static_cast<QFontDialog *>(d)->setCurrentFont(f);
    });
    click(screen.SpeedButton2);
    // The accepted font is kept both in the screen's chosen font and in the label's font.
    EXPECT_TRUE(screen.fuenteElegida().bold());
    EXPECT_TRUE(screen.Label1->font().bold());
}

// --- In the program --------------------------------------------------------------------

TEST_F(PromotionTest, MenuOpensBothAndPhrasesReadTheLogAndTheEntryPanel)
{
    zvk::StartupOptions o;
    // Both hooks do nothing, so startup neither pauses nor blocks on a modal dialog.
    o.sleep = [](int) {};
    o.showModal = [](QDialog *) {};
    TForm1 *main = zvk::runStartup(o);
    ASSERT_NE(main, nullptr);
    TForm7 *screen = ctx.forms.Form7;
    TForm8 *panel = ctx.forms.Form8;
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(panel, nullptr);
    // Startup creates both windows but leaves the panel hidden until its menu entry is used.
    EXPECT_FALSE(panel->isVisible());
    main->Control1->trigger();
    main->Pantalla1->trigger();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(screen->isVisible());

    // The own call is taken from the log's configuration and the other station's call from the
    // main window's Edit1. Choosing the coloquial menu item unchecks the ICAO one.
    ctx.logBook().config.setLine(zvk::zde::Indicativo, QStringLiteral("EFJ1")); // the log's call sign
    main->Edit1->setText(QStringLiteral("EB2A"));
    main->UsarCodigoColoquial1->trigger();
    EXPECT_FALSE(main->UsarCodigoICAO1->isChecked());
    panel->frases[5]->setText(QStringLiteral("<SUINDI> DE <MYCALL>"));
    // The button reads its phrase field at the moment it is pressed, so text set with setText
    // counts without any apply step.
    click(panel->botones[5]);
    EXPECT_EQ(screen->Label1->text(), QStringLiteral("EB2A DE \"ECO FLORIDA JAPÓN UNO\""));
    main->UsarCodigoICAO1->trigger();
    click(panel->botones[5]);
    EXPECT_EQ(screen->Label1->text(), QStringLiteral("EB2A DE \"ECHO FOSTROT JULIET UNO\""));

    // This answers yes to the one yes/no question that closing the main window may ask.
    prompter.yesNoAnswers = {true};
    main->close();
    delete main;
    // Once the main window is deleted, both form pointers are cleared, so no dangling screen or
    // panel remains.
    EXPECT_EQ(ctx.forms.Form7, nullptr);
    EXPECT_EQ(ctx.forms.Form8, nullptr);
}

} // namespace
