/*
 * Runs callbook look-ups for contacts of the open log. A look-up is a list of Steps that chain()
 * runs one after another, and each step asks the client for one service's record using that
 * service's session. Each reply becomes values through valuesFor, and fillContact writes them into
 * whichever row holds the contact by then. Both sessions live here; log-ins and renewals reported
 * by the client update them. m_pending counts look-ups from their start until their end callback.
 */
#include "services/callbooks.h"

#include "core/log_columns.h"
#include "core/logbook.h"
#include "platform/string_grid.h"

#include <algorithm>

namespace zvk::callbook {

namespace col = zvk::logcol;

// Contact rows are 1 to rowCount()-2, so with 10 grid rows only rows 1..8 qualify. A row with an
// empty call is not a contact either.
std::optional<ContactRef> contactAt(const StringGrid &grid, int row)
{
    if (row < 1 || row > grid.rowCount() - 2)
        return std::nullopt;
    ContactRef ref{grid.cell(col::Numeral, row), grid.cell(col::Distintivo, row), row};
    if (ref.call.isEmpty())
        return std::nullopt;
    return ref;
}

// The remembered row is checked first. After a sort, the whole range is scanned and the first row
// with the same number and call wins, so -1 means the contact is gone.
int rowOf(const StringGrid &grid, const ContactRef &ref)
{
    auto holds = [&](int r) {
        return grid.cell(col::Numeral, r) == ref.number && grid.cell(col::Distintivo, r) == ref.call;
    };
    if (ref.row >= 1 && ref.row <= grid.rowCount() - 2 && holds(ref.row))
        return ref.row;
    for (int r = 1; r <= grid.rowCount() - 2; ++r)
        if (grid.cell(col::Numeral, r) == ref.number && grid.cell(col::Distintivo, r) == ref.call)
            return r;
    return -1;
}

namespace {

// The add road's look-up step, one per service.
class FollowOn : public CallbookFollowOn
{
public:
    FollowOn(Callbooks &c, bool qrz) : m_c(c), m_qrz(qrz) {}
    // The QRZ step runs the QRZ-then-HamQTH look-up, not QRZ alone.
    void lookUp(int row) override
    {
        if (m_qrz)
            m_c.lookUpQrz(row);
        else
            m_c.lookUpHamQth(row);
    }

private:
    Callbooks &m_c;
    bool m_qrz;
};

} // namespace

Callbooks::Callbooks(LogBook &book, Client &client, QObject *parent)
    : QObject(parent), m_book(book), m_client(client)
{
}

// Each registration is cleared only while it still points at this object's step or at this object,
// so a later registration made elsewhere is left alone.
Callbooks::~Callbooks()
{
    FollowOnServices &f = m_book.followOns();
    if (m_qrzFollowOn && f.callbook(zvk::Callbook::Qrz) == m_qrzFollowOn.get())
        f.setCallbook(zvk::Callbook::Qrz, nullptr);
    if (m_hamqthFollowOn && f.callbook(zvk::Callbook::HamQth) == m_hamqthFollowOn.get())
        f.setCallbook(zvk::Callbook::HamQth, nullptr);
    if (f.callbookRefetch() == this)
        f.setCallbookRefetch(nullptr);
}

void Callbooks::registerFollowOns()
{
    m_qrzFollowOn = std::make_unique<FollowOn>(*this, true);
    m_hamqthFollowOn = std::make_unique<FollowOn>(*this, false);
    FollowOnServices &f = m_book.followOns();
    f.setCallbook(zvk::Callbook::Qrz, m_qrzFollowOn.get());
    f.setCallbook(zvk::Callbook::HamQth, m_hamqthFollowOn.get());
    f.setCallbookRefetch(this);
}

void Callbooks::setSession(Service s, const QString &value)
{
    QString &slot = s == Service::HamQth ? m_hamqth : m_qrz;
    if (slot == value)
        return;
    slot = value;
    emit sessionChanged(s, value);
}

// A valid session is always required, and loggedIn, when set, must agree as well.
bool Callbooks::usable(Service s) const
{
    if (!validSession(session(s)))
        return false;
    return loggedIn ? loggedIn(s) : true;
}

void Callbooks::login(Service s, std::function<void(const QString &)> done)
{
    // Whatever the client hands back is stored, a failure text included, so a failed log-in leaves
    // a session that validSession rejects.
    m_client.login(s, [this, s, done](const QString &session) {
        setSession(s, session);
        if (done)
            done(session);
    });
}

// Usability is checked when a step is reached, so a session renewed by an earlier step counts. The
// callback takes over the remaining steps and calls chain again, one request at a time. end runs
// once: when the steps run out, or when a stopOnFailure step gets Failed. For example, lookUpQrz
// with QRZ not usable goes straight to the HamQTH step.
void Callbooks::chain(const QString &call, std::vector<Step> steps,
                      std::function<void(const Step &, const Reply &)> sink, std::function<void()> end)
{
    while (!steps.empty() && !usable(steps.front().service))
        steps.erase(steps.begin());
    if (steps.empty()) {
        if (end)
            end();
        return;
    }
    const Step step = steps.front();
    steps.erase(steps.begin());
    m_client.lookUp(step.service, session(step.service), call,
                    [=, this](const Client::LookupResult &result) mutable {
                        // The renewed session is stored before the sink and the next step, so
                        // later steps use it.
                        if (result.renewed)
                            setSession(step.service, result.session);
                        sink(step, result.reply);
                        if (result.reply.kind == Reply::Failed && step.stopOnFailure) {
                            if (end)
                                end();
                            return;
                        }
                        chain(call, std::move(steps), sink, end);
                    });
}

// Values go into a copy of the contact, and the log is edited only when some column was written. A
// contact that is present but gets nothing new still returns true.
bool Callbooks::fillContact(const ContactRef &ref, const Step &step, const Reply &reply)
{
    const StringGrid &grid = m_book.grid();
    const int row = rowOf(grid, ref);
    if (row < 0)
        return false;
    Contact contact = Contact::fromRow(grid, row);
    const std::vector<int> written = applyValues(contact, valuesFor(step.service, step.road, reply));
    if (written.empty())
        return true;
    m_book.editContact(row, contact);
    if (std::find(written.begin(), written.end(), int(col::Locator)) != written.end())
        emit locatorFound(contact.locator, step.locatorLabel);
    return true;
}

// A row without a contact starts nothing and emits no lookUpDone. Otherwise m_pending stays raised
// until the chain's end.
void Callbooks::lookUpRow(int row, std::vector<Step> steps)
{
    const auto ref = contactAt(m_book.grid(), row);
    if (!ref)
        return;
    ++m_pending;
    chain(ref->call, std::move(steps),
          [this, ref = *ref](const Step &step, const Reply &reply) { fillContact(ref, step, reply); },
          [this] {
              --m_pending;
              emit lookUpDone();
          });
}

void Callbooks::lookUpHamQth(int row)
{
    // Step fields are service, road, stopOnFailure and locatorLabel. Here the HamQTH locator shows
    // in the locator label. In lookUpQrz, a failed QRZ step ends the look-up before HamQTH is
    // asked.
    lookUpRow(row, {{Service::HamQth, Road::HamQth, false, true}});
}

void Callbooks::lookUpQrz(int row)
{
    lookUpRow(row, {{Service::Qrz, Road::QrzThenHamQth, true, false},
                    {Service::HamQth, Road::QrzThenHamQth, false, false}});
}

void Callbooks::lookUpQrzOnly(int row)
{
    lookUpRow(row, {{Service::Qrz, Road::QrzOnly, true, false}});
}

bool Callbooks::downloadHamQth(int row)
{
    // Unlike usable, a set loggedIn decides alone here. Columns Nombre through QslInfo are emptied
    // in the log first so that the empty-cell rules take the new values. A failed look-up leaves
    // those cells empty.
    if (!(loggedIn ? loggedIn(Service::HamQth) : validSession(m_hamqth)) || !contactAt(m_book.grid(), row))
        return false;
    Contact contact = Contact::fromRow(m_book.grid(), row);
    for (int c = col::Nombre; c <= col::QslInfo; ++c)
        (contact.*Contact::field(c)).clear();
    m_book.editContact(row, contact);
    lookUpHamQth(row);
    return true;
}

bool Callbooks::downloadQrz(int row)
{
    // Only these seven columns are emptied, so the locator and the other columns keep their
    // values.
    if (!(loggedIn ? loggedIn(Service::Qrz) : validSession(m_qrz)) || !contactAt(m_book.grid(), row))
        return false;
    Contact contact = Contact::fromRow(m_book.grid(), row);
    for (int c : {col::Nombre, col::Direccion1, col::Direccion2, col::CP, col::Pais, col::Email, col::QslInfo})
        (contact.*Contact::field(c)).clear();
    m_book.editContact(row, contact);
    lookUpQrzOnly(row);
    return true;
}

bool Callbooks::connected() const
{
    // Without a connection nothing is asked, so nothing is emptied either.
    if (!(m_client.online ? m_client.online() : hayconexion()))
        return false;
    if (loggedIn)
        return loggedIn(Service::Qrz) || loggedIn(Service::HamQth);
    return validSession(m_qrz) || validSession(m_hamqth);
}

void Callbooks::fetch(const QString &call, std::function<void(const CallbookValues &)> done)
{
    // Both services are asked and neither failure stops the other. The shared vector gathers
    // values in step order, QRZ's first, and nothing is written to the log.
    auto values = std::make_shared<CallbookValues>();
    ++m_pending;
    chain(call, {{Service::Qrz, Road::Editor, false, false}, {Service::HamQth, Road::Editor, false, false}},
          [values](const Step &step, const Reply &reply) {
              const CallbookValues v = valuesFor(step.service, step.road, reply);
              values->insert(values->end(), v.begin(), v.end());
          },
          [this, values, done] {
              --m_pending;
              if (done)
                  done(*values);
              emit lookUpDone();
          });
}

} // namespace zvk::callbook
