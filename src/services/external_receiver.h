#pragma once
// Contacts from other programs into an open log book without windows: the listeners of the
// external-program interface, the add road over the session's grid and index, and the save
// of the grid file. Used where no main window exists (zvk-tool receive).
//
// Each record is one contact on its own: its date, time, frequency, locator and comment are
// used for it alone (a refused record leaves nothing pending for the next one, as no operator
// is there to correct it). Band, mode and reports carry over from record to record as the
// entry fields do; the date and time are the moment of receipt unless the record has its own.
#include "services/external_api.h"

#include <QObject>
#include <memory>

class QTimer;

namespace zvk {
class AddRoad;
class LogBook;
} // namespace zvk

namespace zvk::services {

class ExternalReceiver : public QObject
{
    Q_OBJECT
public:
    // `book` is an open log book; it must outlive the receiver.
    explicit ExternalReceiver(LogBook &book, QObject *parent = nullptr);
    ~ExternalReceiver() override;

    ExternalApi &api() { return m_api; }

    // Adds one received contact through the add road; true when it entered the log.
    bool add(const Contact &contact);

    int added() const { return m_added; }
    int refused() const { return m_refused; }
    // The reason of the last refusal (reader or add road).
    QString lastRefusal() const { return m_lastRefusal; }

    // Writes the grid file now when contacts were added since the last save. Saves are
    // otherwise gathered: one after each burst of records.
    bool saveNow(QString *error = nullptr);

signals:
    // After every record, added or refused.
    void counted(int added, int refused);
    // A save failed.
    void saveFailed(const QString &error);

private:
    class Host;
    void refuse(const QString &why);

    LogBook &m_book;
    ExternalApi m_api;
    std::unique_ptr<Host> m_host;
    AddRoad *m_road = nullptr;
    QTimer *m_saveTimer = nullptr;
    bool m_dirty = false;
    int m_added = 0;
    int m_refused = 0;
    QString m_lastRefusal;
};

} // namespace zvk::services
