#pragma once
// What happens to the program as a whole, told to whoever cares: the close stores the
// windows' places, the end stops the services, the kept comment is switched. The main
// window announces these; other parts subscribe from their own side.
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
};

} // namespace zvk
