#include "services/psk_reporter.h"

#include "exchange/frequency.h"
#include "platform/numbers.h"

#include <QDateTime>
#include <algorithm>
#include <utility>
#include <QHash>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

namespace zvk::services {

namespace {

QString block(const QList<QPair<QString, QString>> &pairs)
{
    QString s;
    for (const auto &[name, value] : pairs) {
        s += name;
        s += QChar(0);
        s += value;
        s += QChar(0);
    }
    s += QChar(0);
    return s;
}

} // namespace

QString datosremotospsk(const QString &call, const QString &mode, const QString &freq, const QString &locator)
{
    return block({{QStringLiteral("call"), call},
                  {QStringLiteral("mode"), mode},
                  {QStringLiteral("freq"), freq},
                  {QStringLiteral("GRIDSQUARE,"), locator}});
}

QString datoslocalespsk(const QString &call, const QString &locator, const QString &programId,
                        const QString &version, const QString &antenna)
{
    return block({{QStringLiteral("station_callsign"), call},
                  {QStringLiteral("my_gridsquare"), locator},
                  {QStringLiteral("programid"), programId},
                  {QStringLiteral("programversion"), version},
                  {QStringLiteral("my_antenna"), antenna}});
}

QList<QPair<QString, QString>> readInformationBlock(const QString &b)
{
    QList<QPair<QString, QString>> out;
    qsizetype i = 0;
    while (i < b.size() && b.at(i) != QChar(0)) {
        const qsizetype n = b.indexOf(QChar(0), i);
        if (n < 0)
            break;
        const qsizetype v = b.indexOf(QChar(0), n + 1);
        if (v < 0)
            break;
        out.append({b.mid(i, n - i), b.mid(n + 1, v - n - 1)});
        i = v + 1;
    }
    return out;
}

namespace ipfix {

namespace {

class Out
{
public:
    void u8(quint8 v) { m_b.append(char(v)); }
    void u16(quint16 v)
    {
        u8(quint8(v >> 8));
        u8(quint8(v));
    }
    void u32(quint32 v)
    {
        u16(quint16(v >> 16));
        u16(quint16(v));
    }
    // Variable-length string: one length byte (short form, at most 254 bytes), cut
    // before a character that would not fit whole, so the text stays UTF-8.
    void text(const QString &s)
    {
        QByteArray b = s.toUtf8();
        if (b.size() > 254) {
            qsizetype n = 254;
            while (n > 0 && (quint8(b.at(n)) & 0xC0) == 0x80) // b[n] continues a character
                --n;
            b.truncate(n);
        }
        u8(quint8(b.size()));
        m_b.append(b);
    }
    // Starts a set; end() writes its length after padding to four bytes.
    qsizetype begin(quint16 id)
    {
        const qsizetype at = m_b.size();
        u16(id);
        u16(0);
        return at;
    }
    void end(qsizetype at)
    {
        while ((m_b.size() - at) % 4)
            u8(0);
        qToBigEndian<quint16>(quint16(m_b.size() - at), m_b.data() + at + 2);
    }
    void enterprise(quint16 id, quint16 length)
    {
        u16(quint16(0x8000 | id));
        u16(length);
        u32(Enterprise);
    }
    QByteArray &bytes() { return m_b; }

private:
    QByteArray m_b;
};

constexpr quint16 Variable = 0xFFFF;

void templates(Out &o)
{
    // Options template (set 3): the receiver, scoped by its callsign.
    qsizetype at = o.begin(3);
    o.u16(ReceiverTemplate);
    o.u16(4); // field count
    o.u16(1); // scope field count
    o.enterprise(2, Variable); // receiverCallsign
    o.enterprise(4, Variable); // receiverLocator
    o.enterprise(8, Variable); // decodingSoftware
    o.enterprise(9, Variable); // antennaInformation
    o.end(at);
    // Template (set 2): one heard station.
    at = o.begin(2);
    o.u16(SenderTemplate);
    o.u16(6);
    o.enterprise(1, Variable);  // senderCallsign
    o.enterprise(5, 4);         // frequency
    o.enterprise(10, Variable); // mode
    o.enterprise(3, Variable);  // senderLocator
    o.enterprise(11, 1);        // informationSource
    o.u16(150);                 // flowStartSeconds (IANA)
    o.u16(4);
    o.end(at);
}

} // namespace

QByteArray message(const Receiver &receiver, const QList<Sender> &senders, quint32 exportTime,
                   quint32 sequence, quint32 domain)
{
    Out o;
    o.u16(10); // IPFIX version
    o.u16(0);  // length, set below
    o.u32(exportTime);
    o.u32(sequence);
    o.u32(domain);
    templates(o);
    qsizetype at = o.begin(ReceiverTemplate);
    o.text(receiver.callsign);
    o.text(receiver.locator);
    o.text(receiver.software);
    o.text(receiver.antenna);
    o.end(at);
    if (!senders.isEmpty()) {
        at = o.begin(SenderTemplate);
        for (const Sender &s : senders) {
            o.text(s.callsign);
            o.u32(s.frequencyHz);
            o.text(s.mode);
            o.text(s.locator);
            o.u8(s.source);
            o.u32(s.seconds);
        }
        o.end(at);
    }
    qToBigEndian<quint16>(quint16(o.bytes().size()), o.bytes().data() + 2);
    return o.bytes();
}

quint8 informationSource(int flags)
{
    // The client library's flags: the source in the low three bits (1 automatic, 2 from the
    // log, 3 typed in), and a test report in bit 30, which IPFIX marks with 0x80.
    quint8 source = quint8(flags & 0x07);
    if (source == 0)
        source = 1;
    if (flags & 0x40000000)
        source |= 0x80;
    return source;
}

quint32 frequencyHz(const QString &text)
{
    QString t = text.trimmed();
    // A kHz text with a fraction extended by "000" ("7070.5000") is read as kHz, not as a
    // fraction of a hertz.
    int shift = 0;
    if (t.contains(QLatin1Char('.')) && t.endsWith(QLatin1String("000"))) {
        t.chop(3);
        shift = 3;
    }
    const std::optional<QString> n = freq::shiftDecimal(t, shift);
    if (!n)
        return 0;
    bool ok = false;
    const double hz = n->toDouble(&ok);
    if (!ok || hz < 0 || hz > 4294967295.0)
        return 0;
    return quint32(hz + 0.5);
}

} // namespace ipfix

PskReporter::PskReporter(QObject *parent)
    : QObject(parent), m_socket(new QUdpSocket(this)), m_timer(new QTimer(this))
{
    m_timer->setInterval(5 * 60 * 1000);
    connect(m_timer, &QTimer::timeout, this, &PskReporter::flush);
}

PskReporter::~PskReporter() { ReporterUninitialize(); }

void PskReporter::setFlushInterval(int ms) { m_timer->setInterval(ms); }

bool PskReporter::ReporterInitialize(const QString &host, const QString &port)
{
    ReporterUninitialize();
    const auto p = toPort(port.trimmed());
    if (!p || host.trimmed().isEmpty())
        return false;
    // A new stream: what an earlier one still waited to send is given up.
    ++m_generation;
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = -1;
    m_draining = false;
    m_batches.clear();
    m_host = QHostAddress(host.trimmed());
    if (m_host.isNull()) {
        // A name is looked up without holding the window up; reports wait for the address.
        const quint64 generation = m_generation;
        m_lookupId = QHostInfo::lookupHost(host.trimmed(), this, [this, generation](const QHostInfo &info) {
            if (generation != m_generation)
                return;
            m_lookupId = -1;
            const QList<QHostAddress> all = info.addresses();
            const auto v4 = std::find_if(all.begin(), all.end(), [](const QHostAddress &a) {
                return a.protocol() == QAbstractSocket::IPv4Protocol;
            });
            if (all.isEmpty()) {
                qWarning("PSK Reporter: the report host cannot be found: %s", qPrintable(info.errorString()));
                m_batches.clear();
                m_draining = false;
                return;
            }
            m_host = v4 != all.end() ? *v4 : all.first();
            if (m_draining) {
                m_draining = false;
                sendAll();
            }
        });
    }
    m_port = *p;
    m_sequence = 0;
    m_domain = QRandomGenerator::global()->generate();
    m_initialised = true;
    m_timer->start();
    return true;
}

bool PskReporter::ReporterSeenCallsign(const QString &remote, const QString &local, int flags)
{
    if (!m_initialised)
        return false;
    QHash<QString, QString> r, l;
    for (const auto &[name, value] : readInformationBlock(remote))
        r.insert(name, value);
    for (const auto &[name, value] : readInformationBlock(local))
        l.insert(name, value);
    ipfix::Receiver receiver;
    receiver.callsign = l.value(QStringLiteral("station_callsign"));
    receiver.locator = l.value(QStringLiteral("my_gridsquare"));
    receiver.software = (l.value(QStringLiteral("programid")) + l.value(QStringLiteral("programversion"))).trimmed();
    receiver.antenna = l.value(QStringLiteral("my_antenna"));
    const auto same = [&](const Batch &b) {
        return !b.full && b.receiver.callsign == receiver.callsign && b.receiver.locator == receiver.locator
               && b.receiver.software == receiver.software && b.receiver.antenna == receiver.antenna;
    };
    auto batch = std::find_if(m_batches.begin(), m_batches.end(), same);
    if (batch == m_batches.end()) {
        m_batches.append(Batch{receiver, {}});
        batch = m_batches.end() - 1;
    }
    ipfix::Sender s;
    s.callsign = r.value(QStringLiteral("call"));
    s.mode = r.value(QStringLiteral("mode"));
    s.frequencyHz = ipfix::frequencyHz(r.value(QStringLiteral("freq")));
    s.locator = r.value(QStringLiteral("GRIDSQUARE,"));
    s.source = ipfix::informationSource(flags);
    s.seconds = quint32(QDateTime::currentSecsSinceEpoch());
    batch->senders.append(s);
    // Send early when the next record could no longer fit one message.
    if (ipfix::message(batch->receiver, batch->senders, 0, 0, 0).size() > ipfix::MaxMessageBytes - 300) {
        if (m_host.isNull()) {
            batch->full = true; // sent as it is once the address is known
        } else {
            const Batch full = *batch;
            m_batches.erase(batch);
            send(full);
        }
    }
    return true;
}

void PskReporter::send(const Batch &b)
{
    const QByteArray m = ipfix::message(b.receiver, b.senders, quint32(QDateTime::currentSecsSinceEpoch()),
                                        m_sequence, m_domain);
    m_socket->writeDatagram(m, m_host, m_port);
    m_sequence += quint32(b.senders.size()) + 1; // the receiver's record counts too
}

void PskReporter::flush()
{
    if (!m_initialised || m_host.isNull()) // before the address is known the reports wait
        return;
    sendAll();
}

void PskReporter::sendAll()
{
    const QList<Batch> batches = std::exchange(m_batches, {});
    for (const Batch &b : batches)
        if (!b.senders.isEmpty())
            send(b);
}

void PskReporter::ReporterUninitialize()
{
    if (!m_initialised)
        return;
    flush();
    m_timer->stop();
    m_initialised = false;
    // Reports that still wait for the host's address go when it comes.
    m_draining = !m_batches.isEmpty() && m_lookupId >= 0;
    if (!m_draining)
        m_batches.clear();
}

void PskReporter::report(const PskReport &r) { send(r); }

bool PskReporter::send(const PskReport &r)
{
    return ReporterSeenCallsign(datosremotospsk(r.call, r.mode, r.frequencyHz, r.locator),
                         datoslocalespsk(r.ownCall, r.ownLocator, r.programId, r.programVersion, r.antenna),
                         r.flags);
}

} // namespace zvk::services
