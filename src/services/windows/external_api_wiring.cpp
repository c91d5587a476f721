#include "services/windows/external_api_wiring.h"

#include "core/add_road.h"
#include "core/config_store.h"
#include "core/grid_save_hold.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/main_window.h"
#include "platform/timer.h"
#include "services/windows/service_settings.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <deque>
#include <optional>

namespace zvk::services {

namespace {

// A refused receipt is told where the add road tells an added contact (the label shows for
// a few seconds), in red.
void avisa(TForm1 *m, const QString &text)
{
    m->Label39->setText(text);
    QPalette p = m->Label39->palette();
    p.setColor(QPalette::WindowText, QColor(0xFF, 0x40, 0x40));
    m->Label39->setPalette(p);
    m->Label39->show();
    m->Timer2->start();
}

// A received contact into the entry fields and pending values, then the add button.
void recibe(TForm1 *m, const Contact &c)
{
    m->comment.clear();
    m->Edit1->setText(c.call);
    if (!c.band.isEmpty())
        m->ComboBox1->setCurrentText(c.band);
    if (!c.frequency.isEmpty()) {
        m->Edit4->setText(c.frequency);
        m->freqsocket = c.frequency;
    }
    if (!c.mode.isEmpty())
        m->ComboBox2->setCurrentText(c.mode);
    if (!c.date.isEmpty())
        m->fechasocket = c.date;
    if (!c.time.isEmpty())
        m->horasocket = c.time;
    if (!c.rstSent.isEmpty())
        m->Edit3->setText(c.rstSent);
    if (!c.rstReceived.isEmpty())
        m->Edit2->setText(c.rstReceived);
    if (!c.locator.isEmpty())
        m->gridsquare = c.locator;
    m->comment = c.comment;
    // The add button's road; a contact it refuses (marked in its field) is told, and one
    // it keeps for after the add that is running is not a refusal.
    // The record carries only its own fields: no exchange of what the operator typed.
    m->sinIntercambio = true;
    const AddRoad::Outcome o = m->addRoad()->press();
    m->sinIntercambio = false;
    if (o == AddRoad::Outcome::Invalid || o == AddRoad::Outcome::BadMoment || o == AddRoad::Outcome::Repeated)
        avisa(m, QStringLiteral("QSO externo rechazado: ") + c.call);
}

// Contacts from other programs are added in slices of at most kSliceMs, the window
// answering between slices, and the log is saved once for a burst: saves are held while
// contacts keep coming and run when none came for kQuietMs.
class ContactBurst : public QObject
{
public:
    static constexpr int kSliceMs = 50;
    static constexpr int kQuietMs = 200;

    ContactBurst(TForm1 *m, QObject *parent) : QObject(parent), m_m(m)
    {
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(kQuietMs);
        connect(&m_quiet, &QTimer::timeout, this, [this] {
            if (m_pending.empty())
                m_hold.reset(); // the saves asked for during the burst run now, as one
        });
        m_next.setSingleShot(true);
        m_next.setInterval(0);
        connect(&m_next, &QTimer::timeout, this, &ContactBurst::addSlice);
    }

    void receive(const Contact &c)
    {
        if (!m_hold)
            m_hold.emplace();
        m_pending.push_back(c);
        m_quiet.stop();
        if (!m_next.isActive())
            m_next.start();
    }

private:
    void addSlice()
    {
        QElapsedTimer slice;
        slice.start();
        while (!m_pending.empty() && (slice.elapsed() < kSliceMs)) {
            const Contact c = std::move(m_pending.front());
            m_pending.pop_front();
            recibe(m_m, c);
        }
        if (!m_pending.empty())
            m_next.start();
        else
            m_quiet.start();
    }

    TForm1 *m_m;
    std::deque<Contact> m_pending;
    std::optional<GridSaveHold> m_hold;
    QTimer m_next, m_quiet;
};

} // namespace

bool activaApi(Links &links)
{
    // Every interface unless the operator keeps the interface to this machine.
    const QHostAddress address = serviceAddress("APISoloLocal");
    return links.api.open(address, servicePort("APIPuertoTCP", ExternalApi::DefaultTcpPort),
                          servicePort("APIPuertoUDP", ExternalApi::DefaultUdpPort));
}

void desactivaApi(Links &links) { links.api.close(); }

void conectaEnlaces(TForm1 *m, Links &links, QObject *owner)
{
    m->PermitirQSOExterno1->setCheckable(true);
    m->EnviaUDP1->setCheckable(true);
    auto *burst = new ContactBurst(m, m);
    QObject::connect(&links.api, &ExternalApi::contactReceived, burst,
                     [burst](const Contact &c) { burst->receive(c); });
    QObject::connect(&links.api, &ExternalApi::recordRefused, m,
                     [m](const QString &why) { avisa(m, QStringLiteral("Registro externo rechazado: ") + why); });
    QObject::connect(m->PermitirQSOExterno1, &QAction::triggered, owner, [m, &links](bool checked) {
        if (checked) {
            TForm19::activaApi(); // opens through the browser's services, says so, ticks
            if (links.api.isOpen())
                m->guarda(QStringLiteral("QSOExterno"), QStringLiteral("TRUE"));
            return;
        }
        desactivaApi(links);
        m->StatusBar1->setPanelText(4, links.api.statusText());
        m->MensajeTray(m->TrayIcon1, QStringLiteral("ZVKDesktop (conexiones)"), QStringLiteral("API desactivado..."));
        m->guarda(QStringLiteral("QSOExterno"), QStringLiteral("FALSE"));
    });
    QObject::connect(m->EnviaUDP1, &QAction::triggered, owner, [m, &links](bool checked) {
        links.forwarder.setActive(checked);
        m->StatusBar1->setPanelText(3, links.forwarder.statusText());
    });
    links.forwarder.setDestination(QHostAddress::LocalHost, servicePort("UDPPuertoEnvio", UdpForwarder::DefaultPort));
    FollowOnServices &f = m->logBook().followOns();
    f.setUdpForwarding(&links.forwarder);
    f.setPskReporter(&links.psk);
    QObject::connect(owner, &QObject::destroyed, [book = &m->logBook(), l = &links] {
        FollowOnServices &s = book->followOns();
        if (s.udpForwarding() == &l->forwarder)
            s.setUdpForwarding(nullptr);
        if (s.pskReporter() == &l->psk)
            s.setPskReporter(nullptr);
    });
}

} // namespace zvk::services
