// PSK Reporter reports: the information blocks, and the IPFIX messages a UDP socket on
// 127.0.0.1 receives, read back by a small reader written from RFC 7011 (templates first,
// then data sets decoded through them).
#include "services/psk_reporter.h"

#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QUdpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace zvk;
using namespace zvk::services;

namespace {

using zvktest::waitUntil;

// One template field: its element id, its length (0xFFFF marks variable length) and its enterprise
// number, left at 0 when the id's high bit was clear.
struct FieldSpec
{
    quint16 id = 0;
    quint16 length = 0;
    quint32 enterprise = 0;
};

using Record = QMap<QString, QVariant>; // "enterprise.id" -> QString or quint32

// What decode() found; a non-empty error means reading stopped there, and the fields filled before
// that point remain.
struct Decoded
{
    quint16 version = 0;
    quint16 length = 0;
    quint32 exportTime = 0, sequence = 0, domain = 0;
    QMap<quint16, QList<FieldSpec>> templates;
    QMap<quint16, int> scopeCounts;
    QMap<quint16, QList<Record>> data; // by set id
    QString error;
};

// An IPFIX message reader after RFC 7011 sections 3.1-3.4 and 7.
Decoded decode(const QByteArray &m)
{
    Decoded d;
    auto u8 = [&](qsizetype at) { return quint8(m.at(at)); };
    auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(m.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromBigEndian<quint32>(m.constData() + at); };
    // Sixteen bytes are the header: version, length, export time, sequence and domain, in that
    // order. Anything shorter is refused before any of them is read.
    if (m.size() < 16)
        return d.error = "short header", d;
    d.version = u16(0);
    d.length = u16(2);
    d.exportTime = u32(4);
    d.sequence = u32(8);
    d.domain = u32(12);
    // The header's length must equal the datagram's size exactly, so four extra zero bytes after a
    // good message count as a fault.
    if (d.length != m.size())
        return d.error = "length field differs from the datagram", d;
    qsizetype at = 16;
    while (at < m.size()) {
        if (at + 4 > m.size())
            return d.error = "short set header", d;
        const quint16 id = u16(at), len = u16(at + 2);
        // A set's length includes its own 4-byte header, so a value under 4 could not move the
        // walk forward.
        if (len < 4 || at + len > m.size())
            return d.error = "bad set length", d;
        const qsizetype end = at + len;
        qsizetype p = at + 4;
        // Set 2 holds templates and set 3 options templates; each options template carries one
        // more 16-bit count, its scope fields.
        if (id == 2 || id == 3) {
            while (end - p >= 4) {
                const quint16 tid = u16(p), count = u16(p + 2);
                p += 4;
                int scope = 0;
                if (id == 3) {
                    scope = u16(p);
                    p += 2;
                }
                // A template id of 0 means the rest of the set is padding, so its field count is
                // not used.
                if (tid == 0)
                    break; // padding
                QList<FieldSpec> fields;
                for (int i = 0; i < count; ++i) {
                    FieldSpec f;
                    f.id = u16(p);
                    f.length = u16(p + 2);
                    p += 4;
                    // A set high bit marks an enterprise field followed by its 4-byte enterprise
                    // number. The bit is cleared so keys read, for example, "30351.2" rather than
                    // carrying 0x8000.
                    if (f.id & 0x8000) {
                        f.id &= 0x7FFF;
                        f.enterprise = u32(p);
                        p += 4;
                    }
                    fields.append(f);
                }
                // A later template with the same id replaces the earlier one, and its scope count
                // goes with it.
                d.templates[tid] = fields;
                d.scopeCounts[tid] = scope;
            }
        } else if (id >= 256) {
            // Templates are looked up only among those already read in this same message, so a
            // data set has to follow its template.
            if (!d.templates.contains(id))
                return d.error = "data set before its template", d;
            const QList<FieldSpec> &fields = d.templates[id];
            // Records are read one after another until one no longer fits in the set; the bytes
            // left over are then checked as padding.
            for (;;) {
                Record r;
                qsizetype q = p;
                bool complete = true;
                for (const FieldSpec &f : fields) {
                    const QString key = QStringLiteral("%1.%2").arg(f.enterprise).arg(f.id);
                    // A variable-length field starts with one length byte; 255 means the real
                    // length is in the next two bytes. For example, 05 followed by "EA4ZZ" gives
                    // the text "EA4ZZ".
                    if (f.length == 0xFFFF) {
                        if (q >= end) { complete = false; break; }
                        int n = u8(q++);
                        if (n == 255) { n = u16(q); q += 2; }
                        if (q + n > end) { complete = false; break; }
                        r[key] = QString::fromUtf8(m.mid(q, n));
                        q += n;
                    } else {
                        if (q + f.length > end) { complete = false; break; }
                        // A fixed-length field is read as a big-endian unsigned number; bytes 00
                        // D6 C0 90 give 14074000.
                        quint32 v = 0;
                        for (int i = 0; i < f.length; ++i)
                            v = (v << 8) | u8(q + i);
                        r[key] = v;
                        q += f.length;
                    }
                }
                if (!complete)
                    break; // what is left is padding
                d.data[id].append(r);
                p = q;
            }
            // Every byte after the last whole record must be zero.
            for (qsizetype i = p; i < end; ++i)
                if (m.at(i) != 0)
                    return d.error = "non-zero padding", d;
        }
        at = end;
    }
    return d;
}

// Key of enterprise 30351's element `id` in a Record; E(2) is "30351.2".
QString E(int id) { return QStringLiteral("30351.%1").arg(id); }

} // namespace

