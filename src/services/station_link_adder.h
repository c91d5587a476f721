#pragma once
// Contacts received over the station link enter the log through the add road, with a road
// of their own beside the main window's: numbered like every added contact (one more than
// the highest number), looked up (entity, zones, continent, country and locator), marked
// "N" in the QSL columns, saved, counted and, in a contest, scored. The entry fields the
// operator is typing into are not touched, and the contact is not sent back over the link,
// forwarded by UDP, uploaded to eQSL or reported: only the HamQTH look-up follows it, when
// HamQTH is ticked and the band is not "11M".
//
// Contacts arrive on the user-interface thread; one that comes while an add runs (here or
// in the main window) waits and is added right after it.
#include "core/add_road.h"
#include "core/logbook.h"
#include "services/station_link.h"

#include <QObject>
#include <deque>
#include <functional>
#include <memory>

namespace zvk::services {

// The window-side steps; each unset one is skipped.
struct LinkAddHooks
{
    std::function<QString()> operatorText; // this station's operator field
    std::function<bool()> hamqthTicked;
    std::function<bool()> busy;            // the main window's add road is running
    std::function<void()> showStatistics;
    std::function<void()> saveLog;
    std::function<void()> fitColumns;      // after the log's first contact
    std::function<void()> storeContestScore;
    std::function<void(bool)> setSortPickersEnabled;
    std::function<void()> showAddedNotice;
    std::function<void(const QString &)> setAddedStatus;
    std::function<void()> rescore;
};

class LinkContactAdder : public QObject
{
    Q_OBJECT
public:
    explicit LinkContactAdder(LogBook &book, QObject *parent = nullptr);
    ~LinkContactAdder() override;

    LinkAddHooks hooks;

    // Adds the contact now, or as soon as the running add has ended.
    void add(const TimedContact &contact);
    int waiting() const { return int(m_waiting.size()); }

signals:
    void added(int row);
    void refused(const QString &call, const QString &why);

private:
    class Host;
    void drain();
    LogBook &m_book;
    std::unique_ptr<Host> m_host;
    AddRoad *m_road = nullptr;
    FollowOnServices m_services;
    std::deque<TimedContact> m_waiting;
    bool m_draining = false;
};

} // namespace zvk::services
