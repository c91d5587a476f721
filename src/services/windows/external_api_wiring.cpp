#include "services/windows/external_api_wiring.h"

#include "core/add_road.h"
#include "core/config_store.h"
#include "core/entry_panel_model.h"
#include "core/geodesy.h"
#include "core/main_view.h"
#include "core/grid_save_hold.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/main_window.h"
#include "platform/timer.h"
#include "services/windows/service_settings.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>
#include <deque>
#include <iterator>
#include <optional>

namespace zvk::services {

namespace {

// A refused receipt is told where the add road tells an added contact (the notice line
// shows for a few seconds), in red.
void avisa(const QString &text)
{
    app().mainView().showNotice(text, MainView::Notice::Refused);
}

// A received contact into the entry panel's fields and the values handed over for the next
// add, then the add button.
void recibe(EntryPanel &panel, const Contact &c, bool overTcp)
{
    using F = EntryPanel::Field;
    const OneShotFields before = panel.oneShot();
    // The fields the record writes, as they were: a refused record leaves none of them.
    constexpr F kWritten[] = {F::Call, F::Band, F::Frequency, F::Mode, F::RstSent, F::RstReceived};
    QString shown[std::size(kWritten)];
    for (size_t i = 0; i < std::size(kWritten); ++i)
        shown[i] = panel.text(kWritten[i]);
    auto restore = [&] {
        for (size_t i = 0; i < std::size(kWritten); ++i)
            panel.setText(kWritten[i], shown[i]);
        panel.setOneShot(before);
    };
    OneShotFields once = before;
    once.comment.clear();
    panel.setOneShot(once);
    panel.setText(F::Call, c.call);
    // A locator received over TCP: the contact panel shows the distance to it, once the
    // call has shown its entity.
    if (overTcp && !c.locator.isEmpty()) {
        const Station &st = app().logBook().station;
        if (const auto km = distanciakm(c.locator, st.latitudeText(), st.longitudeText()))
            app().mainView().showLookedUpLocator(c.locator, false, *km);
    }
    if (!c.band.isEmpty())
        panel.setText(F::Band, c.band);
    if (!c.frequency.isEmpty())
        panel.setText(F::Frequency, c.frequency);
    if (!c.mode.isEmpty())
        panel.setText(F::Mode, c.mode);
    if (!c.rstSent.isEmpty())
        panel.setText(F::RstSent, c.rstSent);
    if (!c.rstReceived.isEmpty())
        panel.setText(F::RstReceived, c.rstReceived);
    // What the fields' handlers left of the values handed over, and the record's own.
    once = panel.oneShot();
    if (!c.frequency.isEmpty())
        once.freqsocket = c.frequency;
    if (!c.date.isEmpty())
        once.fechasocket = c.date;
    if (!c.time.isEmpty())
        once.horasocket = c.time;
    if (!c.locator.isEmpty())
        once.gridsquare = c.locator;
    once.comment = c.comment;
    panel.setOneShot(once);
    AddRoad *road = panel.addRoad();
    if (!road) {
        restore();
        return;
    }
    // The add button's road; a contact it refuses (marked in its field) is told, and one
    // it keeps for after the add that is running is not a refusal.
    // The record carries only its own fields: no exchange of what the operator typed.
    panel.setWithoutExchange(true);
    const AddRoad::Outcome o = road->press();
    panel.setWithoutExchange(false);
    if (o == AddRoad::Outcome::Invalid || o == AddRoad::Outcome::BadMoment || o == AddRoad::Outcome::Repeated) {
        // A refused record leaves neither its fields nor its hidden values (date, time,
        // frequency, locator, comment) for the next contact, typed or received: the next
        // record without a frequency is not logged with the refused one's.
        restore();
        avisa(QStringLiteral("QSO externo rechazado: ") + c.call);
    }
}

// Contacts from other programs are added in slices of at most kSliceMs, the window
// answering between slices, and the log is saved once for a burst: saves are held while
// contacts keep coming and run when none came for kQuietMs.
class ContactBurst : public QObject
{
public:
    static constexpr int kSliceMs = 50;
    static constexpr int kQuietMs = 200;

    ContactBurst(EntryPanel &panel, QObject *parent) : QObject(parent), m_panel(panel)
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

    void receive(const Contact &c, bool overTcp)
    {
        if (!m_hold)
            m_hold.emplace();
        m_pending.push_back({c, overTcp});
        m_quiet.stop();
        if (!m_next.isActive())
            m_next.start();
    }

private:
    void addSlice()
    {
        QElapsedTimer slice;
        slice.start();
        {
            // The grid widget selects the last contact of the slice, once.
            const auto shownOnce = app().logBook().holdSelection();
            while (!m_pending.empty() && (slice.elapsed() < kSliceMs)) {
                const auto [c, overTcp] = std::move(m_pending.front());
                m_pending.pop_front();
                recibe(m_panel, c, overTcp);
            }
        }
        if (!m_pending.empty())
            m_next.start();
        else
            m_quiet.start();
    }

    EntryPanel &m_panel;
    std::deque<std::pair<Contact, bool>> m_pending; // with whether it came over TCP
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
    auto *burst = new ContactBurst(app().entryPanel(), owner);
    QObject::connect(&links.api, &ExternalApi::contactReceived, burst,
                     [burst](const Contact &c, bool overTcp) { burst->receive(c, overTcp); });
    QObject::connect(&links.api, &ExternalApi::recordRefused, owner,
                     [](const QString &why) { avisa(QStringLiteral("Registro externo rechazado: ") + why); });
    QObject::connect(m->PermitirQSOExterno1, &QAction::triggered, owner, [&links](bool checked) {
        if (checked) {
            TForm19::activaApi(); // opens through the browser's services, says so, ticks
            if (links.api.isOpen())
                guardaAjuste(QStringLiteral("QSOExterno"), QStringLiteral("TRUE"));
            return;
        }
        desactivaApi(links);
        MainView &view = app().mainView();
        view.setStatusText(4, links.api.statusText());
        view.trayMessage(QStringLiteral("ZVKDesktop (conexiones)"), QStringLiteral("API desactivado..."));
        guardaAjuste(QStringLiteral("QSOExterno"), QStringLiteral("FALSE"));
    });
    QObject::connect(m->EnviaUDP1, &QAction::triggered, owner, [&links](bool checked) {
        links.forwarder.setActive(checked);
        app().mainView().setStatusText(3, links.forwarder.statusText());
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
