#include "services/external_receiver.h"

#include "core/add_road.h"
#include "core/logbook.h"

#include <QDateTime>
#include <QTimer>

namespace zvk::services {

// The entry panel of a log without its window: what the last records left in the fields,
// and the one-shot values of the record being added.
class ExternalReceiver::Host : public AddRoadHost
{
public:
    explicit Host(LogBook &book) : m_book(book)
    {
        m_fields.rstReceived = QStringLiteral("59");
        m_fields.rstSent = QStringLiteral("59");
        m_fields.band = QStringLiteral("40M"); // as the entry panel starts
    }

    // The record's fields into the panel, as the main window fills its fields.
    void fill(const Contact &c)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_fields.time = now.toString(QStringLiteral("HH:mm"));
        m_fields.date = now.toString(QStringLiteral("yyyy/MM/dd"));
        m_fields.call = c.call;
        if (!c.band.isEmpty())
            m_fields.band = c.band;
        if (!c.frequency.isEmpty())
            m_fields.frequency = c.frequency;
        if (!c.mode.isEmpty())
            m_fields.mode = c.mode;
        if (!c.rstSent.isEmpty())
            m_fields.rstSent = c.rstSent;
        if (!c.rstReceived.isEmpty())
            m_fields.rstReceived = c.rstReceived;
        // A received record carries only its own fields: never an exchange (its reports
        // are kept as they came).
        m_fields.exchange.clear();
        m_fields.exchangeEnabled = false;
        const datosindi &d = m_book.tables().damedatosindi(c.call);
        m_fields.dxcc = d.dxcc;
        m_fields.continent = d.conti;
        m_fields.cqZone = d.cq;
        m_fields.ituZone = d.itu;
        m_once = OneShotFields{c.date, c.time, c.frequency, c.locator, c.comment};
        m_invalid.reset();
    }
    void forget() { m_once = {}; }
    // The fields as they were before a refused record.
    void restore(const EntryFields &f) { m_fields = f; }
    std::optional<EntryField> invalid() const { return m_invalid; }
    bool wantsSave() const { return m_save; }
    void saved() { m_save = false; }

    EntryFields entryFields() const override { return m_fields; }
    AddSettings settings() const override
    {
        AddSettings s;
        s.intercambio = m_book.contest.intercambio;
        s.contest = m_book.contestMode();
        return s;
    }
    OneShotFields oneShotFields() const override { return m_once; }
    void setOneShotFields(const OneShotFields &o) override { m_once = o; }
    OwnStation ownStation() const override
    {
        return {m_book.station.call, m_book.station.locator, QString()};
    }
    void setCallText(const QString &t) override { m_fields.call = t; }
    void markInvalid(EntryField f) override { m_invalid = f; }
    void setProgresivo(qint64 p) override { m_book.progresivo = p; }
    // The road's save step asks for a save; its call-field step empties the call.
    void saveDue() { m_save = true; }
    void callFieldDone() { m_fields.call.clear(); }

private:
    LogBook &m_book;
    EntryFields m_fields;
    OneShotFields m_once;
    std::optional<EntryField> m_invalid;
    bool m_save = false;
};

namespace {

QString fieldName(EntryField f)
{
    switch (f) {
    case EntryField::Call: return QStringLiteral("indicativo");
    case EntryField::RstReceived: return QStringLiteral("RST recibido");
    case EntryField::RstSent: return QStringLiteral("RST enviado");
    case EntryField::Exchange: return QStringLiteral("intercambio");
    case EntryField::Time: return QStringLiteral("hora");
    case EntryField::Date: return QStringLiteral("fecha");
    case EntryField::Band: return QStringLiteral("banda");
    }
    return QString();
}

} // namespace

ExternalReceiver::ExternalReceiver(LogBook &book, QObject *parent)
    : QObject(parent), m_book(book), m_host(std::make_unique<Host>(book))
{
    m_road = new AddRoad(&book, m_host.get(), this);
    m_road->setServices(&book.followOns());
    connect(m_road, &AddRoad::saveDue, this, [host = m_host.get()] { host->saveDue(); });
    connect(m_road, &AddRoad::callFieldDone, this, [host = m_host.get()] { host->callFieldDone(); });
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(0); // after the burst of records in hand
    connect(m_saveTimer, &QTimer::timeout, this, [this] {
        QString why;
        if (!saveNow(&why))
            emit saveFailed(why);
    });
    connect(&m_api, &ExternalApi::contactReceived, this, [this](const Contact &c) { add(c); });
    connect(&m_api, &ExternalApi::recordRefused, this, [this](const QString &why) {
        refuse(why);
        emit counted(m_added, m_refused);
    });
}

ExternalReceiver::~ExternalReceiver()
{
    m_api.close();
    delete m_road; // before the host it reads
    m_road = nullptr;
}

bool ExternalReceiver::add(const Contact &contact)
{
    const EntryFields before = m_host->entryFields();
    m_host->fill(contact);
    const AddRoad::Outcome outcome = m_road->press();
    const bool added = outcome == AddRoad::Outcome::Added;
    if (added) {
        ++m_added;
    } else {
        // Nothing of a refused record stays for the next one (its band, its frequency).
        m_host->restore(before);
        const std::optional<EntryField> f = m_host->invalid();
        refuse(QStringLiteral("QSO externo rechazado (%1): %2")
                   .arg(f ? fieldName(*f) : QStringLiteral("no añadido"), contact.call));
    }
    m_host->forget();
    if (m_host->wantsSave()) {
        m_host->saved();
        m_dirty = true;
        if (!m_saveTimer->isActive())
            m_saveTimer->start();
    }
    emit counted(m_added, m_refused);
    return added;
}

void ExternalReceiver::refuse(const QString &why)
{
    ++m_refused;
    m_lastRefusal = why;
}

bool ExternalReceiver::saveNow(QString *error)
{
    m_saveTimer->stop();
    if (!m_dirty)
        return true;
    if (!m_book.save(error))
        return false;
    m_dirty = false;
    return true;
}

} // namespace zvk::services
