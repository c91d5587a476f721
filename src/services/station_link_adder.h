#pragma once
// Contacts received over the station link enter the log through the add road, with a road
// of their own beside the main window's: numbered like every added contact (one more than
// the highest number), looked up (entity, zones, continent, country and locator), marked
// "N" in the QSL columns, saved, counted and, in a contest, scored. The entry fields the
// operator is typing into are not touched, and the contact is not sent back over the link,
// forwarded by UDP, uploaded to eQSL or reported: only the HamQTH look-up follows it, when
// HamQTH is ticked and the band is not "11M".
//
// Contacts arrive on the user-interface thread and wait in a queue; they are added from the
// event loop in slices of at most kSliceMs, the window answering between slices, and never
// while an add runs (here or on the entry panel's road). The saves a burst asks for are
// held (core/grid_save_hold.h) until its last contact is in, so a burst writes the log
// once. The steps that show the contact are the road's signals (`road()`), followed by
// whoever shows the log.
#include "core/add_road.h"
#include "core/entry_panel_model.h"
#include "core/service_status.h"
#include "core/logbook.h"
#include "services/station_link.h"

#include "core/grid_save_hold.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>

namespace zvk::services {

class LinkContactAdder : public QObject
{
    Q_OBJECT
public:
    explicit LinkContactAdder(LogBook &book, QObject *parent = nullptr);
    ~LinkContactAdder() override;

    // What the adder reads of the rest of the program; a null one is not read.
    // The entry panel: this station's operator (for a contact that names none) and its
    // road (a contact waits while that road runs).
    void setEntryPanel(const EntryPanel *panel) { m_panel = panel; }
    // The services' state: the HamQTH look-up follows a contact while HamQTH is ticked.
    void setStatus(const ServiceStatus *status) { m_status = status; }

    // The road the received contacts take; its signals announce the steps that show them.
    AddRoad *road() const { return m_road; }

    static constexpr int kSliceMs = 50;
    static constexpr int kWaitForRoadMs = 50;

    // Queues the contact; it is added once the event loop runs and no add is running.
    void add(const TimedContact &contact);
    int waiting() const { return int(m_waiting.size()); }

signals:
    void added(int row);
    void refused(const QString &call, const QString &why);

private:
    class Host;
    void drain();
    void addOne(const TimedContact &contact);
    LogBook &m_book;
    std::unique_ptr<Host> m_host;
    AddRoad *m_road = nullptr;
    FollowOnServices m_services;
    std::deque<TimedContact> m_waiting;
    QPointer<const EntryPanel> m_panel;
    QPointer<const ServiceStatus> m_status;
    bool m_draining = false;
    QTimer m_next;
    std::optional<GridSaveHold> m_hold;
};

} // namespace zvk::services
