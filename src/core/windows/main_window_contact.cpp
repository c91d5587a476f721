// The main window's contact panel: the entity (or CB division) of a call with its zones,
// locator, distance, bearings and local time.
#include "core/log_columns.h"
#include "core/contact_panel.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/reference_tables_window.h"
#include "core/windows/station_window.h"

#include "core/geodesy.h"
#include "platform/grid_rows_model.h"
#include "platform/widget_helpers.h"

#include <QComboBox>
#include <QListView>
#include <QToolButton>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>

void TForm1::damedatos(const QString &indi, const QString &banda)
{
    const zvk::ReferenceTables &tables = m_log.tables();

    zvk::ContactPanelInputs in;
    in.indi = indi;
    in.banda = banda;
    // The selected row's locator belongs to the call shown only when the row is that
    // call's contact (a grid click); a call being typed is another station.
    const int row = StringGrid1->row();
    if (StringGrid1->cell(zvk::logcol::Distintivo, row).trimmed().compare(indi.trimmed(), Qt::CaseInsensitive) == 0)
        in.rowLocator = StringGrid1->cell(zvk::logcol::Locator, row);
    if (zvk::ConfigStore *cfg = config()) {
        in.configLatitud = cfg->leekey(QStringLiteral("Latitud"));
        in.configLongitud = cfg->leekey(QStringLiteral("Longitud"));
    }
    const zvk::Station &st = m_log.station;
    in.stationLocator = st.locator;
    in.stationLatitud = st.latitudeText();
    in.stationLongitud = st.longitudeText();
    in.utcNow = QDateTime::currentDateTimeUtc();

    zvk::ContactPanelTexts p;
    QLabel *const labels[] = {Label1, Label2, Label3, Label4, Label5, Label6,
                              Label7, Label8, Label24, Label26, Label22, Label28};
    QString *const texts[] = {&p.prefix, &p.entityName, &p.ituZone, &p.cqZone, &p.continent, &p.locator,
                              &p.distance, &p.initialBearing, &p.finalBearing, &p.meanBearing, &p.dxcc, &p.localTime};
    for (size_t i = 0; i < std::size(labels); ++i)
        *texts[i] = labels[i]->text();
    zvk::damedatos(tables, in, p);
    for (size_t i = 0; i < std::size(labels); ++i)
        if (labels[i]->text() != *texts[i])
            labels[i]->setText(*texts[i]);
}

void TForm1::muestraIndicativo(const QString &call, const QString &band)
{
    if (call.isEmpty()) {
        m_listaLlamadas->clear();
        return;
    }
    damedatos(call, band);
    compruebapartereves(call);
}

void TForm1::muestraContactoEditado(const QString &locator)
{
    // The earlier-contacts list draws its calls in green from now on.
    QPalette list = ListBox1->palette();
    list.setColor(QPalette::Text, QColor(0, 128, 0));
    ListBox1->setPalette(list);
    QFont plain = SpeedButton1->font();
    plain.setBold(false);
    SpeedButton1->setFont(plain);
    SpeedButton1->setPalette(QPalette());
    SpeedButton1->setText(zvk::u8("&Añadir QSO"));
    const QString target = (locator.size() == 4 || locator.size() == 6) ? locator : Label6->text();
    const zvk::Station &st = m_log.station;
    if (const auto km = zvk::distanciakm(target, st.latitudeText(), st.longitudeText()))
        Label7->setText(*km);
}
