#pragma once
// The add road's follow-on steps that belong to later parts of the program. Each part
// registers its own service here, independently of the others; a step without a
// registered service does nothing. The add road keeps the order of the steps and the
// conditions it decides itself (see add_road.h); a service answers only for its own
// switch (synchronising, forwarding, reporting).
#include "core/contact.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace zvk {

// The follow-on steps are handed the contact just added as a TimedContact (contact.h):
// its row, band, call (the call field without blanks), frequency, mode, date and time as
// its row holds them, the moment (UTC), the reports as written (with the exchanges), the
// operator and the comment.

// What the PSK Reporter report of an added contact names.
struct PskReport
{
    QString ownCall;
    QString ownLocator;
    QString antenna;
    QString programId;      // "ZVKDesktop"
    QString programVersion;
    QString call;
    QString mode;
    QString frequencyHz;    // the logged frequency in whole hertz ("7042500"), empty for none
    QString locator;        // column 24
    int flags = 1;
};

// Step 1: the station link's record, while synchronising.
class StationLinkFollowOn
{
public:
    virtual ~StationLinkFollowOn() = default;
    virtual bool synchronising() const = 0;
    virtual void sendContact(const TimedContact &contact) = 0;
};

// Step 2: the UDP datagram, while forwarding is active.
class UdpForwardingFollowOn
{
public:
    virtual ~UdpForwardingFollowOn() = default;
    virtual bool forwarding() const = 0;
    virtual void forward(const TimedContact &contact) = 0;
};

// Step 6: the eQSL upload (sending ticked, band not "11M").
class EqslFollowOn
{
public:
    virtual ~EqslFollowOn() = default;
    virtual void upload(int row) = 0;
};

// Step 8: the PSK Reporter report, while reporting.
class PskReporterFollowOn
{
public:
    virtual ~PskReporterFollowOn() = default;
    virtual bool reporting() const = 0;
    virtual void report(const PskReport &report) = 0;

    // The digital-modes window's switch reaches the reporting layer here: the client
    // library's initialise and uninitialise, whether the window shows with reporting
    // ticked (reports on add go only then), and the window's own reports (flags 2),
    // false when one could not be sent. A service without them does nothing.
    virtual bool initialise(const QString &host, const QString &port)
    {
        Q_UNUSED(host);
        Q_UNUSED(port);
        return false;
    }
    virtual void uninitialise() {}
    virtual void setShowing(bool showing) { Q_UNUSED(showing); }
    virtual bool send(const PskReport &r)
    {
        report(r);
        return true;
    }
};

// Step 15: a callbook look-up (band not "11M"; QRZ ticked, else HamQTH ticked).
class CallbookFollowOn
{
public:
    virtual ~CallbookFollowOn() = default;
    virtual void lookUp(int row) = 0;
};

enum class Callbook { Qrz, HamQth };

// One value a callbook look-up brings for a contact column (19 name ... 26 QSL info):
// `replace` overwrites the column, otherwise it goes only into an empty one. Values are
// applied in their order, so a later value sees what an earlier one filled.
struct CallbookValue
{
    int column = -1;
    QString value;
    bool replace = false;
};
using CallbookValues = std::vector<CallbookValue>;

// The contact editor's "Descargar Info": looks a call up again in the callbooks that are
// logged in and hands the values back on the user-interface thread (once, maybe empty).
class CallbookRefetch
{
public:
    virtual ~CallbookRefetch() = default;
    // Some callbook is logged in (the editor then empties its fields first).
    virtual bool connected() const = 0;
    virtual void fetch(const QString &call, std::function<void(const CallbookValues &)> done) = 0;
};

// The registered services; null unregisters one.
class FollowOnServices
{
public:
    void setStationLink(StationLinkFollowOn *s) { m_stationLink = s; }
    void setUdpForwarding(UdpForwardingFollowOn *s) { m_udp = s; }
    void setEqsl(EqslFollowOn *s) { m_eqsl = s; }
    void setPskReporter(PskReporterFollowOn *s) { m_psk = s; }
    void setCallbook(Callbook which, CallbookFollowOn *s) { (which == Callbook::Qrz ? m_qrz : m_hamqth) = s; }
    void setCallbookRefetch(CallbookRefetch *s) { m_refetch = s; }

    StationLinkFollowOn *stationLink() const { return m_stationLink; }
    UdpForwardingFollowOn *udpForwarding() const { return m_udp; }
    EqslFollowOn *eqsl() const { return m_eqsl; }
    PskReporterFollowOn *pskReporter() const { return m_psk; }
    CallbookFollowOn *callbook(Callbook which) const { return which == Callbook::Qrz ? m_qrz : m_hamqth; }
    CallbookRefetch *callbookRefetch() const { return m_refetch; }

private:
    StationLinkFollowOn *m_stationLink = nullptr;
    UdpForwardingFollowOn *m_udp = nullptr;
    EqslFollowOn *m_eqsl = nullptr;
    PskReporterFollowOn *m_psk = nullptr;
    CallbookFollowOn *m_qrz = nullptr;
    CallbookFollowOn *m_hamqth = nullptr;
    CallbookRefetch *m_refetch = nullptr;
};

} // namespace zvk
