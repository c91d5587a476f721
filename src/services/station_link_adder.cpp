#include "services/station_link_adder.h"

#include "core/contact_panel.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace zvk::services {

// The road's view of a received contact: it plays the entry panel, and (as the
// digital-modes window does) hands over the call, country and locator of the look-up.
class LinkContactAdder::Host : public AddRoadHost
{
public:
    Host(LogBook &book, const LinkContactAdder &adder) : m_book(book), m_adder(adder) {}

    void setContact(const TimedContact &c)
    {
        m_contact = c;
        m_invalid.reset();
        // What the contact panel would show for the call, without touching the panel the
        // operator is looking at; an entity not found leaves the cells empty.
        ContactPanelInputs in;
        in.indi = c.call;
        in.banda = c.band;
        in.utcNow = QDateTime::currentDateTimeUtc();
        ContactPanelTexts p;
        for (QString *t : {&p.prefix, &p.entityName, &p.ituZone, &p.cqZone, &p.continent, &p.locator, &p.distance, &p.initialBearing,
                           &p.finalBearing, &p.meanBearing, &p.dxcc, &p.localTime})
            t->clear();
        damedatos(m_book.tables(), in, p);
        m_panel = p;
    }
    std::optional<EntryField> invalid() const { return m_invalid; }

    EntryFields entryFields() const override
    {
        EntryFields e;
        e.call = m_contact.call;
        e.rstReceived = m_contact.rstReceived;
        e.rstSent = m_contact.rstSent;
        e.frequency = m_contact.frequency;
        e.band = m_contact.band;
        e.mode = m_contact.mode;
        e.operatorText = !m_contact.operatorCall.isEmpty() ? m_contact.operatorCall
                         : m_adder.m_panel                ? m_adder.m_panel->operatorText()
                                                          : QString();
        // The moment the contact names (out-of-range parts brought to the nearest); its
        // date and time cells take the texts as they came.
        e.time = m_contact.moment.toString(QStringLiteral("HH:mm"));
        e.date = m_contact.moment.toString(QStringLiteral("yyyy/MM/dd"));
        e.dxcc = m_panel.dxcc;
        e.continent = m_panel.continent;
        e.cqZone = m_panel.cqZone;
        e.ituZone = m_panel.ituZone;
        return e;
    }
    AddSettings settings() const override
    {
        AddSettings s;
        // The reports come as the sender's log wrote them, its exchange included.
        s.contest = m_book.contestMode();
        s.permanente = QStringLiteral("0");
        s.esmgm = 1;
        s.hamqthData = m_adder.m_status && m_adder.m_status->datosHamQth();
        return s;
    }
    OneShotFields oneShotFields() const override
    {
        OneShotFields o;
        o.fechasocket = m_contact.date;
        o.horasocket = m_contact.time;
        o.freqsocket = m_contact.frequency;
        o.gridsquare = m_panel.locator;
        o.comment = m_contact.comment;
        return o;
    }
    DigitalModeFields digitalModeFields() const override
    {
        DigitalModeFields d;
        d.call = m_contact.call;
        d.country = m_panel.entityName;
        d.locator = m_panel.locator;
        return d;
    }
    void markInvalid(EntryField f) override { m_invalid = f; }
    void setProgresivo(qint64 p) override { m_book.progresivo = p; }

private:
    LogBook &m_book;
    const LinkContactAdder &m_adder;
    TimedContact m_contact;
    ContactPanelTexts m_panel;
    std::optional<EntryField> m_invalid;
};

LinkContactAdder::LinkContactAdder(LogBook &book, QObject *parent)
    : QObject(parent), m_book(book), m_host(std::make_unique<Host>(book, *this))
{
    m_road = new AddRoad(&book, m_host.get(), this);
    m_road->setServices(&m_services);
    connect(m_road, &AddRoad::stepFailed, this, [](int step, const QString &why) {
        qWarning("station link add: step %d failed: %s", step, qPrintable(why));
    });
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &LinkContactAdder::drain);
}

LinkContactAdder::~LinkContactAdder() = default;

void LinkContactAdder::add(const TimedContact &contact)
{
    m_waiting.push_back(contact);
    // A burst is saved once: the saves its contacts ask for are held until it has gone in.
    if (!m_hold)
        m_hold.emplace();
    if (!m_draining && !m_next.isActive())
        m_next.start();
}

// Adds waiting contacts for at most kSliceMs, the window answering between slices.
void LinkContactAdder::drain()
{
    if (m_draining)
        return; // the running drain takes it
    const AddRoad *entryRoad = m_panel ? m_panel->addRoad() : nullptr;
    if (m_road->isRunning() || (entryRoad && entryRoad->isRunning())) {
        m_next.start(kWaitForRoadMs);
        return;
    }
    m_draining = true;
    QElapsedTimer slice;
    slice.start();
    {
        // The grid widget selects the last contact of the slice, once.
        const auto shownOnce = m_book.holdSelection();
        while (!m_waiting.empty() && slice.elapsed() < kSliceMs) {
            const TimedContact c = m_waiting.front();
            m_waiting.pop_front();
            addOne(c);
        }
    }
    m_draining = false;
    if (!m_waiting.empty())
        m_next.start(0);
    else
        m_hold.reset(); // the saves asked for during the burst run now, as one
}

void LinkContactAdder::addOne(const TimedContact &c)
{
    if (!m_book.isOpen()) {
        emit refused(c.call, QStringLiteral("no hay ningún log abierto"));
        return;
    }
    // Only the HamQTH look-up follows a received contact.
    m_services = FollowOnServices{};
    m_services.setCallbook(Callbook::HamQth, m_book.followOns().callbook(Callbook::HamQth));
    m_host->setContact(c);
    const AddRoad::Outcome o = m_road->press();
    if (o == AddRoad::Outcome::Added) {
        emit added(m_book.grid().rowCount() - 2);
        return;
    }
    QString why = QStringLiteral("registro no válido");
    if (const std::optional<EntryField> f = m_host->invalid()) {
        switch (*f) {
        case EntryField::Call: why = QStringLiteral("sin indicativo"); break;
        case EntryField::RstReceived: why = QStringLiteral("RST recibido no válido"); break;
        case EntryField::RstSent: why = QStringLiteral("RST enviado no válido"); break;
        case EntryField::Time: why = QStringLiteral("hora no válida"); break;
        case EntryField::Date: why = QStringLiteral("fecha no válida"); break;
        case EntryField::Exchange: why = QStringLiteral("intercambio no válido"); break;
        case EntryField::Band: why = QStringLiteral("banda no válida"); break;
        }
    }
    emit refused(c.call, why);
}

} // namespace zvk::services
