/*
 * Drives one lookup run over the log. start() collects the log's contact rows and logs in to
 * HamQth and then Qrz. next() then chains one contact at a time through both services, and each
 * finished chain advances m_next and calls next() again. m_run tags every callback with its run,
 * so when end() bumps it, late answers of a cancelled or finished run do nothing.
 */
#include "services/mass_download.h"

#include "core/logbook.h"
#include "platform/string_grid.h"

namespace zvk::callbook {

MassDownload::MassDownload(Callbooks &callbooks, QObject *parent) : QObject(parent), m_cb(callbooks)
{
}

void MassDownload::start()
{
    if (m_running)
        return;
    m_running = true;
    const int run = ++m_run;
    m_contacts.clear();
    m_next = 0;
    const StringGrid &grid = m_cb.book().grid();
    // Skips row 0 and the last row: with 10 rows it walks rows 1 to 8.
    for (int r = 1; r <= grid.rowCount() - 2; ++r)
        if (const auto ref = contactAt(grid, r))
            m_contacts.push_back(*ref);
    emit progress(0, total());

    m_online = m_cb.client().online ? m_cb.client().online() : hayconexion();
    // Offline, next() counts every contact as done without any lookup, then ends the run and
    // saves.
    if (!m_online) {
        next();
        return;
    }
    // Fresh sessions for both services, whatever the ticks; then the contacts.
    m_cb.login(Service::HamQth, [this, run](const QString &) {
        if (run != m_run || !m_running)
            return;
        m_cb.login(Service::Qrz, [this, run](const QString &) {
            if (run == m_run && m_running)
                next();
        });
    });
}

void MassDownload::next()
{
    if (!m_running)
        return;
    if (m_next >= m_contacts.size()) {
        end(false);
        return;
    }
    const ContactRef ref = m_contacts[m_next];
    if (!m_online) {
        ++m_next;
        emit progress(int(m_next), total());
        // Queued rather than called directly, so an offline run over many contacts does not
        // recurse once per contact, and the event loop keeps running.
        QMetaObject::invokeMethod(this, &MassDownload::next, Qt::QueuedConnection);
        return;
    }
    const int run = m_run;
    m_cb.chain(ref.call,
               {{Service::Qrz, Road::MassDownload, false, false}, {Service::HamQth, Road::MassDownload, false, false}},
               [this, ref, run](const Callbooks::Step &step, const Reply &reply) {
                   if (run == m_run && m_running)
                       m_cb.fillContact(ref, step, reply);
               },
               [this, run] {
                   if (run != m_run || !m_running)
                       return;
                   ++m_next;
                   emit progress(int(m_next), total());
                   next();
               });
}

void MassDownload::cancel()
{
    if (m_running)
        end(true);
}

void MassDownload::end(bool cancelled)
{
    m_running = false;
    ++m_run; // answers still on their way are dropped
    bool saved = false;
    LogBook &book = m_cb.book();
    if (book.isOpen())
        saved = book.save();
    emit finished(cancelled, saved);
}

} // namespace zvk::callbook