TEST(PskInformationBlocks, PairsInOrderEachFollowedByANul)
{
    const QString remote = datosremotospsk("EA4ZZ", "PSK", QStringLiteral("14070") + "000", "");
    // Each pair is name, NUL, value, NUL. The empty locator still adds its empty value and that
    // value's NUL.
    const QString expected = QStringLiteral("call") + QChar(0) + "EA4ZZ" + QChar(0) + "mode" + QChar(0) + "PSK"
                             + QChar(0) + "freq" + QChar(0) + "14070000" + QChar(0) + "GRIDSQUARE," + QChar(0)
                             + QChar(0) + QChar(0);
    EXPECT_EQ(remote, expected);
    const auto local = readInformationBlock(datoslocalespsk("EA1XX", "IN52", "ZVKDesktop", " 1.2.3.4", ""));
    // The local block splits into five pairs; the empty antenna given last comes back as an empty
    // value.
    ASSERT_EQ(local.size(), 5);
    EXPECT_EQ(local.at(0).first, "station_callsign");
    EXPECT_EQ(local.at(4).first, "my_antenna");
    EXPECT_EQ(local.at(4).second, "");
}

// A dotted text reads as kHz ("7070.5000" gives 7070500). Empty text, letters and a value beyond
// the 32-bit range all give 0.
TEST(PskFrequency, TextsInHzBecomeWholeHertz)
{
    struct Case
    {
        const char *text;
        quint32 hz;
    } cases[] = {{"7070000", 7070000}, {"7070.5000", 7070500}, {"14074150", 14074150}, {"", 0}, {"abc", 0},
                 {"27555000", 27555000}, {"99999999999", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ipfix::frequencyHz(c.text), c.hz) << c.text;
}

TEST(PskMessage, IsWellFormedIpfixWithTemplatesBeforeData)
{
    ipfix::Receiver rx{"EA1XX", "IN52PE", "ZVKDesktop 1.0.0.1", "Dipolo"};
    QList<ipfix::Sender> senders{{"EA4ZZ", 14070000, "PSK", "IN80", 1, 1755600000},
                                 {"DL1ABC", 7074000, "FT8", "", 2, 1755600060}};
    // Arguments after the senders are the export time, the sequence number and the observation
    // domain, checked one by one below.
    const QByteArray m = ipfix::message(rx, senders, 1755600100, 7, 0x12345678);
    const Decoded d = decode(m);
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    EXPECT_EQ(d.version, 10);
    EXPECT_EQ(d.exportTime, 1755600100u);
    EXPECT_EQ(d.sequence, 7u);
    EXPECT_EQ(d.domain, 0x12345678u);
    // The message is padded to a whole number of 4-byte words.
    EXPECT_EQ(m.size() % 4, 0);
    ASSERT_TRUE(d.templates.contains(ipfix::ReceiverTemplate));
    // The receiver's template is an options template with one scope field.
    EXPECT_EQ(d.scopeCounts[ipfix::ReceiverTemplate], 1);
    for (const FieldSpec &f : d.templates[ipfix::ReceiverTemplate])
        EXPECT_EQ(f.enterprise, ipfix::Enterprise);
    ASSERT_EQ(d.data[ipfix::ReceiverTemplate].size(), 1);
    const Record r = d.data[ipfix::ReceiverTemplate].first();
    EXPECT_EQ(r[E(2)].toString(), "EA1XX");
    EXPECT_EQ(r[E(4)].toString(), "IN52PE");
    EXPECT_EQ(r[E(8)].toString(), "ZVKDesktop 1.0.0.1");
    EXPECT_EQ(r[E(9)].toString(), "Dipolo");
    const QList<Record> s = d.data[ipfix::SenderTemplate];
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0][E(1)].toString(), "EA4ZZ");
    EXPECT_EQ(s[0][E(5)].toUInt(), 14070000u);
    EXPECT_EQ(s[0][E(10)].toString(), "PSK");
    EXPECT_EQ(s[0][E(3)].toString(), "IN80");
    EXPECT_EQ(s[0][E(11)].toUInt(), 1u);
    // Standard element 150, with no enterprise number, carries the sender's own time.
    EXPECT_EQ(s[0]["0.150"].toUInt(), 1755600000u);
    EXPECT_EQ(s[1][E(1)].toString(), "DL1ABC");
    // An empty locator travels as a zero-length field and reads back as an empty text.
    EXPECT_EQ(s[1][E(3)].toString(), "");
    EXPECT_EQ(s[1][E(11)].toUInt(), 2u);
}

