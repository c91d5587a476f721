#pragma once
// What happens to the program as a whole, told to whoever cares: the close stores the
// windows' places, the end stops the services, the kept comment is switched. The main
// window announces most of these, the services the log-book files they bring; other parts
// subscribe from their own side.
#include <QObject>

namespace zvk {

class ProgramEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The close stores its settings: every window that remembers its place stores it now.
    void storingPositions();
    // The program ends: each service stops, in the order it subscribed. A receiver
    // catches its own failures (one that throws keeps the later ones from running).
    void stoppingServices();
    // The kept comment was switched on or off.
    void keptCommentSwitched(bool on);
    // Log-book files in the logs folder were added or replaced from outside (a restored
    // backup, the members' store, the station link's master), or a window that may have
    // brought some closed: lists of the log books read the folder again.
    void logFilesChanged();
};

} // namespace zvk
