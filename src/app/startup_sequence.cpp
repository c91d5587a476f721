/*
 * Builds every window in a fixed order behind a splash window and returns the main window.
 * runStartup fills a local WindowFactories through registerWindows, points the file-level
 * g_factories at it and copies the modal-show option into g_creation. create() then looks up each
 * name, calls its factory with app().forms and records each success in g_created, which
 * startupCreated exposes afterwards. Both file-level settings are cleared before runStartup
 * returns, so create() does nothing outside a start-up.
 */
#include "app/startup_sequence.h"

#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/splash_window.h"
#include "core/windows/window_factories.h"
#include "exchange/windows/exchange_windows.h"
#include "printing/qsl/windows/qsl_wiring.h"
#include "printing/windows/register_windows.h"
#include "radio/promotion/windows/promotion_wiring.h"
#include "services/windows/register_windows.h"
#include "radio/windows/radio_windows.h"

#include <QApplication>
#include <QThread>

namespace zvk {
namespace {

// Cleared at each start-up; the splash's name is appended by hand because it is built without a
// factory.
QStringList g_created;
const WindowFactories *g_factories = nullptr; // the running start-up's windows
WindowCreation g_creation;

void create(const char *name)
{
    // A name with no registered factory, or a call outside runStartup, is skipped and not
    // recorded.
    const WindowFactory *factory = g_factories ? g_factories->find(QString::fromLatin1(name)) : nullptr;
    if (!factory)
        return;
    try {
        (*factory)(app().forms, g_creation);
        // Reached only when the factory returns without throwing, so a failed window is never
        // listed.
        g_created.append(QString::fromLatin1(name));
    } catch (...) {
        // A window whose creation step fails is created as far as it got; start-up goes on.
    }
}


} // namespace

const QStringList &startupCreated()
{
    return g_created;
}

void registerWindows(WindowFactories &factories)
{
    core::registerWindows(factories);
    exchange::registerWindows(factories);
    promotion::registerWindows(factories);
    qsl::registerWindows(factories);
    printing::registerWindows(factories);
    services::registerWindows(factories);
    radio::registerWindows(factories);
}

TForm1 *runStartup(const StartupOptions &options)
{
    g_created.clear();
    WindowFactories factories;
    registerWindows(factories);
    // Points at a local object, so it is reset to null before the function returns.
    g_factories = &factories;
    g_creation.showModal = options.showModal;
    // (No application display name: the window system would append it to every title.)

    for (const char *n : {"TForm1", "TForm44", "TForm45", "TForm46", "TForm47", "TForm48", "TForm49", "TForm50",
                          "TForm51", "TForm52", "TForm54", "TForm55"})
        create(n);
    // Built directly after the first twelve windows and before the next six, so it is listed at
    // that position.
    auto *splash = new TForm36;
    app().forms.Form36 = splash;
    g_created.append(QStringLiteral("TForm36"));
    for (const char *n : {"TForm38", "TForm39", "TForm40", "TForm41", "TForm42", "TForm43"})
        create(n);

    // Painted at once, because the loops below pump no events.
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

    label("Cargando Entidades y Divisiones");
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

    // The given sleep replaces the fixed 500 ms pause.
    if (options.sleep)
        options.sleep(500);
    else
        QThread::msleep(500);
    // The hook runs while the splash still exists, before it is hidden and deleted.
    if (options.beforeSplashCloses)
        options.beforeSplashCloses(splash);
    splash->hide();
    // Cleared before the delete, so the forms never hold the freed splash.
    app().forms.Form36 = nullptr;
    delete splash;

    g_factories = nullptr;
    g_creation = {};
    // Null when TForm1's factory failed or was never registered; the caller then ends without
    // running.
    TForm1 *main = app().forms.Form1;
    if (main)
        main->show();
    return main;
}

} // namespace zvk
