#include "radio/windows/radio_windows.h"

#include "core/config_store.h"
#include "core/forms.h"
#include "core/windows/main_window.h"
#include "platform/timer.h"
#include "platform/tray_icon.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/cluster_window.h"
#include "radio/windows/memory_dialog.h"
#include "radio/windows/radio_entry.h"
#include "radio/windows/rig_link_dialog.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

namespace zvk::radio {

void createWindows(Forms &f)
{
    TForm1 *main = f.Form1;
    if (!f.Form39)
        f.Form39 = new TForm39(main);
    if (!f.Form12)
        f.Form12 = new TForm12(main);
    if (!f.Form13)
        f.Form13 = new TForm13(main);
    if (!f.Form33)
        f.Form33 = new TForm33(main);
    if (!main)
        return;

    main->entrada.catConectado = [] { return catConectado(); };
    QObject::connect(main->ConfigurarCAT1, &QAction::triggered, main, [] {
        if (TForm12 *link = app().forms.Form12) {
            link->setWindowModality(Qt::ApplicationModal);
            link->show();
            link->raise();
        }
    });
    // "Control del Transceptor": only with the CAT link; shows the panel and connects.
    QObject::connect(main->SpeedButton6, &QToolButton::clicked, main, [] {
        TForm12 *link = app().forms.Form12;
        TForm13 *cat = app().forms.Form13;
        if (!link || !cat || link->itemIndex() != TForm12::Cat)
            return;
        cat->show();
        cat->conecta->setChecked(true);
        cat->conectaClick();
    });
    QObject::connect(main->DXSpiderCluster1, &QAction::triggered, main, [] {
        if (TForm33 *cluster = app().forms.Form33) {
            cluster->show();
            cluster->raise();
        }
    });
    main->guardaPosiciones.push_back([main] {
        if (const TForm13 *cat = app().forms.Form13) {
            main->guarda(QStringLiteral("CatLeft"), QString::number(cat->x()));
            main->guarda(QStringLiteral("CatTop"), QString::number(cat->y()));
        }
        if (const TForm33 *cluster = app().forms.Form33) {
            main->guarda(QStringLiteral("SpotLeft"), QString::number(cluster->x()));
            main->guarda(QStringLiteral("SpotTop"), QString::number(cluster->y()));
        }
    });
    main->paradaServicios.push_back([] {
        if (TForm33 *cluster = app().forms.Form33) {
            cluster->Timer1->stop();
            cluster->Timer2->stop();
            cluster->TrayIcon1->hide();
            cluster->session().close();
        }
        if (TForm13 *cat = app().forms.Form13) {
            cat->conecta->setChecked(false);
            cat->conectaClick();
        }
    });
}

} // namespace zvk::radio
