// The main window's add road: the road's view of the entry panel (its fields, settings
// and validation marks) and what the window shows of each contact the road adds.
#include "core/windows/main_window.h"

#include "core/entry_panel_model.h"
#include "core/log_columns.h"
#include "core/main_view.h"
#include "core/windows/contest_panel.h"
#include "core/windows/forms.h"
#include "platform/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using zvk::app;
namespace col = zvk::logcol;

namespace {

// The add road's view of the main window.
class MainWindowAddHost : public zvk::AddRoadHost
{
public:
    explicit MainWindowAddHost(TForm1 *f) : m_f(f) {}

    zvk::EntryFields entryFields() const override
    {
        zvk::EntryFields e;
        e.call = m_f->Edit1->text();
        e.rstReceived = m_f->Edit2->text();
        e.rstSent = m_f->Edit3->text();
        e.frequency = m_f->Edit4->text();
        if (!app().entryPanel().withoutExchange()) {
            e.exchange = m_f->Edit5->text();
            e.exchangeEnabled = m_f->Edit5->isEnabled();
        }
        e.band = m_f->ComboBox1->currentText();
        e.mode = m_f->ComboBox2->currentText();
        e.operatorText = m_f->ComboBox3->currentText();
        // The masked fields as shown: an unfilled place shows as '_' and reads as no digit.
        e.time = m_f->MaskEdit1->displayText();
        e.date = m_f->MaskEdit2->displayText();
        e.dxcc = m_f->Label22->text();
        e.continent = m_f->Label5->text();
        e.cqZone = m_f->Label4->text();
        e.ituZone = m_f->Label3->text();
        return e;
    }
    zvk::AddSettings settings() const override
    {
        zvk::AddSettings s;
        s.intercambio = m_f->contest.intercambio;
        s.contest = m_f->logBook().contestMode();
        s.permanente = m_f->Permanente;
        s.comentarioPermanente = m_f->ComentarioPermanente;
        s.esmgm = app().entryPanel().esmgm();
        s.enviarEqsl = m_f->EnviareQSL1 && m_f->EnviareQSL1->isChecked();
        s.qrzData = m_f->DatosdeQRZcom2->isChecked();
        s.hamqthData = m_f->DatosdeQRZcom1->isChecked();
        s.appVersion = TForm1::GetAppVersion();
        return s;
    }
    zvk::OneShotFields oneShotFields() const override
    {
        return app().entryPanel().oneShot();
    }
    void setOneShotFields(const zvk::OneShotFields &o) override { app().entryPanel().setOneShot(o); }
    zvk::OwnStation ownStation() const override
    {
        zvk::OwnStation own;
        if (zvk::ConfigStore *cfg = m_f->config()) {
            own.callsign = cfg->leekey(QStringLiteral("Callsign"));
            own.locator = cfg->leekey(QStringLiteral("Locator"));
            own.antenna = cfg->leekey(QStringLiteral("Antena"));
        }
        return own;
    }
    zvk::DigitalModeFields digitalModeFields() const override
    {
        return app().entryPanel().digital();
    }
    void setCallText(const QString &t) override { m_f->Edit1->setText(t); }
    void setExchangeText(const QString &t) override { m_f->Edit5->setText(t); }
    void markInvalid(zvk::EntryField field) override
    {
        if (field == zvk::EntryField::Band) {
            if (QLineEdit *band = m_f->ComboBox1->lineEdit()) {
                zvk::setRed(band, true);
                band->setFocus();
            }
            return;
        }
        QLineEdit *e = field == zvk::EntryField::Call          ? m_f->Edit1
                       : field == zvk::EntryField::RstReceived ? m_f->Edit2
                       : field == zvk::EntryField::RstSent     ? m_f->Edit3
                       : field == zvk::EntryField::Time        ? m_f->MaskEdit1
                       : field == zvk::EntryField::Date        ? m_f->MaskEdit2
                                                               : m_f->Edit5;
        zvk::setRed(e, true);
        e->setFocus();
    }
    void setProgresivo(qint64 p) override { m_f->progresivo = p; }

private:
    TForm1 *m_f;
};

// The shown columns fitted to the log's contents; the operator's hidden ones stay hidden
// (fitting them would show them again).
void fitShownColumns(TForm1 *f)
{
    for (int c = 0; c < f->StringGrid1->colCount(); ++c)
        if (f->StringGrid1->colWidth(c) >= 0)
            f->AutoSizeCol(f->StringGrid1, c);
    if (f->StringGrid1->colWidth(col::UNIX) > 0)
        f->logBook().setColumnWidth(col::UNIX, 0);
}

// The notice line: its text, shown, and coloured and timed for an added or refused contact.
void showNotice(TForm1 *f, const QString &text, zvk::MainView::Notice kind)
{
    using N = zvk::MainView::Notice;
    f->Label39->setText(text);
    if (kind == N::Text)
        return;
    if (kind == N::Added || kind == N::Refused) {
        QPalette p = f->Label39->palette();
        p.setColor(QPalette::WindowText, kind == N::Added ? QColor(0x80, 0xFF, 0x80) : QColor(0xFF, 0x40, 0x40));
        f->Label39->setPalette(p);
    }
    f->Label39->show();
    if (kind == N::Added || kind == N::Refused)
        f->Timer2->start();
}

} // namespace

