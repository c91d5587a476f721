// The main window's operations on the log grid: sorting, renumbering, deleting, the QSL
// marks, statistics and confirmations, fonts, clicks and the context menu.
#include "core/windows/main_window.h"
#include "core/windows/handler_guard.h"

#include "core/geodesy.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/main_view.h"
#include "core/navigation.h"
#include "core/windows/column_chooser_window.h"
#include "core/windows/contest_panel.h"
#include "core/windows/forms.h"
#include "platform/prompter.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

using zvk::app;
using zvk::guarded;
namespace col = zvk::logcol;

// ---- Log grid operations -----------------------------------------------------------------

void TForm1::ComboBox4Change()
{
    // The sort reads both pickers every time. The item picker's index chooses the column. The
    // order counts as ascending unless the order picker's second entry ("Des.", index 1) is
    // picked, so index 0 and an empty picker (-1) both sort ascending.
    const int item = ComboBox4->currentIndex();
    const bool ascending = ComboBox5->currentIndex() != 1;
    m_log.sort(item, ascending);
    // For items that zvk::logsort::ascendingOnly reports, the order picker is disabled. Its index
    // is left as it was and is read again at the next sort.
    ComboBox5->setEnabled(!zvk::logsort::ascendingOnly(item));
    StringGrid1View->setFocus();
}

void TForm1::ComboBox5Change()
{
    // Changing the order reruns the whole sort with both pickers' current values.
    ComboBox4Change();
}

void TForm1::Reenumerarlog1Click()
{
    m_log.renumber();
}

void TForm1::ImportarCabrillo1Click()
{
    const int row = StringGrid1->row();
    // A row that zvk::isContactRow rejects ends here, before any prompt.
    if (!zvk::isContactRow(*StringGrid1, row))
        return;
    // With no prompter the contact is not deleted, so nothing is removed without the operator's
    // answer.
    if (!app().prompter
        || !app().prompter->askYesNo(QString::fromUtf8("¿De verdad quieres borrar este contacto?")))
        return;
    // After the deletion the statistics, the confirmation counts and the background save follow in
    // this order. A contest log also rescores and stores its score.
    m_log.deleteContact(row);
    Button1Click();
    dameconfirmados();
    guardaLogEnSegundoPlano();
    if (m_log.contestMode()) {
        RecalcularPuntos1->trigger();
        zvk::contestpanel::guardaPuntuacion();
    }
}

void TForm1::ImportarADIF1Click()
{
    StringGrid1DblClick();
}

void TForm1::marcaQsl(int column)
{
    // When markQsl returns false, the recount and the save are skipped.
    if (!m_log.markQsl(StringGrid1->row(), column))
        return;
    dameconfirmados();
    // The grid is saved straight to rutazvd here, not through the background save used after a
    // deletion.
    SaveStringGrid(StringGrid1, rutazvd);
}

void TForm1::eQSLEnviada1Click()
{
    marcaQsl(col::EqslEn);
}

void TForm1::eQSLRecibida1Click()
{
    marcaQsl(col::EqslRc);
}

void TForm1::QSLEnviada1Click()
{
    marcaQsl(col::QslEnv);
}

void TForm1::QSLRecibida1Click()
{
    marcaQsl(col::QslRec);
}

void TForm1::FuenteClick(int size)
{
    // The row height is the font size plus 7. For example, size 12 gives 19-pixel rows. Both
    // values are stored under TamanoGrid and AltoGrid.
    const int height = size + 7;
    StringGrid1View->setFontSize(size);
    StringGrid1View->setRowHeight(height);
    app().mainView().placeColumns();
    guarda(QStringLiteral("TamanoGrid"), QString::number(size));
    guarda(QStringLiteral("AltoGrid"), QString::number(height));
}

void TForm1::muestraDatosDeFila(int row)
{
    const QString call = StringGrid1->cell(col::Distintivo, row);
    const QString band = StringGrid1->cell(col::Banda, row);
    guarded([&] { damedatos(call, band); });
}

void TForm1::StringGrid1Click()
{
    const int row = StringGrid1->row();
    if (!zvk::isContactRow(*StringGrid1, row))
        return;
    // The contact's own locator, when it has one, is shown and measured with it.
    muestraDatosDeFila(row);
}

