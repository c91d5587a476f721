#pragma once
// The rig link as the log book sees it: whether a rig is connected, and the frequency
// it tunes to. The radio part implements it and installs it in the open log book
// (LogBook::setRigLink); without one no rig is connected.
#include <QObject>

namespace zvk {

class RigLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~RigLink() override = default;

    // The rig is connected and sets the frequency.
    virtual bool connected() const = 0;

signals:
    // The rig's frequency changed (whole hertz).
    void frequencyChanged(qint64 hz);
};

} // namespace zvk
