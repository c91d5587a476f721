#pragma once
// The add road: the one way a contact typed or received in real time enters the log.
//
// It validates the entry fields, numbers the contact, fills the log grid's entry row, and
// then runs the follow-on steps in this order, each under its condition:
//   1  station-link record            (synchronising ticked)
//   2  UDP datagram                   (UDP forwarding active)
//   3  new entry row, contact selected (the log book opens it as it writes the contact)
//   4  statistics
//   5  save of the grid file
//   6  eQSL upload                    (eQSL sending ticked, band not "11M")
//   7  columns fitted                 (first contact of the log)
//   8  PSK Reporter report            (digital-modes window showing, reporting ticked)
//  10  contest score into the log configuration (contest log)
//  12  sort pickers enabled           (two or more contacts)
//  13  call field emptied and focused
//  14  "QSO Añadido" notice
//  15  callbook look-up               (band not "11M"; QRZ ticked, else HamQTH ticked)
//  16  status panel 5
//  17  digital-mode fields emptied and full rescore (contest log)
//
// Once the entry row is filled the contact is kept whatever a follow-on step does: every
// step runs in its own guard, a failing step is skipped and the others (the new entry
// row and the save among them) still run. A press while the road is running (a step that
// lets events run) adds nothing. The road runs only on the thread that owns it (the
// user-interface thread): a press from any other thread is queued to it.
//
// The window implements AddRoadHost (the fields the road reads and the marks of its
// validation). The steps that show the contact (4, 5, 7, 10, 12, 13, 14, 16, 17) are
// announced by the road's signals, in their place among the other steps and only when
// their condition holds; whoever shows the contact follows them. The later parts register
// their own services in FollowOnServices (follow_on_services.h), and a step without one
// does nothing. The contact enters the log through LogBook::addContact
// (step 3, the new entry row, is the log book's), which runs the other steps and then
// announces the contact (LogEvents::contactAdded).
#include "core/follow_on_services.h"
#include "platform/string_grid.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <deque>

namespace zvk {

class LogBook;

enum class EntryField { Call, RstReceived, RstSent, Exchange, Time, Date, Band };

// The entry panel as the road reads it.
struct EntryFields
{
    QString call;         // Edit1
    QString rstReceived;  // Edit2
    QString rstSent;      // Edit3
    QString frequency;    // Edit4 (kHz text)
    QString exchange;     // Edit5
    bool exchangeEnabled = false;
    QString band;         // ComboBox1
    QString mode;         // ComboBox2
    QString operatorText; // ComboBox3
    QString time;         // MaskEdit1 as shown: hh:nn
    QString date;         // MaskEdit2 as shown: yyyy/mm/dd
    // Contact panel of the looked-up call.
    QString dxcc;         // the contact panel's DXCC number
    QString continent;    // its continent
    QString cqZone;       // its CQ zone
    QString ituZone;      // its ITU zone

    bool operator==(const EntryFields &) const = default;
};

// Fields that other windows set before they press the add button; each is used once.
struct OneShotFields
{
    QString fechasocket;
    QString horasocket;
    QString freqsocket;
    QString gridsquare;
    QString comment;

    bool operator==(const OneShotFields &) const = default;
    bool isEmpty() const { return *this == OneShotFields{}; }
};

// The digital-modes window's contact fields, used while it adds the contact (esmgm = 1).
struct DigitalModeFields
{
    QString call;     // Edit2
    QString name;     // Edit3
    QString locator;  // Edit4
    QString city;     // Edit5
    QString country;  // Edit6
    QString exchange; // Edit7
};

// Switches and settings read at each add.
struct AddSettings
{
    QString intercambio;          // own contest exchange: "", "numeral" or a fixed text
    bool contest = false;         // the contest panel is visible
    QString permanente;           // "1": the kept comment goes into every contact
    QString comentarioPermanente;
    qint32 esmgm = 0;             // 1 while the digital-modes window adds the contact
    bool enviarEqsl = false;      // menu "Enviar &eQSL" ticked
    bool qrzData = false;         // QRZ data item ticked
    bool hamqthData = false;      // HamQTH data item ticked
    QString appVersion;           // GetAppVersion
};

// The own station as the PSK Reporter report names it (read only when reporting).
struct OwnStation
{
    QString callsign; // key Callsign
    QString locator;  // key Locator
    QString antenna;  // key Antena
};

class AddRoadHost
{
public:
    virtual ~AddRoadHost() = default;
    virtual EntryFields entryFields() const = 0;
    virtual AddSettings settings() const = 0;
    virtual OneShotFields oneShotFields() const { return {}; }
    virtual void setOneShotFields(const OneShotFields &) {}
    virtual DigitalModeFields digitalModeFields() const { return {}; }
    virtual OwnStation ownStation() const { return {}; }

    // Validation writes back the call without blanks and the padded exchange, and marks
    // a failed field (red, focused).
    virtual void setCallText(const QString &) {}
    virtual void setExchangeText(const QString &) {}
    virtual void markInvalid(EntryField) {}
    virtual void setProgresivo(qint64) {}
};

class AddRoad : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Added,
        Invalid,     // a field failed validation (marked)
        BadMoment,   // date or time not a moment: nothing added
        Pending,     // a press while the road runs: its fields are kept and added after it
        Repeated,    // a press while the road runs with the very contact it adds: nothing
        Queued       // pressed from another thread: runs later on the owner thread
    };

    // The road adds to `book` (through LogBook::addContact, which announces the contact).
    AddRoad(LogBook *book, AddRoadHost *host, QObject *parent = nullptr);

    // The services registered by the later parts (null: none).
    void setServices(const FollowOnServices *services);

    // The add button.
    Outcome press();
    bool isRunning() const { return m_running; }

    // The next number: one more than the highest contact number of the log.
    qint64 nextNumber() const;

signals:
    // The steps that show the added contact, each emitted at its place in the order above.
    // A receiver that throws fails that step only.
    void statisticsDue();                       // 4
    void saveDue();                             // 5
    void firstContactAdded();                   // 7: the log's first contact
    void contestScoreDue();                     // 10: contest log
    void sortPickersDue(bool enabled);          // 12: two or more contacts
    void callFieldDone();                       // 13: empty the call field and focus it
    void addedNoticeDue();                      // 14
    void addedStatusDue(const QString &text);   // 16: "QSO añadido (CALL)"
    void digitalFieldsDone();                   // 17: contest log, digital-modes window's add
    void rescoreDue();                          // 17: contest log
    // A follow-on step failed (its number and the reason); the road went on.
    void stepFailed(int step, const QString &why);

private:
    // A press that came while an add ran, with what it carried at that moment.
    struct PendingPress
    {
        EntryFields fields;
        OneShotFields once;
        DigitalModeFields digital;
        int esmgm = 0;
    };

    Outcome run(const PendingPress *pending = nullptr);
    // Runs one follow-on step in its own guard (defined and used in add_road.cpp only).
    template <class Step>
    void followOn(int step, Step &&fn);

    LogBook *m_book;
    AddRoadHost *m_host;
    FollowOnServices m_noServices;
    const FollowOnServices *m_services;
    bool m_running = false;
    std::deque<PendingPress> m_pending;
    EntryFields m_current; // what the running add was pressed with
};

} // namespace zvk
