// The program's start-up: the splash's steps and every subsystem's windows created in
// the fixed order.
#include "app/startup_sequence.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/splash_window.h"
#include "exchange/windows/import_windows.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>

using zvktest::WindowTest;

// Adds nothing to WindowTest; the ctx registry of forms and the scripted prompter used below both
// come from that base fixture.
class StartupTest : public WindowTest
{
};

TEST_F(StartupTest, StartupShowsTheSplashSequenceAndTheMainWindow)
{
    // The splash is gone once runStartup returns, and its registry slot is null afterwards, so its
    // steps, caption and progress are copied out inside beforeSplashCloses while it still exists.
    std::vector<TForm36::Step> steps;
    QString version;
    int slept = 0;
    zvk::StartupOptions o;
    // Records the requested pause instead of waiting, so the test runs at full speed and can still
    // check the 500 ms that was asked for.
    o.sleep = [&](int ms) { slept = ms; };
    o.showModal = [](QDialog *) {}; // the station window asks for its data: left unanswered
    o.beforeSplashCloses = [&](const TForm36 *s) {
        steps = s->history();
        version = s->Label2->text();
        EXPECT_EQ(s->ProgressBar1->value(), 30);
        const QLabel *logo = s->findChild<QLabel *>(QStringLiteral("Image1"));
        ASSERT_TRUE(logo);
        EXPECT_FALSE(logo->pixmap().isNull()); // the program's own picture
    };
    TForm1 *w = zvk::runStartup(o);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(slept, 500);
    EXPECT_EQ(version, QStringLiteral("Ver") + TForm1::GetAppVersion() + QStringLiteral(" (Beta) - Tarvo"));
    QStringList seen;
    // A step with no caption is shown by its position, so the expected list mixes percentages and
    // captions: 15, then Cargando Ventanas, then 30.
    for (const auto &s : steps)
        seen << (s.label.isEmpty() ? QString::number(s.position) : s.label);
    EXPECT_EQ(seen, (QStringList{"15", "Cargando Ventanas", "30", QString::fromUtf8("Cargando DX CLúster"),
                                 "Cargando Macros", "37", "45", "Cargando Entidades y Divisiones", "60",
                                 "Cargando Configuraciones", "75", QString::fromUtf8("Cargando Gestores de QSL´s"),
                                 "90", "Cargando Gestores de Servicios Externos", "100"}));
    // The main window is the first window made, and the splash appears in the creation list even
    // though its registry slot has been cleared by now.
    EXPECT_EQ(zvk::startupCreated().first(), QStringLiteral("TForm1"));
    EXPECT_TRUE(zvk::startupCreated().contains(QStringLiteral("TForm36")));
    EXPECT_EQ(ctx.forms.Form36, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Pending events are delivered before closing, and one yes is queued for any yes/no question
    // raised while closing; deleting the main window must also clear ctx.forms.Form1.
    QApplication::processEvents();
    prompter.yesNoAnswers = {true};
    w->close();
    delete w;
    EXPECT_EQ(ctx.forms.Form1, nullptr);
}

TEST_F(StartupTest, WindowsAreCreatedInTheSequenceOrder)
{
    zvk::StartupOptions o;
    o.sleep = [](int) {};
    o.showModal = [](QDialog *) {};
    TForm1 *w = zvk::runStartup(o);
    ASSERT_NE(w, nullptr);
    // The list is compared exactly, so every window's position counts: TForm17 comes before
    // TForm16 and TForm25 before TForm24, and moving any creation breaks this test.
    EXPECT_EQ(zvk::startupCreated(),
              (QStringList{"TForm1",  "TForm44", "TForm45", "TForm47", "TForm48", "TForm49", "TForm50", "TForm52",
                           "TForm54", "TForm55", "TForm36", "TForm38", "TForm39", "TForm40", "TForm42", "TForm43",
                           "TForm2",  "TForm3",  "TForm4",  "TForm5",  "TForm6",  "TForm7",  "TForm8",
                           "TForm9",  "TForm10", "TForm11", "TForm12", "TForm13", "TForm14", "TForm17", "TForm16",
                           "TForm18", "TForm19", "TForm21", "TForm22", "TForm25", "TForm24", "TForm26", "TForm27",
                           "TForm28", "TForm29", "TForm33", "TForm34", "TForm35", "TForm37"}));
    // The pointers are stored as const void pointers so that forms of different types can be
    // checked in one loop.
    for (const void *made : std::initializer_list<const void *>{ctx.forms.Form2, ctx.forms.Form3, ctx.forms.Form4,
                                                          ctx.forms.Form16, ctx.forms.Form17, ctx.forms.Form19,
                                                          ctx.forms.Form37, ctx.forms.Form48, ctx.forms.Form49,
                                                          ctx.forms.Form54, ctx.forms.Form6, ctx.forms.Form9,
                                                          ctx.forms.Form10, ctx.forms.Form34, ctx.forms.Form35,
                                                          ctx.forms.Form38, ctx.forms.Form40, ctx.forms.Form18,
                                                          ctx.forms.Form24, ctx.forms.Form28, ctx.forms.Form29,
                                                          ctx.forms.Form12, ctx.forms.Form13, ctx.forms.Form33,
                                                          ctx.forms.Form39, ctx.forms.Form14})
        ASSERT_NE(made, nullptr);
    prompter.yesNoAnswers = {true};
    w->close();
    delete w;
}

TEST_F(StartupTest, ExchangeMenuEntriesShowTheirWindows)
{
    zvk::StartupOptions o;
    o.sleep = [](int) {};
    o.showModal = [](QDialog *) {};
    TForm1 *w = zvk::runStartup(o);
    ASSERT_NE(w, nullptr);
    const std::pair<QAction *, QWidget *> entries[] = {
        {w->ExportarLog1, reinterpret_cast<QWidget *>(ctx.forms.Form9)},
        {w->ControldeEntidadesDXCC1, reinterpret_cast<QWidget *>(ctx.forms.Form34)},
        {w->ControldeDivisionesCB1, reinterpret_cast<QWidget *>(ctx.forms.Form35)}};
    // Each window is closed again after its check, so the next entry starts with it hidden.
    for (const auto &[action, window] : entries) {
        ASSERT_NE(window, nullptr);
        action->trigger();
        EXPECT_TRUE(window->isVisible()) << action->text().toStdString();
        window->close();
    }
    // The import entries ask for a file first; cancelled, nothing opens.
    prompter.messages.clear();
    w->ImportarADIF2->trigger();
    w->ImportarCabrillo2->trigger();
    EXPECT_EQ(prompter.messages, (QStringList{"Importar ADIF al log", "Importar cabrillo"}));
    EXPECT_FALSE(ctx.forms.Form38->isVisible());
    EXPECT_FALSE(ctx.forms.Form40->isVisible());
    prompter.yesNoAnswers = {true};
    w->close();
    delete w;
}
