#include "radio/windows/digital_contact_wiring.h"

#include "core/add_road.h"
#include "core/follow_on_services.h"
#include "core/logbook.h"
#include "core/windows/main_window.h"
#include "radio/windows/digital_contact_panel.h"
#include "radio/windows/digital_modes_window.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QToolButton>

namespace zvk::radio {

namespace {

// Every show of the window puts "599" into the main window's sent and received reports.
class ReportsOnShow : public QObject
{
public:
    ReportsOnShow(TForm1 *main, QObject *parent) : QObject(parent), m_main(main) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_main) {
            m_main->Edit3->setText(QStringLiteral("599"));
            m_main->Edit2->setText(QStringLiteral("599"));
        }
        return false;
    }

private:
    QPointer<TForm1> m_main;
};

} // namespace

void conectaDatosDigitales(TForm11 *digi, TForm1 *main)
{
    if (!digi || !digi->datos || !main)
        return;
    DigitalContactPanel *panel = digi->datos;
    QPointer<TForm1> m(main);
    QPointer<DigitalContactPanel> p(panel);
    DigitalContactHooks &h = panel->hooks;

    h.ponIndicativo = [m](const QString &call) {
        if (m)
            m->Edit1->setText(call); // the main window checks it for a duplicate
    };
    h.esDuplicado = [m] { return m && m->SpeedButton1->text() == QLatin1String("DUPE!"); };
    h.intercambioActivo = [m] { return m && m->Edit5->isEnabled(); };
    h.ponIntercambio = [m](const QString &text) {
        if (m)
            m->Edit5->setText(text);
    };
    h.logAbierto = [m] {
        return m && m->ProcesarLog1->menuAction()->isEnabled() && !m->rutazvd.isEmpty();
    };
    h.anadeQso = [m](const QString &mode) {
        if (!m || !m->addRoad())
            return false;
        m->ComboBox2->setCurrentText(mode);
        // The add takes this window's fields only for this press: whatever the road does,
        // a later add from the main window logs the main window's own fields.
        m->esmgm = 1;
        const auto reset = qScopeGuard([m] {
            if (m)
                m->esmgm = 0;
        });
        try {
            const AddRoad::Outcome o = m->addRoad()->press();
            return o == AddRoad::Outcome::Added || o == AddRoad::Outcome::Pending
                   || o == AddRoad::Outcome::Queued;
        } catch (...) {
            return false;
        }
    };
    h.buscaIndicativo = [m](const QString &call, std::function<void(const CallbookValues &)> done) {
        // Only with a callbook ticked, never for the CB band, and through the callbooks
        // registered with the log book (their account and sessions); the answer comes
        // back later, the window never waits for it.
        CallbookRefetch *refetch = m ? m->logBook().followOns().callbookRefetch() : nullptr;
        const bool ticked = m && (m->DatosdeQRZcom1->isChecked() || m->DatosdeQRZcom2->isChecked());
        if (!refetch || !ticked || m->ComboBox1->currentText() == QLatin1String("11M")
            || !refetch->connected()) {
            done({});
            return;
        }
        refetch->fetch(call, std::move(done));
    };

    digi->installEventFilter(new ReportsOnShow(main, digi));

    main->entrada.camposDigitales = [p] {
        DigitalModeFields f;
        if (p) {
            f.call = p->Edit2->text();
            f.name = p->Edit3->text();
            f.locator = p->Edit4->text();
            f.city = p->Edit5->text();
            f.country = p->Edit6->text();
            f.exchange = p->Edit7->text();
        }
        return f;
    };
    main->entrada.vaciaCamposDigitales = [p] {
        if (p)
            for (QLineEdit *e : {p->Edit2, p->Edit3, p->Edit4, p->Edit5, p->Edit6, p->Edit7})
                e->clear();
    };
}

} // namespace zvk::radio
