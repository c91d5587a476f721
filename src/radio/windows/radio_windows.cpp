#include "radio/windows/radio_windows.h"
#include "radio/cat_rig_link.h"

#include "core/entry_panel_model.h"
#include "core/program_events.h"
#include "core/navigation.h"
#include "core/logbook.h"
#include "core/rig_link.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/main_view.h"
#include "core/windows/window_factories.h"
#include "core/config_store.h"
#include "platform/data_folder.h"
#include "platform/front_window.h"
#include "platform/prompter.h"
#include "platform/timer.h"
#include "radio/modem/sound_engine.h"
#include "platform/tray_icon.h"
#include "radio/modem/modem_control.h"
#include "radio/rig_control.h"
#include "radio/rig_modes.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/cluster_window.h"
#include "radio/windows/digital_contact_panel.h"
#include "radio/windows/digital_contact_wiring.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/macro_editor_window.h"
#include "radio/windows/memory_dialog.h"
#include "radio/windows/presets_panel.h"
#include "radio/windows/psk_reporter_box.h"
#include "radio/windows/radio_entry.h"
#include "radio/windows/rig_link_dialog.h"
#include "radio/keying_choice.h"
#include "radio/tx_keying.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace zvk::radio {

namespace {

void creaForm12(Forms &f)
{
    f.Form12 = new TForm12(f.Form1);
    // "&Configurar CAT" and "Modos Digitales > &Configuración" show the dialog modally.
    if (TForm1 *main = f.Form1)
        for (QAction *entry : {main->ConfigurarCAT1, main->Configuracion1})
            QObject::connect(entry, &QAction::triggered, main, [] {
                zvk::app().navigation().show(QStringLiteral("TForm12"), zvk::Navigation::Modality::Application);
            });
}

void creaForm13(Forms &f)
{
    auto *cat = new TForm13(f.Form1);
    f.Form13 = cat;
    zvk::front::keepBeside(cat);
    installCatRigLink(cat, app().logBook());
    TForm1 *main = f.Form1;
    if (!main)
        return;
    // "Control del Transceptor": only with the CAT link; shows the panel and connects.
    QObject::connect(main->SpeedButton6, &QToolButton::clicked, cat, [cat] {
        if (!keyingChoice().cat())
            return;
        zvk::front::show(cat);
        cat->conecta->setChecked(true);
        cat->conectaClick();
    });
    ProgramEvents &program = app().program();
    // (The places of a window not shown are not written: it has none of its own.)
    QObject::connect(&program, &ProgramEvents::storingPositions, cat, [main, cat] {
        if (!cat->isVisible())
            return;
        main->guarda(QStringLiteral("CatLeft"), QString::number(zvk::radio::storedPlace(cat).x()));
        main->guarda(QStringLiteral("CatTop"), QString::number(zvk::radio::storedPlace(cat).y()));
    });
    QObject::connect(&program, &ProgramEvents::stoppingServices, cat, [cat] {
        try {
            cat->conecta->setChecked(false);
            cat->conectaClick();
        } catch (...) {
            // A rig that fails to let go does not keep the program open.
        }
    });
}

void creaForm33(Forms &f)
{
    f.Form33 = new TForm33(f.Form1);
    zvk::front::keepBeside(f.Form33);
    TForm1 *main = f.Form1;
    if (!main)
        return;
    // "DX Spider CLúster" and the toolbar's "Clúster" show the window.
    const auto muestra = [] {
        zvk::app().navigation().show(QStringLiteral("TForm33"));
    };
    QObject::connect(main->DXSpiderCluster1, &QAction::triggered, main, muestra);
    QObject::connect(main->SpeedButton11, &QToolButton::clicked, main, muestra);
    TForm33 *cluster = f.Form33;
    QObject::connect(cluster, &TForm33::avisoTray, main, [main, cluster](const QString &titulo, const QString &mensaje) {
        main->MensajeTray(cluster->TrayIcon1, titulo, mensaje);
    });
    ProgramEvents &program = app().program();
    QObject::connect(&program, &ProgramEvents::storingPositions, cluster, [main, cluster] {
        if (!cluster->isVisible())
            return;
        main->guarda(QStringLiteral("SpotLeft"), QString::number(zvk::radio::storedPlace(cluster).x()));
        main->guarda(QStringLiteral("SpotTop"), QString::number(zvk::radio::storedPlace(cluster).y()));
    });
    QObject::connect(&program, &ProgramEvents::stoppingServices, cluster, [cluster] {
        try {
            cluster->Timer1->stop();
            cluster->Timer2->stop();
            cluster->TrayIcon1->hide();
            cluster->session().close();
        } catch (...) {
            // A session that fails to close does not keep the program open.
        }
    });
}

// The macro editor: created with the default set, it gives the digital-modes window its
// macro texts and AUTO TIME and opens on a macro button's right click; "M&acros" shows it.
void creaForm14(Forms &f)
{
    auto *editor = new TForm14(f.Form1);
    f.Form14 = editor;
    QPointer<TForm14> ed = editor;
    if (TForm11 *digi = f.Form11) {
        // The editor knows the buttons' colours as the digital-modes window paints them,
        // and applies its captions, colours and repeat period through that window's own calls.
        for (int n = 1; n <= kMacroCount; ++n)
            editor->colorMacro(n, digi->colorFondo[n - 1], digi->colorFuente[n - 1]);
        QObject::connect(digi, &TForm11::macroPintada, editor, &TForm14::colorMacro);
        QObject::connect(editor, &TForm14::pintaMacroPedida, digi, &TForm11::pintaMacro);
        QObject::connect(editor, &TForm14::titulosPuestos, digi, &TForm11::ponTitulosMacro);
        QObject::connect(editor, &TForm14::autoTimeFijado, digi, [digi](int seconds) { digi->AutoTime = seconds; });
        digi->textoMacro = [ed, digi](int n) {
            return ed ? ed->textoMacro(n) : digi->macroSet.texts[std::clamp(n, 1, kMacroCount) - 1];
        };
        digi->textoAutoTime = [ed] { return ed ? ed->Edit1->text() : QString(); };
        QObject::connect(digi, &TForm11::macroEditPedida, editor, [ed](int n) {
            if (ed)
                ed->editaBoton(n);
        });
    }
    editor->FormCreate();
    if (TForm1 *main = f.Form1)
        QObject::connect(main->Macros1, &QAction::triggered, editor, [ed] {
            if (!ed)
                return;
            ed->setWindowModality(Qt::ApplicationModal);
            zvk::front::show(ed);
        });
}

// "Modos Digitales" (button and "&Mostrar"): brought forward when showing, otherwise
// shown with the modem switched on.
void muestraForm11(TForm11 *digi)
{
    if (digi->isVisible()) {
        zvk::front::show(digi);
        return;
    }
    zvk::front::show(digi);
    app().entryPanel().setEsmgm(0);
    digi->BtnActive->setChecked(true);
    digi->BtnActiveClick();
}

void creaForm11(Forms &f)
{
    auto *digi = new TForm11(std::make_unique<modem::SoundEngine>(), f.Form1);
    f.Form11 = digi;
    zvk::front::keepBeside(digi);
    if (app().folder)
        digi->macroFile = app().folder->file(QStringLiteral("pordefecto.zvm"));
    TForm1 *main = f.Form1;
    if (!main)
        return;
    conectaDatosDigitales(digi);
    // The memories are set through the memory dialog (made before this window).
    digi->presets->setDialogo(f.Form39);
    // "Aceptar" in the link dialog: a serial port chosen anew is opened at the next keying.
    QObject::connect(&keyingChoice(), &KeyingChoiceState::confirmed, digi, [digi] { digi->cierraPuertoSerie(); });
    EntryPanel &entry = app().entryPanel();
    QObject::connect(digi, &TForm11::modoPrincipalCambiado, &entry, &EntryPanel::setMode);
    // A click on the waterfall empties the contact fields and the entry panel's exchange.
    QObject::connect(digi, &TForm11::limpiarContacto, digi, [digi] {
        digi->datos->LimpiaCampos();
        app().entryPanel().setExchange(QString());
    });
    // A CAT link that goes down while the window keys the rig through it is reported
    // there (the rig may stay in transmission).
    const auto sigueEnlace = [digi](RigLink *link) {
        if (auto *cat = qobject_cast<CatRigLink *>(link))
            QObject::connect(cat, &CatRigLink::connectedChanged, digi, [digi](bool up) {
                if (!up && digi->keying)
                    digi->keying->rigLost();
            });
    };
    sigueEnlace(app().logBook().rigLink());
    QObject::connect(&app().logBook(), &LogBook::rigLinkChanged, digi, sigueEnlace);
    // The program's close keeps the transmit level and, while the window shows, its place.
    main->nivelTransmision = [d = QPointer<TForm11>(digi)] {
        return d ? QString::number(d->TrackBar3->value()) : QStringLiteral("0");
    };
    ProgramEvents &program = app().program();
    QObject::connect(&program, &ProgramEvents::storingPositions, digi, [main, digi] {
        if (!digi->isVisible())
            return;
        main->guarda(QStringLiteral("DigiHeight"), QString::number(digi->height()));
        main->guarda(QStringLiteral("DigiWidth"), QString::number(digi->width()));
        main->guarda(QStringLiteral("DigiLeft"), QString::number(digi->x()));
        main->guarda(QStringLiteral("DigiTop"), QString::number(digi->y()));
    });
    // The transmitter is released before the CAT panel and the other services stop.
    QObject::connect(&program, &ProgramEvents::stoppingServices, digi, [digi] {
        try {
            digi->sueltaTransmisor(true);
        } catch (...) {
            // A transmitter that fails to let go does not keep the program open.
        }
    });
    digi->pskrmap->valores = [] {
        const EntryPanel &entry = app().entryPanel();
        PskReporterBox::Values v;
        v.operatorText = entry.operatorText();
        v.mode = entry.mode();
        v.frequency = entry.frequency();
        v.version = TForm1::GetAppVersion();
        const Station &station = app().logBook().station;
        v.stationCall = station.call;
        v.locator = station.locator;
        return v;
    };
    QObject::connect(main->SpeedButton5, &QToolButton::clicked, digi, [digi] { muestraForm11(digi); });
    QObject::connect(main->Mostrar1, &QAction::triggered, digi, [digi] { muestraForm11(digi); });
}

} // namespace

void registerWindows(WindowFactories &w)
{
    w.add(QStringLiteral("TForm39"), [](Forms &f, const WindowCreation &) { f.Form39 = new TForm39(f.Form1); });
    w.add(QStringLiteral("TForm11"), [](Forms &f, const WindowCreation &) { creaForm11(f); });
    w.add(QStringLiteral("TForm12"), [](Forms &f, const WindowCreation &) { creaForm12(f); });
    w.add(QStringLiteral("TForm13"), [](Forms &f, const WindowCreation &) { creaForm13(f); });
    w.add(QStringLiteral("TForm14"), [](Forms &f, const WindowCreation &) { creaForm14(f); });
    w.add(QStringLiteral("TForm33"), [](Forms &f, const WindowCreation &) { creaForm33(f); });
}

} // namespace zvk::radio
