#pragma once
// The mass download: every contact of the open log looked up in the callbooks, one
// request at a time. It logs in afresh to both services first; then, contact by contact,
// QRZ (while logged in) replaces name, addresses and country, and HamQTH (while logged
// in) fills what is still empty, the locator and the QSL info. It reports its progress,
// can be cancelled, leaves every contact it did not reach untouched and saves the log
// once, at the end or on cancel.
#include "services/callbooks.h"

#include <QObject>
#include <vector>

namespace zvk::callbook {

class MassDownload : public QObject
{
    Q_OBJECT
public:
    explicit MassDownload(Callbooks &callbooks, QObject *parent = nullptr);

    // The number of contacts the run walks (the progress bar's maximum).
    int total() const { return int(m_contacts.size()); }
    bool running() const { return m_running; }

    void start();
    void cancel();

signals:
    // `done` of `total` contacts handled.
    void progress(int done, int total);
    // The run ended; `saved` tells whether the log was written.
    void finished(bool cancelled, bool saved);

private:
    void next();
    void end(bool cancelled);

    Callbooks &m_cb;
    std::vector<ContactRef> m_contacts;
    size_t m_next = 0;
    bool m_online = false;
    bool m_running = false;
    int m_run = 0; // which run an answer belongs to
};

} // namespace zvk::callbook