// The add road of the entry panel, which every part of the program that adds the panel's
// contact reaches through the entry panel model.
void TForm1::creaAlta()
{
    m_addHost = std::make_shared<MainWindowAddHost>(this);
    m_addRoad = new zvk::AddRoad(&m_log, m_addHost.get(), this);
    m_addRoad->setServices(&m_log.followOns());
    connect(m_addRoad, &zvk::AddRoad::stepFailed, this, [](int step, const QString &why) {
        qWarning("add road: step %d failed: %s", step, qPrintable(why));
    });
    siguePasosDelAlta();
    app().entryPanel().setAddRoad(m_addRoad);
}

// What this window shows of a contact its add road added, step by step as the road
// announces them.
void TForm1::siguePasosDelAlta()
{
    zvk::AddRoad *road = m_addRoad;
    connect(road, &zvk::AddRoad::statisticsDue, this, &TForm1::Button1Click);
    connect(road, &zvk::AddRoad::saveDue, this, &TForm1::guardaLogEnSegundoPlano);
    // The shown columns are fitted to the first contact.
    connect(road, &zvk::AddRoad::firstContactAdded, this, [this] { fitShownColumns(this); });
    connect(road, &zvk::AddRoad::contestScoreDue, this, [this] {
        Edit5->clear();
        zvk::setRed(Edit5, false);
        zvk::contestpanel::guardaPuntuacion();
    });
    connect(road, &zvk::AddRoad::sortPickersDue, this, [this](bool on) {
        ComboBox4->setEnabled(on);
        ComboBox5->setEnabled(on);
    });
    connect(road, &zvk::AddRoad::callFieldDone, this, [this] {
        app().entryPanel().setCall(QString());
        Edit1->setFocus();
    });
    connect(road, &zvk::AddRoad::addedNoticeDue, this,
            [this] { showNotice(this, QString::fromUtf8("QSO Añadido"), zvk::MainView::Notice::Added); });
    connect(road, &zvk::AddRoad::addedStatusDue, this, [this](const QString &t) { StatusBar1->setPanelText(5, t); });
    connect(road, &zvk::AddRoad::digitalFieldsDone, this, [] { app().entryPanel().clearDigital(); });
    connect(road, &zvk::AddRoad::rescoreDue, RecalcularPuntos1, &QAction::trigger);

    // The same steps asked for by the other roads into the log (the station link's).
    zvk::MainView &view = app().mainView();
    connect(&view, &zvk::MainView::noticeShown, this,
            [this](const QString &text, zvk::MainView::Notice kind) { showNotice(this, text, kind); });
    connect(&view, &zvk::MainView::saveRequested, this, &TForm1::guardaLogEnSegundoPlano);
    connect(&view, &zvk::MainView::columnsFitRequested, this, [this] { fitShownColumns(this); });
    connect(&view, &zvk::MainView::rescoreRequested, RecalcularPuntos1, &QAction::trigger);
    connect(&view, &zvk::MainView::lookedUpLocatorShown, this,
            [this](const QString &locator, bool showLocator, const QString &distance) {
                if (showLocator)
                    Label6->setText(locator);
                if (!distance.isEmpty())
                    Label7->setText(distance);
            });
    connect(&view, &zvk::MainView::trayMessageRequested, this,
            [this](const QString &title, const QString &text) { MensajeTray(TrayIcon1, title, text); });
}
