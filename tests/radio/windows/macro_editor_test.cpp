// The macro editor: typed macros saved to a .zvm set and opened back, the default set
// rewritten by "&Aceptar" with the buttons' colours and the AUTO TIME, and sets that cannot
// be read changing nothing.
#include "macro_fixture.h"
#include "platform/text_file.h"

#include <QFileInfo>

using namespace zvktest;
using namespace zvk::radio;

namespace {

// Fixture on MacroWindowTest; openEditor opens the editor through the main window's Macros1 action
// and checks that it is modal and carries its title.
class MacroEditorTest : public MacroWindowTest
{
protected:
    void openEditor()
    {
        main->Macros1->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        EXPECT_TRUE(editor->isModal());
        EXPECT_EQ(editor->windowTitle(), QString::fromUtf8("Configuración de Macros"));
    }

    // Clicks a colour of the grid with the left (caption) or right (background) button.
    void pickColour(int index, Qt::MouseButton button)
    {
        MacroColourGrid *grid = editor->ColorGrid1;
        QWidget *top = grid->window();
        // The cell's centre is mapped into top-level coordinates because the click is sent to the
        // top-level window handle, not to the grid itself.
        QTest::mouseClick(top->windowHandle(), button, {}, grid->mapTo(top, grid->cellRect(index).center()));
    }
};

TEST_F(MacroEditorTest, TypedMacroWithLineBreaksIsSavedAndOpenedBack)
{
    openEditor();
    chooseTab(3);
    // Tab 3 edits the macro at index 2, both its caption and its text.
    retype(editor->texto[2], QStringLiteral("Llamada"));
    retypeLines(editor->macro[2], {QStringLiteral("CQ CQ"), QStringLiteral("de <MIINDI>")});

    // The name has no extension; the save adds ".zvm", which the read below relies on.
    const QString name = temp.path() + QStringLiteral("/mis macros"); // the extension is added
    // Each prompter.files entry answers one file dialog in turn.
    prompter.files = {name};
    clickThroughWindowSystem(editor->Button1);
    EXPECT_FALSE(editor->isVisible());
    const auto lines = zvk::textfile::readLines(name + QStringLiteral(".zvm"));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), kMacroFileLines);
    EXPECT_EQ(lines->at(4), QStringLiteral("Llamada"));
    EXPECT_EQ(lines->at(5), QStringLiteral("CQ CQ<BR>de <MIINDI><BR>"));
    EXPECT_EQ(digi->macros[2]->text(), QStringLiteral("Llamada"));

    // Typed over, then the saved set opened: the macro comes back as its two lines.
    openEditor();
    retype(editor->texto[2], QStringLiteral("Otra"));
    retypeLines(editor->macro[2], {QStringLiteral("otra cosa")});
    prompter.files = {name + QStringLiteral(".zvm")};
    // Button2 opens the chosen set; on success the editor closes, and the typed "Otra" is replaced
    // by the saved macro.
    clickThroughWindowSystem(editor->Button2);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->texto[2]->text(), QStringLiteral("Llamada"));
    // The edit box shows line breaks as \n, while textoMacro, numbered from 1, gives the same text
    // with \r\n.
    EXPECT_EQ(editor->macro[2]->toPlainText(), QStringLiteral("CQ CQ\nde <MIINDI>\n"));
    EXPECT_EQ(editor->textoMacro(3), QStringLiteral("CQ CQ\r\nde <MIINDI>\r\n"));
    EXPECT_EQ(digi->macros[2]->text(), QStringLiteral("Llamada"));

    // Every other macro is the default set's, unchanged by the round trip.
    MacroSet shipped;
    ASSERT_TRUE(readMacroSet(defaultSet, shipped).complete);
    for (int i = 0; i < kMacroCount; ++i) {
        if (i == 2)
            continue;
        EXPECT_EQ(editor->texto[i]->text(), shipped.captions[i]) << i;
        EXPECT_EQ(editor->textoMacro(i + 1), shipped.texts[i]) << i;
    }
}