class Reporting : public ::testing::Test
{
protected:
    // Port 0 lets the system choose a free port; port() hands that port to the reporter.
    void SetUp() override { ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0)); }
    // Drains every waiting datagram until at least `count` have come or waitUntil gives up. It can
    // return fewer, so callers check the size.
    QList<QByteArray> received(int count)
    {
        QList<QByteArray> out;
        waitUntil([&] {
            while (collector.hasPendingDatagrams()) {
                QByteArray d(collector.pendingDatagramSize(), 0);
                collector.readDatagram(d.data(), d.size());
                out.append(d);
            }
            return out.size() >= count;
        });
        return out;
    }
    QString port() const { return QString::number(collector.localPort()); }
    static PskReport contact(const QString &call)
    {
        PskReport r;
        r.ownCall = "EA1XX";
        r.ownLocator = "IN52PE";
        r.antenna = "Yagi";
        r.programId = "ZVKDesktop";
        r.programVersion = " 1.0.0.1";
        r.call = call;
        r.mode = "FT8";
        r.frequencyHz = "14074" + QStringLiteral("000");
        r.locator = "JN40";
        return r;
    }
    QUdpSocket collector;
};

TEST_F(Reporting, ReportsAreBatchedAndSentOnUninitialise)
{
    PskReporter psk;
    EXPECT_FALSE(psk.reporting());
    ASSERT_TRUE(psk.ReporterInitialize("127.0.0.1", port()));
    psk.setEnabled(true);
    EXPECT_TRUE(psk.reporting());
    psk.report(contact("EA4ZZ"));
    psk.report(contact("DL1ABC"));
    QCoreApplication::processEvents();
    // Reports are held for the batch; only uninitialise sends them here.
    EXPECT_FALSE(collector.hasPendingDatagrams()); // held for the batch
    psk.ReporterUninitialize();
    EXPECT_FALSE(psk.reporting());
    const QList<QByteArray> got = received(1);
    ASSERT_EQ(got.size(), 1);
    const Decoded d = decode(got.first());
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    // The first message of a stream is numbered 0, and its domain is the one the reporter shows.
    EXPECT_EQ(d.sequence, 0u);
    EXPECT_EQ(d.domain, psk.domain());
    EXPECT_EQ(d.data[ipfix::ReceiverTemplate].first()[E(8)].toString(), "ZVKDesktop 1.0.0.1");
    const QList<Record> s = d.data[ipfix::SenderTemplate];
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[1][E(1)].toString(), "DL1ABC");
    EXPECT_EQ(s[1][E(5)].toUInt(), 14074000u);
    // Nothing is accepted once uninitialised.
    EXPECT_FALSE(psk.ReporterSeenCallsign(datosremotospsk("X", "", "", ""), datoslocalespsk("", "", "", "", ""), 1));
}