void TForm1::StringGrid1DblClick()
{
    const int row = StringGrid1->row();
    if (zvk::isContactRow(*StringGrid1, row))
        app().mainView().editContact(row);
}

void TForm1::StringGrid1MouseUp(Qt::MouseButton button, int, int row, const QPoint &globalPos)
{
    // Only a right click on a row below the title row (row 0) goes further.
    if (button != Qt::RightButton || row <= 0)
        return;
    // The row is selected before the entry-row check, so a right click on the last row (the entry
    // row) still selects it, though no menu opens.
    m_log.selectRow(row);
    if (row >= StringGrid1->rowCount() - 1)
        return; // the entry row: selected, no menu
    muestraDatosDeFila(row);
    // On an 11M contact the MyeQSL items are enabled and the eQSL, QRZ.com and HamQTH items are
    // disabled. On any other band it is the other way round.
    const bool cb = StringGrid1->cell(col::Banda, row) == QLatin1String("11M");
    EnviarleMyeQSL1->setEnabled(cb);
    VerenMyeQSL1->setEnabled(cb);
    EnviarleeQSL1->setEnabled(!cb);
    VerenQRZ1->setEnabled(!cb);
    VerenHamQTH1->setEnabled(!cb);
    PopupMenu1->popup(globalPos);
}

void TForm1::StringGrid1DrawCell()
{
    // Whenever the top-left cell does not read "Numeral", each draw writes the column title back.
    if (StringGrid1->cell(0, 0) != QLatin1String("Numeral"))
        m_log.writeColumnTitle(zvk::logcol::Numeral);
}

zvk::LogStatistics TForm1::dameestadisticas() const
{
    return m_log.index().statistics();
}

void TForm1::Button1Click()
{
    const zvk::LogStatistics s = dameestadisticas();
    Label34->setText(QString::number(s.dxcc));
    Label42->setText(QString::number(s.continents));
    Label37->setText(QString::number(s.contacts));
    Label44->setText(QString::number(s.cqZones));
    Label46->setText(QString::number(s.ituZones));
}

void TForm1::dameconfirmados()
{
    // With two rows or fewer (the title row and the entry row, so no contact), the confirmation
    // labels keep their current texts.
    if (StringGrid1->rowCount() <= 2)
        return;
    const zvk::LogConfirmations c = m_log.index().confirmations();
    Label59->setText(QString::number(c.qslRecv));
    Label58->setText(QString::number(c.eqslRecv));
    // Each total adds cards and digital confirmations. For example, 3 QSL and 5 eQSL received show
    // 8.
    Label57->setText(QString::number(c.qslRecv + c.eqslRecv));
    Label65->setText(QString::number(c.qslSent));
    Label64->setText(QString::number(c.eqslSent));
    Label61->setText(QString::number(c.qslSent + c.eqslSent));
}

void TForm1::BorraLog()
{
    m_log.empty();
    // Clearing the log is followed by resetting the statistics and contact labels to "--".
    limpiaPaneles();
}

void TForm1::limpiaPaneles()
{
    app().mainView().placeColumns();
    // The operator picker goes back to its first entry, when it has one.
    if (ComboBox3->count() > 0)
        ComboBox3->setCurrentIndex(0);
    for (QLabel *l : {Label37, Label34, Label42, Label44, Label46, Label61, Label64, Label65,
                      Label57, Label58, Label59, Label1, Label2, Label3, Label4, Label5, Label6,
                      Label7, Label8, Label22, Label24, Label26, Label28})
        l->setText(QStringLiteral("--"));
}

void TForm1::AutoSizeCol(const zvk::StringGrid *grid, int column)
{
    // Only the log grid is fitted, and any other grid passed is ignored. The width is measured
    // with the log view's font, so it follows the font size chosen with FuenteClick.
    if (grid == StringGrid1)
        m_log.setColumnWidth(column, zvk::fittedColWidth(*grid, StringGrid1View->font(), column));
}

void TForm1::VerColumnasenelLog1Click()
{
    // The column chooser is shown application-modal through the navigation service.
    zvk::app().navigation().show(QStringLiteral("TForm37"), zvk::Navigation::Modality::Application);
}