TEST_F(MacroEditorTest, SavingOverAnExistingSetAsksFirst)
{
    // An existing one-line file, so a file of kMacroFileLines lines afterwards shows it was
    // overwritten.
    const QString path = temp.path() + QStringLiteral("/viejo.zvm");
    // Answering no keeps the one-line file and the editor open; answering yes writes the whole set
    // and closes it.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("antiguo\r\n");
        old.close();
        openEditor();
        prompter.messages.clear();
        prompter.files = {path};
        prompter.yesNoAnswers = {yes};
        clickThroughWindowSystem(editor->Button1);
        // The prompter records the dialog title "Macros" first, then the overwrite question.
        EXPECT_EQ(prompter.messages, (QStringList{QStringLiteral("Macros"), QString::fromUtf8("¿Sobreinscribir archivo?...")}));
        const auto lines = zvk::textfile::readLines(path);
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->size(), yes ? kMacroFileLines : 1);
        EXPECT_EQ(editor->isVisible(), !yes);
        // The editor is closed so the next round opens it afresh.
        editor->close();
    }
    // A cancelled dialog writes nothing and leaves the editor open.
    openEditor();
    // A nullopt entry answers the file dialog as cancelled.
    prompter.files = {std::nullopt};
    clickThroughWindowSystem(editor->Button1);
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(MacroEditorTest, AcceptRewritesTheDefaultSetWithButtonColoursAndAutoTime)
{
    openEditor();
    retype(editor->Edit1, QStringLiteral("25"));
    // The field is held to 20 as the value is typed, not only on accept.
    EXPECT_EQ(editor->Edit1->text(), QStringLiteral("20")); // held to 20 at once
    // On the first tab, macro 1, the colour grid is disabled.
    EXPECT_FALSE(editor->ColorGrid1->isEnabled());            // no colours for macro 1

    // A choice on tab 3 is lost by going to tab 4 before accepting.
    chooseTab(3);
    EXPECT_TRUE(editor->ColorGrid1->isEnabled());
    // Indexes 9 and 15 are picked on tab 3, then lost by leaving the tab; colorFondo[2] staying
    // clSilver below shows this.
    pickColour(9, Qt::RightButton);
    pickColour(15, Qt::LeftButton);
    chooseTab(4);
    pickColour(12, Qt::RightButton); // clBlue background
    pickColour(11, Qt::LeftButton);  // clYellow caption
    EXPECT_EQ(editor->ColorGrid1->BackgroundIndex, 12);
    EXPECT_EQ(editor->ColorGrid1->ForegroundIndex, 11);
    retype(editor->texto[3], QStringLiteral("Cuarto"));

    // Button3 ("&Aceptar") applies the changes to the window and rewrites the default set.
    clickThroughWindowSystem(editor->Button3);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(digi->AutoTime, 20);
    EXPECT_EQ(digi->colorFondo[3], QStringLiteral("clBlue"));
    EXPECT_EQ(digi->colorFuente[3], QStringLiteral("clYellow"));
    EXPECT_EQ(digi->colorFondo[2], QStringLiteral("clSilver"));
    EXPECT_EQ(digi->macros[3]->text(), QStringLiteral("Cuarto"));

    const auto lines = zvk::textfile::readLines(defaultSet);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), kMacroFileLines);
    EXPECT_EQ(lines->at(6), QStringLiteral("Cuarto"));
    EXPECT_EQ(lines->at(28), QStringLiteral("clSilver"));
    EXPECT_EQ(lines->at(30), QStringLiteral("clBlue"));
    EXPECT_EQ(lines->at(31), QStringLiteral("clYellow"));

    // "&Guardar Macros" writes the same layout.
    openEditor();
    const QString copy = temp.path() + QStringLiteral("/copia.zvm");
    prompter.files = {copy};
    clickThroughWindowSystem(editor->Button1);
    const auto copied = zvk::textfile::readLines(copy);
    ASSERT_TRUE(copied);
    // The saved copy must match the rewritten default set line for line.
    EXPECT_EQ(*copied, *lines);
}

