#pragma once
// Reception reports for the PSK Reporter network, written by our own encoder of its public
// protocol: IPFIX (RFC 7011) messages over UDP, with a receiver template (options template)
// and a sender template of enterprise 30351 elements. Every message carries the templates,
// then the receiver's record, then the sender records collected since the last message.
// Records are batched: sent every five minutes, when a message is full and on uninitialise
// (one message per receiver information).
//
// The reporting layer keeps the three calls the rest of the program is written against
// (initialise, one call seen, uninitialise) and their information blocks: name/value pairs,
// each name and value followed by one NUL, one more NUL at the end.
#include "core/follow_on_services.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;
class QUdpSocket;

namespace zvk::services {

// `datosremotospsk`: "call", "mode", "freq", "GRIDSQUARE,".
QString datosremotospsk(const QString &call, const QString &mode, const QString &freq, const QString &locator);
// `datoslocalespsk`: "station_callsign", "my_gridsquare", "programid", "programversion",
// "my_antenna".
QString datoslocalespsk(const QString &call, const QString &locator, const QString &programId,
                        const QString &version, const QString &antenna);
// The pairs of an information block, in order.
QList<QPair<QString, QString>> readInformationBlock(const QString &block);

namespace ipfix {

constexpr quint32 Enterprise = 30351;
constexpr quint16 ReceiverTemplate = 0x9992;
constexpr quint16 SenderTemplate = 0x9993;
constexpr int MaxMessageBytes = 1400;

struct Receiver
{
    QString callsign;
    QString locator;
    QString software; // program id and version
    QString antenna;
};

struct Sender
{
    QString callsign;
    quint32 frequencyHz = 0;
    QString mode;
    QString locator;
    quint8 source = 1; // informationSource: 1 automatic, 2 log entry ...
    quint32 seconds = 0; // flowStartSeconds
};

// One message. `sequence` is the number of data records sent before it in this stream.
QByteArray message(const Receiver &receiver, const QList<Sender> &senders, quint32 exportTime,
                   quint32 sequence, quint32 domain);

// The informationSource value of the client library's flags of one report.
quint8 informationSource(int flags);

// A frequency text in Hz ("7070000", or a kHz text extended with "000" such as
// "7070.5000", read as kHz) as whole Hz; 0 when no number.
quint32 frequencyHz(const QString &text);

} // namespace ipfix

class PskReporter : public QObject, public PskReporterFollowOn
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 4739;

    explicit PskReporter(QObject *parent = nullptr);
    ~PskReporter() override;

    // `ReporterInitialize`: the destination of the reports; false for a port that is not
    // one or an empty host. A host name is looked up in the background (the reports wait
    // for its address; when it cannot be found they are dropped with a warning).
    bool ReporterInitialize(const QString &host, const QString &port);
    // `ReporterSeenCallsign`: queues one report; false when not initialised.
    bool ReporterSeenCallsign(const QString &remote, const QString &local, int flags);
    // `ReporterUninitialize`: sends what is queued and stops.
    void ReporterUninitialize();

    // The switch of the digital-modes window and whether that window is showing.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool initialised() const { return m_initialised; }
    // Sends the queued reports now (the timer does this every five minutes).
    void flush();
    void setFlushInterval(int ms);
    // The observation domain of this stream (chosen at random per initialisation).
    quint32 domain() const { return m_domain; }

    bool reporting() const override { return m_initialised && m_enabled; }
    void report(const PskReport &report) override;
    bool initialise(const QString &host, const QString &port) override { return ReporterInitialize(host, port); }
    void uninitialise() override { ReporterUninitialize(); }
    void setShowing(bool showing) override { setEnabled(showing); }
    bool send(const PskReport &report) override;

private:
    QUdpSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    QHostAddress m_host;
    quint16 m_port = DefaultPort;
    bool m_initialised = false;
    bool m_enabled = false;
    quint32 m_sequence = 0;
    quint32 m_domain = 0;
    // Reports waiting for the next send, one batch per receiver information (the window's
    // reports carry their message as the antenna): each batch goes as a message of its own
    // at the flush, so alternating reports do not send more often.
    struct Batch
    {
        ipfix::Receiver receiver;
        QList<ipfix::Sender> senders;
        bool full = false; // takes no more reports (waiting for the host's address)
    };
    void send(const Batch &batch);
    void sendAll();
    QList<Batch> m_batches;
    int m_lookupId = -1;        // the report host's name being looked up
    quint64 m_generation = 0;   // initialisations so far (a late lookup answer is ignored)
    bool m_draining = false;    // uninitialised with reports waiting for the address
};

} // namespace zvk::services