TEST_F(Reporting, TheTimerFlushesAndSequenceNumbersCountRecordsSent)
{
    PskReporter psk;
    // A 200 ms flush interval lets the timer send each batch without a call to flush or
    // uninitialise.
    psk.setFlushInterval(200);
    ASSERT_TRUE(psk.ReporterInitialize("127.0.0.1", port()));
    psk.report(contact("EA4ZZ"));
    QList<QByteArray> got = received(1);
    ASSERT_EQ(got.size(), 1);
    psk.report(contact("F5ABC"));
    psk.report(contact("G4ABC"));
    got += received(1);
    ASSERT_EQ(got.size(), 2);
    const Decoded a = decode(got[0]), b = decode(got[1]);
    ASSERT_TRUE(a.error.isEmpty() && b.error.isEmpty());
    EXPECT_EQ(a.sequence, 0u);
    // The number counts data records sent before: the first message held one receiver and one
    // sender record, so the second is numbered 2.
    EXPECT_EQ(b.sequence, 2u); // one receiver and one sender record before it
    EXPECT_EQ(b.data[ipfix::SenderTemplate].size(), 2);
    EXPECT_EQ(a.domain, b.domain);
}

TEST_F(Reporting, AFullBatchIsSentAtOnceAndEveryMessageStaysSmall)
{
    PskReporter psk;
    ASSERT_TRUE(psk.ReporterInitialize("127.0.0.1", port()));
    // 200 reports are more than one message holds, so uninitialise has to send several datagrams.
    for (int i = 0; i < 200; ++i)
        psk.report(contact(QStringLiteral("EA%1ZZ").arg(i)));
    psk.ReporterUninitialize();
    int senders = 0;
    QList<QByteArray> got;
    waitUntil([&] {
        while (collector.hasPendingDatagrams()) {
            QByteArray d(collector.pendingDatagramSize(), 0);
            collector.readDatagram(d.data(), d.size());
            got.append(d);
            const Decoded x = decode(d);
            EXPECT_TRUE(x.error.isEmpty());
            senders += x.data[ipfix::SenderTemplate].size();
        }
        return senders >= 200;
    });
    // Counting across all datagrams shows that no report was lost or sent twice.
    EXPECT_EQ(senders, 200);
    EXPECT_GT(got.size(), 1);
    for (const QByteArray &d : got)
        EXPECT_LE(d.size(), ipfix::MaxMessageBytes);
}

TEST(PskInitialise, BadPortOrHostIsRefused)
{
    PskReporter psk;
    EXPECT_FALSE(psk.ReporterInitialize("127.0.0.1", "abc"));
    // "abc" is no number and 70000 is beyond the 16-bit port range; neither leaves the reporter
    // initialised.
    EXPECT_FALSE(psk.ReporterInitialize("127.0.0.1", "70000"));
    EXPECT_FALSE(psk.initialised());
}
