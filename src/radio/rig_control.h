#pragma once
// The rig-control layer: the operations the windows use on the transceiver, behind one
// small interface so the CAT panel, the cluster window and the presets do not care what
// speaks to the rig.
//
// Every operation is asynchronous: a call queues the request and returns at once; answers
// arrive as signals on the thread the object lives on. Nothing is read back after a
// write: a tuned frequency or a written mode shows up at the next poll.
#include <QObject>
#include <QString>

namespace zvk {

class RigControl : public QObject
{
    Q_OBJECT
public:
    enum class State { Down, Connecting, Up };
    Q_ENUM(State)

    using QObject::QObject;

    // Brings the link up (the engine and the version check); linkUp() or linkDown() tell
    // how it went.
    virtual void open() = 0;
    // Takes the link down; pending requests are dropped. No linkDown() is sent for it.
    virtual void close() = 0;
    virtual State state() const = 0;
    bool isUp() const { return state() == State::Up; }

    // Reads the frequency and the mode; polled() brings both. A poll asked for while an
    // earlier one is still pending is dropped.
    virtual void poll() = 0;
    // Tunes the rig (hertz).
    virtual void setSimplexMode(qint64 hz) = 0;
    // Writes a mode bit (rig_modes.h).
    virtual void setMode(quint32 bits) = 0;
    // Writes the transmit state (rigmode::kTx or rigmode::kRx); goes before any poll.
    virtual void setTx(quint32 value) = 0;
    // Reads the transmit state; txRead() brings it.
    virtual void readTx() = 0;

signals:
    void linkUp();
    // The link went down on its own (refused, lost, stalled, wrong version).
    void linkDown(const QString &reason);
    void polled(qint64 hz, quint32 modeBits);
    void txRead(quint32 value);
    // A request the rig refused; the link stays up.
    void requestFailed(const QString &request, const QString &reason);
};

} // namespace zvk
