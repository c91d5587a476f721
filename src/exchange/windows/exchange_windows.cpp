/*
 * Creates the log-exchange windows at start-up and connects the main window's import, export and
 * control menu entries to handlers that show those windows through navigation. The ADIF and
 * Cabrillo previews (TForm6, TForm10) are built only when their progress windows (TForm38,
 * TForm40) already exist, so the order of these factories matters. An import entry brings back a
 * preview that is still visible; otherwise it asks for a file and passes it to the preview's
 * start. The menus are connected once per main window, marked by a dynamic property.
 */
#include "exchange/windows/exchange_windows.h"

#include "platform/front_window.h"
#include "core/navigation.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/window_factories.h"
#include "exchange/windows/export_window.h"
#include "exchange/windows/import_windows.h"
#include "exchange/windows/statistics_windows.h"
#include "platform/prompter.h"

#include <QAction>
#include <QFileInfo>

namespace zvk::exchange {

void registerWindows(WindowFactories &w)
{
    w.add(QStringLiteral("TForm38"), [](Forms &f, const WindowCreation &) { f.Form38 = new TForm38(f.Form1); });
    w.add(QStringLiteral("TForm40"), [](Forms &f, const WindowCreation &) { f.Form40 = new TForm40(f.Form1); });
    // TForm6 takes TForm38 as its progress window; if TForm38 was not created first, Form6 stays
    // unset and the ADIF import entry does nothing.
    w.add(QStringLiteral("TForm6"), [](Forms &f, const WindowCreation &) {
        if (f.Form38)
            f.Form6 = new TForm6(f.Form38, f.Form1);
    });
    w.add(QStringLiteral("TForm9"), [](Forms &f, const WindowCreation &) { f.Form9 = new TForm9(f.Form1); });
    // The same for the Cabrillo preview, which needs TForm40 as its progress window.
    w.add(QStringLiteral("TForm10"), [](Forms &f, const WindowCreation &) {
        if (f.Form40)
            f.Form10 = new TForm10(f.Form40, f.Form1);
    });
    w.add(QStringLiteral("TForm34"), [](Forms &f, const WindowCreation &) { f.Form34 = new TForm34(f.Form1); });
    w.add(QStringLiteral("TForm35"), [](Forms &f, const WindowCreation &) {
        f.Form35 = new TForm35(f.Form1);
        // The menus are connected here, when Form1 already serves as the parent of the new
        // windows.
        exchangeui::conectaMenus(f.Form1);
    });
}

} // namespace zvk::exchange

namespace zvk::exchangeui {

void conectaMenus(TForm1 *f)
{
    // A null window is ignored; the "zvkExchangeMenus" property marks a window already connected,
    // so a second call does not connect each action twice, which would run a handler twice per
    // click.
    if (!f || f->property("zvkExchangeMenus").toBool())
        return;
    f->setProperty("zvkExchangeMenus", true);
    QObject::connect(f->ImportarADIF2, &QAction::triggered, f, [] { ImportarADIF2Click(); });
    QObject::connect(f->ImportarCabrillo2, &QAction::triggered, f, [] { ImportarCabrillo2Click(); });
    QObject::connect(f->ExportarLog1, &QAction::triggered, f, [] { ExportarLog1Click(); });
    QObject::connect(f->ControldeEntidadesDXCC1, &QAction::triggered, f, [] { ControldeEntidadesDXCC1Click(); });
    QObject::connect(f->ControldeDivisionesCB1, &QAction::triggered, f, [] { ControldeDivisionesCB1Click(); });
}

namespace {

// The open dialog with its default extension.
std::optional<QString> chooseFile(const QString &title, const QString &filter, const QString &ext)
{
    // Without a prompter no dialog can be shown, and the call acts as if it had been cancelled.
    if (!app().prompter)
        return std::nullopt;
    auto file = app().prompter->openFileName(title, filter, QString());
    // A typed name with no extension that does not exist gets the default one, e.g. "log1" with
    // ext "adi" becomes "log1.adi"; an existing file without an extension is kept as chosen.
    if (file && QFileInfo(*file).suffix().isEmpty() && !QFileInfo::exists(*file))
        *file += u'.' + ext;
    return file;
}

} // namespace

namespace {

// An import menu entry: a preview still open comes up again; otherwise the file is chosen
// and read into the preview.
void importa(const QString &previewClass, const QString &title, const QString &filter, const QString &ext)
{
    // The preview is looked up by class name; if it was never created, the menu entry does
    // nothing.
    auto *preview = qobject_cast<exchangeui::PreviewWindow *>(app().navigation().find(previewClass));
    if (!preview)
        return;
    if (preview->isVisible()) {
        zvk::front::show(preview);
        return;
    }
    const auto file = chooseFile(title, filter, ext);
    if (!file)
        return;
    preview->start(*file);
}

} // namespace

void ImportarADIF2Click()
{
    importa(QStringLiteral("TForm6"), QStringLiteral("Importar ADIF al log"), QStringLiteral("Fichero ADIF (*.adi)|*.adi"),
            QStringLiteral("adi"));
}

void ImportarCabrillo2Click()
{
    importa(QStringLiteral("TForm10"), QStringLiteral("Importar cabrillo"), QStringLiteral("Fichero Cabrillo (*.log)|*.log"),
            QStringLiteral("log"));
}

void ExportarLog1Click()
{
    // The export window is application-modal, so the main window stays blocked while it is open.
    zvk::app().navigation().show(QStringLiteral("TForm9"), zvk::Navigation::Modality::Application);
}

void ControldeEntidadesDXCC1Click()
{
    zvk::app().navigation().show(QStringLiteral("TForm34"));
}

void ControldeDivisionesCB1Click()
{
    zvk::app().navigation().show(QStringLiteral("TForm35"));
}

} // namespace zvk::exchangeui
