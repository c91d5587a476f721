#pragma once
// The callbooks as the program uses them: the two sessions (idhamqth, claveqrz), the
// look-ups that fill a contact of the open log, the contact editor's fetch and the add
// road's look-up step.
//
// A look-up is tied to its contact (number and call) when it starts: the reply fills the
// row that holds that contact when it arrives, wherever a sort moved it; a contact that
// is gone by then (deleted, another log opened) gets nothing. A failed or timed-out
// look-up leaves the cells as they were.
#include "core/follow_on_services.h"
#include "services/callbook_client.h"

#include <QObject>
#include <memory>
#include <optional>

namespace zvk {
class LogBook;
class StringGrid;
}

namespace zvk::callbook {

// A contact of the log by what identifies it: its number and its call.
struct ContactRef
{
    QString number;
    QString call;
    int row = -1; // where it was when the look-up started (tried first)
};
// The contact of a contact row (nullopt for the title and entry rows).
std::optional<ContactRef> contactAt(const StringGrid &grid, int row);
// The contact row holding the contact now, or -1.
int rowOf(const StringGrid &grid, const ContactRef &ref);

// A session counts as valid when it is longer than 5 characters ("error" is not).
inline bool validSession(const QString &s)
{
    return s.size() > 5;
}

class Callbooks : public QObject, public CallbookRefetch
{
    Q_OBJECT
public:
    Callbooks(LogBook &book, Client &client, QObject *parent = nullptr);
    ~Callbooks() override;

    LogBook &book() { return m_book; }
    Client &client() { return m_client; }

    // The sessions (idhamqth, claveqrz).
    QString session(Service s) const { return s == Service::HamQth ? m_hamqth : m_qrz; }
    void setSession(Service s, const QString &value);

    // The service counts as logged in (the main window's status panel shows it
    // connected). Unset: while its session is valid.
    std::function<bool(Service)> loggedIn;
    bool usable(Service s) const;

    // Logs in with the account of the settings and keeps the session ("error" on failure).
    void login(Service s, std::function<void(const QString &session)> done = {});

    // The look-ups of the contact now at `row`: HamQTH alone, QRZ completed by HamQTH
    // (the add road's look-up with QRZ ticked), QRZ alone.
    void lookUpHamQth(int row);
    void lookUpQrz(int row);
    void lookUpQrzOnly(int row);
    // The grid menu's downloads: empty the cells the service fills anew, then look up.
    // False (nothing done) when the service is not logged in or the row holds no contact.
    bool downloadHamQth(int row);
    bool downloadQrz(int row);

    // CallbookRefetch (the contact editor).
    bool connected() const override;
    void fetch(const QString &call, std::function<void(const CallbookValues &)> done) override;

    // Registers the add road's look-up step (QRZ and HamQTH) and the editor's fetch with
    // the log book; the destructor unregisters them.
    void registerFollowOns();

    // Looks-ups under way.
    int pending() const { return m_pending; }

signals:
    void sessionChanged(zvk::callbook::Service service, const QString &session);
    // A look-up brought a locator for a contact: the main window's distance label follows
    // it, and its locator label too when `locatorLabel` is set.
    void locatorFound(const QString &locator, bool locatorLabel);
    // A look-up ended (filled or not).
    void lookUpDone();

private:
public:
    // One request of a look-up: the service, how its values fill, whether a failure ends
    // the look-up, and whether its locator shows in the locator label.
    struct Step
    {
        Service service;
        Road road;
        bool stopOnFailure = false;
        bool locatorLabel = false;
    };
    // Runs the steps one after the other for `call` (a step whose service is not usable
    // is skipped); `sink` gets each reply, `end` runs once at the end.
    void chain(const QString &call, std::vector<Step> steps,
               std::function<void(const Step &, const Reply &)> sink, std::function<void()> end);
    // Fills the contact `ref` (wherever it is now) from one reply; false when it is gone.
    bool fillContact(const ContactRef &ref, const Step &step, const Reply &reply);

private:
    void lookUpRow(int row, std::vector<Step> steps);

    LogBook &m_book;
    Client &m_client;
    QString m_hamqth, m_qrz;
    int m_pending = 0;
    std::unique_ptr<CallbookFollowOn> m_qrzFollowOn, m_hamqthFollowOn;
};

} // namespace zvk::callbook
