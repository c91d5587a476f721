#include "core/add_road.h"

#include "core/band_plan.h"
#include "core/logbook_config.h"
#include "core/contact.h"
#include "core/frequency_column.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/log_index.h"
#include "core/logbook.h"
#include "core/utc_clock.h"
#include "platform/numbers.h"

#include <QMetaObject>
#include <QThread>
#include <QTimeZone>
#include <exception>

namespace zvk {

namespace {

// The regional separators of the time and date fields.
constexpr QLatin1Char kTimeSep(':');
constexpr QLatin1Char kDateSep('/');

// An exchange of 1 or 2 digits padded to 3; any other text unchanged.
QString paddedExchange(const QString &x)
{
    if (!toWholeNumber(x))
        return x;
    if (x.size() == 1)
        return QStringLiteral("00") + x;
    if (x.size() == 2)
        return QStringLiteral("0") + x;
    return x;
}

bool isWholeDigits(const QString &x)
{
    if (x.isEmpty())
        return false;
    for (QChar c : x)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Resets a flag when the scope ends, however it ends.
struct RunningFlag
{
    bool &flag;
    explicit RunningFlag(bool &f) : flag(f) { flag = true; }
    ~RunningFlag() { flag = false; }
};

} // namespace

AddRoad::AddRoad(LogBook *book, AddRoadHost *host, QObject *parent)
    : QObject(parent), m_book(book), m_host(host), m_services(&m_noServices)
{
}

void AddRoad::setServices(const FollowOnServices *services)
{
    m_services = services ? services : &m_noServices;
}

AddRoad::Outcome AddRoad::press()
{
    if (QThread::currentThread() != thread()) {
        // Contacts handed over by a listener thread are added on the owner thread.
        QMetaObject::invokeMethod(this, [this] { press(); }, Qt::QueuedConnection);
        return Outcome::Queued;
    }
    if (m_running) {
        // A press while an add runs (another program handing a contact over during a
        // question of the road) is not dropped: what it carries now is kept, and added
        // once the running add has ended. Its one-shot fields are taken with it.
        // A press that carries exactly the contact being added (a repeated press of the
        // button) adds nothing more.
        const AddSettings s = m_host->settings();
        PendingPress p{m_host->entryFields(), m_host->oneShotFields(),
                       s.esmgm == 1 ? m_host->digitalModeFields() : DigitalModeFields{}, s.esmgm};
        if (p.fields == m_current && p.once.isEmpty() && s.esmgm != 1)
            return Outcome::Repeated;
        m_host->setOneShotFields({});
        m_pending.push_back(std::move(p));
        return Outcome::Pending;
    }
    Outcome outcome;
    {
        RunningFlag running(m_running);
        outcome = run();
    }
    while (!m_pending.empty()) {
        const PendingPress p = std::move(m_pending.front());
        m_pending.pop_front();
        RunningFlag running(m_running);
        run(&p);
    }
    return outcome;
}

qint64 AddRoad::nextNumber() const
{
    // The rule of logbook::nextContactNumber, over the index's highest number.
    const auto high = m_book->index().highestNumber();
    return high ? saturatingAdd(std::max<qint64>(*high, 0), 1) : 1;
}

template <class Step>
void AddRoad::followOn(int step, Step &&fn)
{
    // A failing step never stops the road: the contact is already in the grid and the
    // steps that keep it (new entry row, save) must still run.
    QString why;
    try {
        fn();
        return;
    } catch (const std::exception &e) {
        why = QString::fromLocal8Bit(e.what());
    } catch (...) {
        why = QStringLiteral("unknown error");
    }
    emit stepFailed(step, why);
}

AddRoad::Outcome AddRoad::run(const PendingPress *pending)
{
    EntryFields f = pending ? pending->fields : m_host->entryFields();
    m_current = f;
    AddSettings s = m_host->settings();
    if (pending)
        s.esmgm = pending->esmgm;

    // Validation. The exchange is asked for only when its field can be typed into: a log
    // whose own exchange was typed while contest mode was on, and then turned off, keeps
    // the exchange with the field disabled, and could otherwise never add a contact.
    if (!s.intercambio.isEmpty() && f.exchangeEnabled) {
        if (f.exchange.trimmed().isEmpty()) {
            m_host->markInvalid(EntryField::Exchange);
            return Outcome::Invalid;
        }
        const QString padded = paddedExchange(f.exchange);
        if (padded != f.exchange) {
            f.exchange = padded;
            if (!pending) // a kept press does not write into fields typed since
                m_host->setExchangeText(padded);
        }
    }
    if (f.call.trimmed().isEmpty()) {
        m_host->markInvalid(EntryField::Call);
        return Outcome::Invalid;
    }
    if (f.call.contains(QLatin1Char(' '))) {
        f.call.remove(QLatin1Char(' '));
        if (!pending)
            m_host->setCallText(f.call);
    }
    const bool ros = f.mode == QLatin1String("ROS");
    if (f.rstReceived.size() < 2 && !ros) {
        m_host->markInvalid(EntryField::RstReceived);
        return Outcome::Invalid;
    }
    if (f.rstSent.size() < 2 && !ros) {
        m_host->markInvalid(EntryField::RstSent);
        return Outcome::Invalid;
    }
    // The band is a band: one of the band plan (whether the log's list has it or not) or
    // of the log's list; not a mode typed into the band field ("SSB"), nor the "OUT" that
    // the rig's poll and the cluster put there for a frequency in no band (the contact
    // would be logged with a band its frequency does not match).
    const QStringList &logBands = m_book && !m_book->bands().isEmpty() ? m_book->bands() : defaultBands();
    if (!bandplan::isLogBand(f.band, logBands)) {
        m_host->markInvalid(EntryField::Band);
        return Outcome::Invalid;
    }

    // Date, time and number.
    // A time or date that names no moment ("25:99", blanks left in the mask) is marked
    // as the other checks mark their field.
    const auto t = utcMoment(f.date, f.time);
    if (!t) {
        const bool timeOk = utcMoment(QStringLiteral("2000/01/01"), f.time).has_value();
        m_host->markInvalid(timeOk ? EntryField::Date : EntryField::Time);
        return Outcome::BadMoment;
    }
    const QString dateText = t->toString(QStringLiteral("yyyy'%1'MM'%1'dd").arg(kDateSep));
    const QString timeText = t->toString(QStringLiteral("hh'%1'mm").arg(kTimeSep));
    const qint64 number = nextNumber();
    m_host->setProgresivo(number + 1);

    // The contact.
    OneShotFields once = pending ? pending->once : m_host->oneShotFields();
    const DigitalModeFields dm = pending      ? pending->digital
                                 : s.esmgm == 1 ? m_host->digitalModeFields()
                                                : DigitalModeFields{};
    auto take = [](QString &field) {
        QString v = field;
        field.clear();
        return v;
    };
    Contact c;
    c.number = formatContactNumber(number);
    c.call = s.esmgm == 1 ? dm.call : f.call;
    c.time = once.horasocket.isEmpty() ? timeText : take(once.horasocket);
    c.date = once.fechasocket.isEmpty() ? dateText : take(once.fechasocket);
    c.band = f.band;
    c.mode = f.mode;
    if (f.exchangeEnabled) {
        const QString own = s.intercambio == QLatin1String("numeral") ? formatSerial(number)
                                                                      : s.intercambio;
        c.rstSent = f.rstSent + QLatin1Char(' ') + own;
        const QString x = (isWholeDigits(f.exchange) && f.exchange.size() <= 2)
                              ? paddedExchange(f.exchange)
                              : f.exchange;
        c.rstReceived = f.rstReceived + QLatin1Char(' ') + x;
    } else {
        c.rstSent = f.rstSent;
        c.rstReceived = f.rstReceived;
    }
    c.dxcc = f.dxcc;
    c.continent = f.continent;
    c.cqZone = f.cqZone;
    c.ituZone = f.ituZone;
    c.operatorCall = f.operatorText;
    // The contact's own moment: a contact another program or station sent carries its date
    // and time, which are not the entry fields' clock.
    const std::optional<qint64> own = contactUnixTime(c.date, c.time);
    c.unixTime = QString::number(quint32(own ? *own : t->toSecsSinceEpoch()));
    if (s.esmgm == 1) {
        c.name = dm.name;
        c.city = dm.city;
        c.country = dm.country;
    }
    if (!once.gridsquare.isEmpty())
        c.locator = take(once.gridsquare);
    else if (s.esmgm == 1)
        c.locator = dm.locator;
    c.frequency = !once.freqsocket.isEmpty() ? take(once.freqsocket)
                                             : bandplan::logFrequencyText(f.frequency);
    c.comment = s.permanente == QLatin1String("1") ? s.comentarioPermanente : once.comment;
    once.comment.clear();
    c.qslSent = c.qslReceived = c.eqslSent = c.eqslReceived = QStringLiteral("N");
    if (!pending) // a kept press took its own; the host's belong to the next press
        m_host->setOneShotFields(once);

    // Follow-on steps, run by the log book once the contact is in (it opens the new entry
    // row and selects the contact), before it announces the contact.
    TimedContact added;
    added.band = f.band;
    added.call = c.call; // the call logged (the digital-modes window's when it adds)
    added.frequency = c.frequency;
    added.mode = f.mode;
    // A contact whose date and time came from another program is sent on and forwarded
    // with them, as its row holds them, not with the entry fields' clock.
    added.date = c.date;
    added.time = c.time;
    added.moment = QDateTime::fromSecsSinceEpoch(own ? *own : t->toSecsSinceEpoch(), QTimeZone::utc());
    added.rstSent = c.rstSent;
    added.rstReceived = c.rstReceived;
    added.operatorCall = f.operatorText;
    added.comment = c.comment;
    const bool not11m = f.band != QLatin1String("11M");
    const StringGrid &grid = m_book->grid();

    m_book->addContact(c, [&](int e) {
        added.row = e;
        followOn(1, [&] {
            if (StationLinkFollowOn *link = m_services->stationLink(); link && link->synchronising())
                link->sendContact(added);
        });
        followOn(2, [&] {
            if (UdpForwardingFollowOn *udp = m_services->udpForwarding(); udp && udp->forwarding())
                udp->forward(added);
        });
        followOn(4, [&] { emit statisticsDue(); });
        followOn(5, [&] { emit saveDue(); });
        followOn(6, [&] {
            if (EqslFollowOn *eqsl = m_services->eqsl(); eqsl && s.enviarEqsl && not11m)
                eqsl->upload(e);
        });
        followOn(7, [&] {
            if (grid.rowCount() == 3)
                emit firstContactAdded();
        });
        followOn(8, [&] {
            PskReporterFollowOn *psk = m_services->pskReporter();
            if (!psk || !psk->reporting())
                return;
            const OwnStation own = m_host->ownStation();
            PskReport r;
            r.ownCall = f.operatorText.isEmpty() ? own.callsign : f.operatorText;
            r.ownLocator = own.locator;
            r.antenna = own.antenna;
            r.programId = QStringLiteral("ZVKDesktop");
            r.programVersion = s.appVersion;
            r.call = grid.cell(logcol::Distintivo, e);
            r.mode = grid.cell(logcol::Modo, e);
            // The logged frequency in hertz.
            const std::optional<qint64> hz = freqcolumn::hz(c.frequency, c.band);
            r.frequencyHz = hz ? QString::number(*hz) : QString();
            r.locator = grid.cell(logcol::Locator, e);
            r.flags = 1;
            psk->report(r);
        });
        followOn(10, [&] {
            if (s.contest)
                emit contestScoreDue();
        });
        followOn(12, [&] { emit sortPickersDue(grid.rowCount() > 3); });
        followOn(13, [&] { emit callFieldDone(); });
        followOn(14, [&] { emit addedNoticeDue(); });
        followOn(15, [&] {
            if (!not11m)
                return;
            const int row = grid.rowCount() - 2;
            if (s.qrzData) {
                if (CallbookFollowOn *qrz = m_services->callbook(Callbook::Qrz))
                    qrz->lookUp(row);
            } else if (s.hamqthData) {
                if (CallbookFollowOn *hamqth = m_services->callbook(Callbook::HamQth))
                    hamqth->lookUp(row);
            }
        });
        followOn(16, [&] {
            emit addedStatusDue(QStringLiteral("QSO añadido (")
                                + grid.cell(logcol::Distintivo, grid.rowCount() - 2)
                                + QLatin1Char(')'));
        });
        followOn(17, [&] {
            if (!s.contest)
                return;
            if (s.esmgm == 1)
                emit digitalFieldsDone();
            emit rescoreDue();
        });
    });
    return Outcome::Added;
}

} // namespace zvk
