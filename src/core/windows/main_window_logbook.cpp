// The main window's part in log books and contests: the contest panel's scoring and the
// connection of the log-book windows.
#include "core/navigation.h"
#include "core/windows/contest_panel.h"
#include "platform/front_window.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/logbook_link.h"
#include "core/windows/main_view_mirror.h"
#include "core/main_view.h"
#include "core/windows/main_window.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace zvk;

// Recalculates the contest points through the contest panel, passing scoring::OnFailure::Stop as
// its failure policy.
void TForm1::RecalcularPuntos1Click()
{
    contestpanel::RecalcularPuntos1Click(scoring::OnFailure::Stop);
}

void TForm1::recalcula(const QString &indi, const QString &banda, const QString &fecha, const QString &matricula,
                       int inicio)
{
    // The score table is rebuilt from StringGrid2's cells, recalculated from the log in
    // StringGrid1 and the contest, with each call mapped to its DXCC by contestpanel::dxccOf.
    scoring::ScoreTable t = scoring::ScoreTable::fromGrid(*StringGrid2);
    const bool ok = scoring::recalcula(*StringGrid1, t, contest,
                                       [](const QString &c) { return contestpanel::dxccOf(c); }, indi, banda,
                                       fecha, matricula, inicio);
    // The table goes back to the grid even when the recalculation fails; only Label67 waits for
    // success.
    t.toGrid(*StringGrid2);
    if (ok)
        Label67->setText(t.label());
}

QString TForm1::damematri(const QString &dato)
{
    return scoring::damematri(dato);
}

void TForm1::sumapuntos()
{
    // The table is rebuilt from the grid on each call, so cell (8, 1) gets the sum of column 1 as
    // the grid holds it now.
    StringGrid2->setCell(8, 1, QString::number(scoring::ScoreTable::fromGrid(*StringGrid2).sum(1)));
}

void TForm1::sumamultiplicador()
{
    // As in sumapuntos, but column 2's sum goes into cell (8, 2).
    StringGrid2->setCell(8, 2, QString::number(scoring::ScoreTable::fromGrid(*StringGrid2).sum(2)));
}

void TForm1::conectaLibros()
{
    // What the log-book windows and the services ask this window to show.
    zvk::MainView &view = app().mainView();
    // The widgets that mirrorMainView drives; the submenus are handed over as their menu-bar
    // actions.
    MainViewControls c;
    c.window = this;
    c.Panel3 = Panel3;
    c.Panel11 = Panel11;
    c.Label40 = Label40;
    c.Label49 = Label49;
    c.Label50 = Label50;
    c.Label67 = Label67;
    c.Label68 = Label68;
    c.ComboBox1 = ComboBox1;
    c.ComboBox2 = ComboBox2;
    c.ComboBox3 = ComboBox3;
    c.ComboBox4 = ComboBox4;
    c.ComboBox5 = ComboBox5;
    c.Edit1 = Edit1;
    c.RecalcularPuntos1 = RecalcularPuntos1;
    // The IntercambiodeLog1 slot takes ProcesarLog1's action.
    c.IntercambiodeLog1 = ProcesarLog1->menuAction();
    c.ModosDigitales1 = ModosDigitales1->menuAction();
    c.PromocinRadio1 = PromocinRadio1->menuAction();
    c.PermitirQSOExterno1 = PermitirQSOExterno1;
    c.Sincronizar1 = Sincronizar1->menuAction();
    c.Master1 = Master1;
    c.Esclavo1 = Esclavo1;
    c.Desactivado1 = Desactivado1;
    c.StatusBar1 = StatusBar1;
    mirrorMainView(view, app().entryPanel(), c, this);
    connect(&view, &zvk::MainView::panelsCleared, this, &TForm1::limpiaPaneles);
    connect(&view, &zvk::MainView::statisticsRequested, Button1, &QPushButton::click);
    connect(&view, &zvk::MainView::confirmationsRequested, this, &TForm1::dameconfirmados);
    connect(&view, &zvk::MainView::callShown, this, &TForm1::muestraIndicativo);
    connect(&view, &zvk::MainView::editedContactShown, this, &TForm1::muestraContactoEditado);
    // Permanente holds "1" or "0"; status-bar panel 6 shows the notice only while the comment is
    // kept, and the menu check follows the same flag.
    connect(&view, &zvk::MainView::keptCommentSet, this, [this](const QString &comment, bool keep) {
        ComentarioPermanente = comment;
        Permanente = keep ? QStringLiteral("1") : QStringLiteral("0");
        StatusBar1->setPanelText(6, keep ? QStringLiteral("Comentario Activado") : QString());
        ActivarComentario1->setChecked(keep);
    });
    // Each log book opened or created is shown.
    view.follow(&m_log);

    // A menu follows the state of its own entry in the menu bar.
    for (QMenu *m : {ProcesarLog1, ModosDigitales1, PromocinRadio1, Sincronizar1})
        connect(m->menuAction(), &QAction::changed, m, [m] { m->setEnabled(m->menuAction()->isEnabled()); });
    // Disabled when the window is connected; it was handed to mirrorMainView above as
    // c.RecalcularPuntos1.
    RecalcularPuntos1->setEnabled(false);
    connect(RecalcularPuntos1, &QAction::triggered, this, &TForm1::RecalcularPuntos1Click);
    // The browser is opened by its registered name "TForm19"; the menu entry and the tool button
    // share this one lambda.
    auto showBrowser = [] {
        zvk::app().navigation().show(QStringLiteral("TForm19"), zvk::Navigation::Modality::Open);
    };
    connect(AbrirCrear1, &QAction::triggered, this, showBrowser);
    connect(SpeedButton3, &QToolButton::clicked, this, showBrowser);
}
