#include "core/windows/startup_sequence.h"

#include "core/forms.h"
#include "core/windows/about_window.h"
#include "core/windows/column_chooser_window.h"
#include "core/windows/contest_pickers.h"
#include "core/windows/earlier_contacts_window.h"
#include "core/windows/expedition_window.h"
#include "core/windows/geo_wiring.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/main_window.h"
#include "core/windows/splash_window.h"

#include <QApplication>
#include <QThread>
#include <functional>
#include <map>

namespace zvk {
namespace {

QStringList g_created;
const StartupOptions *g_options = nullptr; // the running start-up's options

// How each window of the program is created; a window this build does not have is not
// listed and its place in the sequence is skipped. Windows are children of the main
// window (top-level, closed with it).
const std::map<QString, std::function<void(Forms &)>> &factories()
{
    static const std::map<QString, std::function<void(Forms &)>> m = {
        {QStringLiteral("TForm1"), [](Forms &f) {
             f.Form1 = new TForm1;
             f.Form1->conectaLibros();
         }},
        {QStringLiteral("TForm2"), [](Forms &f) { creaForm2(f); }},
        {QStringLiteral("TForm3"), [](Forms &f) { creaForm3(f, g_options ? g_options->showModal : nullptr); }},
        {QStringLiteral("TForm4"), [](Forms &f) { f.Form4 = new TForm4(f.Form1); }},
        {QStringLiteral("TForm19"), [](Forms &f) { f.Form19 = new TForm19(f.Form1); }},
        {QStringLiteral("TForm48"), [](Forms &f) { f.Form48 = new TForm48(f.Form1); }},
        {QStringLiteral("TForm49"), [](Forms &f) { f.Form49 = new TForm49(f.Form1); }},
        {QStringLiteral("TForm54"), [](Forms &f) { creaForm54(f); }},
        {QStringLiteral("TForm16"), [](Forms &f) { f.Form16 = new TForm16(f.Form1); }},
        {QStringLiteral("TForm17"), [](Forms &f) { f.Form17 = new TForm17(f.Form1); }},
        {QStringLiteral("TForm37"), [](Forms &f) { f.Form37 = new TForm37(f.Form1); }},
    };
    return m;
}

std::map<QString, std::function<void(Forms &)>> &addedFactories()
{
    static std::map<QString, std::function<void(Forms &)>> m;
    return m;
}

void create(const char *name)
{
    const QString key = QString::fromLatin1(name);
    const auto &m = factories();
    auto it = m.find(key);
    if (it == m.end()) {
        it = addedFactories().find(key);
        if (it == addedFactories().end())
            return;
    }
    try {
        it->second(app().forms);
        g_created.append(QString::fromLatin1(name));
    } catch (...) {
        // A window whose creation step fails is created as far as it got; start-up goes on.
    }
}


} // namespace

void addWindowFactory(const QString &name, std::function<void(Forms &)> make)
{
    addedFactories()[name] = std::move(make);
}

const QStringList &startupCreated()
{
    return g_created;
}

TForm1 *runStartup(const StartupOptions &options)
{
    g_created.clear();
    g_options = &options;
    QApplication::setApplicationDisplayName(QStringLiteral("ZVK Desktop"));

    for (const char *n : {"TForm1", "TForm44", "TForm45", "TForm46", "TForm47", "TForm48", "TForm49", "TForm50",
                          "TForm51", "TForm52", "TForm54", "TForm55"})
        create(n);
    auto *splash = new TForm36;
    app().forms.Form36 = splash;
    g_created.append(QStringLiteral("TForm36"));
    for (const char *n : {"TForm38", "TForm39", "TForm40", "TForm41", "TForm42", "TForm43"})
        create(n);

    splash->show();
    splash->repaint();

    // The splash is painted at once at each step: no events are pumped while windows are
    // being created.
    auto label = [splash](const char *text) { splash->setProgressText(QString::fromUtf8(text)); };
    auto pump = [splash] { splash->repaint(); };
    auto createAll = [](std::initializer_list<const char *> names) {
        for (const char *n : names)
            create(n);
    };

    splash->setPosition(15);
    label("Cargando Ventanas");
    pump();
    createAll({"TForm2", "TForm3", "TForm4", "TForm5", "TForm6"});
    splash->setPosition(30);

    label("Cargando DX CLúster");
    pump();
    createAll({"TForm7", "TForm8", "TForm9", "TForm10", "TForm11"});

    label("Cargando Macros");
    splash->setPosition(37);
    pump();
    createAll({"TForm12", "TForm13"});
    splash->setPosition(45);

    label("Cargando Entitades y Divisones");
    pump();
    createAll({"TForm14", "TForm17", "TForm16", "TForm18", "TForm19", "TForm20", "TForm21", "TForm22"});
    splash->setPosition(60);

    label("Cargando Configuraciones");
    pump();
    createAll({"TForm25", "TForm24", "TForm26", "TForm27", "TForm28"});
    splash->setPosition(75);
    pump();
    createAll({"TForm29", "TForm30", "TForm31", "TForm32"});

    label("Cargando Gestores de QSL´s");
    pump();
    createAll({"TForm33", "TForm34"});
    splash->setPosition(90);
    pump();
    createAll({"TForm35", "TForm37"});

    label("Cargando Gestores de Servicios Externos");
    splash->setPosition(100);
    pump();

    if (options.sleep)
        options.sleep(500);
    else
        QThread::msleep(500);
    if (options.beforeSplashCloses)
        options.beforeSplashCloses(splash);
    splash->hide();
    app().forms.Form36 = nullptr;
    delete splash;

    g_options = nullptr;
    TForm1 *main = app().forms.Form1;
    if (main)
        main->show();
    return main;
}

} // namespace zvk