TEST_F(MacroEditorTest, AutoTimeReachesTheWindowHeldToOneToTwentySeconds)
{
    const struct {
        const char *typed;
        int seconds;
    } cases[] = {{"7", 7}, {"0", 1}, {"20", 20}, {"99", 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        openEditor();
        retype(editor->Edit1, QString::fromLatin1(c.typed));
        clickThroughWindowSystem(editor->Button3);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(digi->AutoTime, c.seconds);
    }
    // An empty field saves nothing and keeps the editor open.
    ASSERT_TRUE(QFile::remove(defaultSet));
    openEditor();
    retype(editor->Edit1, QString());
    clickThroughWindowSystem(editor->Button3);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(QFileInfo::exists(defaultSet));
    EXPECT_EQ(digi->AutoTime, 20);
}

TEST_F(MacroEditorTest, ASetThatCannotBeReadWholeChangesNothing)
{
    const QString shortSet = temp.path() + QStringLiteral("/corto.zvm");
    {
        QFile f(shortSet);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only three lines, fewer than kMacroFileLines, so the set cannot be read whole.
        f.write("Nuevo\r\nnuevo texto<BR>\r\nOtro\r\n");
    }
    const struct {
        std::optional<QString> file;
        bool message;
    } cases[] = {{shortSet, true}, {temp.path() + QStringLiteral("/no-existe.zvm"), true}, {std::nullopt, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.value_or(QStringLiteral("(cancelled)")).toStdString());
        openEditor();
        // Caption and text of macro 1 are captured before the attempt so the checks below can show
        // they did not change.
        const QString caption = editor->texto[0]->text();
        const QString text = editor->textoMacro(1);
        prompter.messages.clear();
        prompter.files = {c.file};
        clickThroughWindowSystem(editor->Button2);
        EXPECT_TRUE(editor->isVisible());
        ASSERT_EQ(prompter.messages.size(), c.message ? 2 : 1); // the dialog's title, then the error
        EXPECT_EQ(prompter.messages.first(), QStringLiteral("Macros"));
        if (c.message) {
            EXPECT_TRUE(prompter.messages.last().startsWith(QStringLiteral("No se ha podido abrir el archivo de macros ")));
        }
        EXPECT_EQ(editor->texto[0]->text(), caption);
        EXPECT_EQ(editor->textoMacro(1), text);
        editor->close();
    }
}

class MacroEditorWithoutDefaultSet : public MacroEditorTest
{
protected:
    // Set in the constructor, which runs before SetUp, so the fixture does not copy the default
    // set and the editor falls back to its own macros.
    MacroEditorWithoutDefaultSet() { copyDefaultSet = false; }
};

TEST_F(MacroEditorWithoutDefaultSet, KeepsItsOwnMacrosAndTheButtonsTheirCaptions)
{
    EXPECT_EQ(editor->texto[0]->text(), QStringLiteral("CQ"));
    // The editor's own macros use \r\n line breaks, each ending with one.
    EXPECT_EQ(editor->textoMacro(1), QStringLiteral("CQ CQ CQ de <MIINDI> <MIINDI> pse K\r\n\r\n"));
    EXPECT_EQ(editor->textoMacro(2),
              QStringLiteral("CQ CQ CQ de <MIINDI> <MIINDI> <MIINDI>\r\nCQ CQ CQ de <MIINDI> pse K\r\n"));
    for (QPushButton *b : digi->macros)
        EXPECT_TRUE(b->text().isEmpty());
}

TEST_F(MacroEditorTest, CreationGivesTheButtonsTheDefaultSetsCaptions)
{
    MacroSet shipped;
    ASSERT_TRUE(readMacroSet(defaultSet, shipped).complete);
    for (int i = 0; i < kMacroCount; ++i)
        EXPECT_EQ(digi->macros[i]->text(), shipped.captions[i]) << i;
    // Memo1's help text begins with the <RX> tag line.
    EXPECT_TRUE(editor->Memo1->toPlainText().startsWith(QString::fromUtf8("<RX>........ Detiene transmisión\n")));
}

} // namespace
