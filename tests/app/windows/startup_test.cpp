// The program's start-up: the splash's steps and every subsystem's windows created in
// the fixed order.
#include "app/startup_sequence.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/splash_window.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QProgressBar>

using zvktest::WindowTest;

class StartupTest : public WindowTest
{
};

TEST_F(StartupTest, StartupShowsTheSplashSequenceAndTheMainWindow)
{
    std::vector<TForm36::Step> steps;
    QString version;
    int slept = 0;
    zvk::StartupOptions o;
    o.sleep = [&](int ms) { slept = ms; };
    o.showModal = [](QDialog *) {}; // the station window asks for its data: left unanswered
    o.beforeSplashCloses = [&](const TForm36 *s) {
        steps = s->history();
        version = s->Label2->text();
        EXPECT_EQ(s->ProgressBar1->value(), 30);
    };
    TForm1 *w = zvk::runStartup(o);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(slept, 500);
    EXPECT_EQ(version, QStringLiteral("Ver") + TForm1::GetAppVersion() + QStringLiteral(" (Beta) - Tarvo"));
    QStringList seen;
    for (const auto &s : steps)
        seen << (s.label.isEmpty() ? QString::number(s.position) : s.label);
    EXPECT_EQ(seen, (QStringList{"15", "Cargando Ventanas", "30", QString::fromUtf8("Cargando DX CLúster"),
                                 "Cargando Macros", "37", "45", "Cargando Entitades y Divisones", "60",
                                 "Cargando Configuraciones", "75", QString::fromUtf8("Cargando Gestores de QSL´s"),
                                 "90", "Cargando Gestores de Servicios Externos", "100"}));
    EXPECT_EQ(zvk::startupCreated().first(), QStringLiteral("TForm1"));
    EXPECT_TRUE(zvk::startupCreated().contains(QStringLiteral("TForm36")));
    EXPECT_EQ(ctx.forms.Form36, nullptr);
    EXPECT_TRUE(w->isVisible());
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
    EXPECT_EQ(zvk::startupCreated(),
              (QStringList{"TForm1", "TForm48", "TForm49", "TForm54", "TForm36", "TForm39", "TForm2", "TForm3",
                           "TForm4", "TForm12", "TForm13", "TForm17", "TForm16", "TForm19", "TForm33", "TForm37"}));
    for (const void *made : std::initializer_list<const void *>{ctx.forms.Form2, ctx.forms.Form3, ctx.forms.Form4,
                                                          ctx.forms.Form12, ctx.forms.Form13, ctx.forms.Form16,
                                                          ctx.forms.Form17, ctx.forms.Form19, ctx.forms.Form33,
                                                          ctx.forms.Form37, ctx.forms.Form39, ctx.forms.Form48,
                                                          ctx.forms.Form49, ctx.forms.Form54})
        ASSERT_NE(made, nullptr);
    prompter.yesNoAnswers = {true};
    w->close();
    delete w;
}
