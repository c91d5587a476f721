// The main window's part in log books and contests: the contest panel's scoring and the
// connection of the log-book windows.
#include "core/navigation.h"
#include "core/windows/contest_panel.h"
#include "platform/front_window.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/logbook_link.h"
#include "core/windows/main_window.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace zvk;

void TForm1::RecalcularPuntos1Click()
{
    contestpanel::RecalcularPuntos1Click(scoring::OnFailure::Stop);
}

void TForm1::recalcula(const QString &indi, const QString &banda, const QString &fecha, const QString &matricula,
                       int inicio)
{
    scoring::ScoreTable t = scoring::ScoreTable::fromGrid(*StringGrid2);
    const bool ok = scoring::recalcula(*StringGrid1, t, contest,
                                       [](const QString &c) { return contestpanel::dxccOf(c); }, indi, banda,
                                       fecha, matricula, inicio);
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
    StringGrid2->setCell(8, 1, QString::number(scoring::ScoreTable::fromGrid(*StringGrid2).sum(1)));
}

void TForm1::sumamultiplicador()
{
    StringGrid2->setCell(8, 2, QString::number(scoring::ScoreTable::fromGrid(*StringGrid2).sum(2)));
}

void TForm1::conectaLibros()
{
    static MainWindowLink link;
    link = MainWindowLink();
    link.window = this;
    link.StringGrid1 = StringGrid1;
    link.StringGrid2 = StringGrid2;
    link.Panel3 = Panel3;
    link.Panel11 = Panel11;
    link.Label40 = Label40;
    link.Label49 = Label49;
    link.Label50 = Label50;
    link.Label67 = Label67;
    link.Label68 = Label68;
    link.ComboBox1 = ComboBox1;
    link.ComboBox2 = ComboBox2;
    link.ComboBox3 = ComboBox3;
    link.ComboBox4 = ComboBox4;
    link.ComboBox5 = ComboBox5;
    link.Edit1 = Edit1;
    link.Edit4 = Edit4;
    link.Edit5 = Edit5;
    link.RecalcularPuntos1 = RecalcularPuntos1;
    link.IntercambiodeLog1 = ProcesarLog1->menuAction();
    link.ModosDigitales1 = ModosDigitales1->menuAction();
    link.PromocinRadio1 = PromocinRadio1->menuAction();
    link.PermitirQSOExterno1 = PermitirQSOExterno1;
    link.Sincronizar1 = Sincronizar1->menuAction();
    link.Master1 = Master1;
    link.Esclavo1 = Esclavo1;
    link.Desactivado1 = Desactivado1;
    link.StatusBar1 = StatusBar1;
    link.Button1Click = [this] { Button1->click(); };
    link.limpiaPaneles = [this] { limpiaPaneles(); };
    link.dameconfirmados = [this] { dameconfirmados(); };
    link.GetAppVersion = [] { return TForm1::GetAppVersion(); };
    setMainLink(&link);
    QWidget *self = this;
    connect(this, &QObject::destroyed, [self] {
        if (mainLink().window == self)
            setMainLink(nullptr);
    });

    // A menu follows the state of its own entry in the menu bar.
    for (QMenu *m : {ProcesarLog1, ModosDigitales1, PromocinRadio1, Sincronizar1})
        connect(m->menuAction(), &QAction::changed, m, [m] { m->setEnabled(m->menuAction()->isEnabled()); });
    RecalcularPuntos1->setEnabled(false);
    connect(RecalcularPuntos1, &QAction::triggered, this, &TForm1::RecalcularPuntos1Click);
    auto showBrowser = [] {
        zvk::app().navigation().show(QStringLiteral("TForm19"), zvk::Navigation::Modality::Open);
    };
    connect(AbrirCrear1, &QAction::triggered, this, showBrowser);
    connect(SpeedButton3, &QToolButton::clicked, this, showBrowser);
}
