#pragma once
// The rig as the radio windows reach it: the CAT panel's rig control behind the log
// book's rig link. The CAT panel installs a CatRigLink in the log book; whoever tunes
// the rig or writes its mode asks the log book for it, never the panel.
#include "core/logbook.h"
#include "core/rig_link.h"
#include "radio/rig_control.h"

namespace zvk::radio {

class CatRigLink : public RigLink
{
    Q_OBJECT
public:
    using RigLink::RigLink;

    // The rig control of the CAT link (null when there is none); connected() tells
    // whether the operator connected it.
    virtual RigControl *rig() const = 0;

signals:
    // The operator connected or disconnected the link, or it went down.
    void connectedChanged(bool up);
};

// The log book's rig link when it is the CAT panel's; null otherwise.
inline CatRigLink *catRigLink(const LogBook &book)
{
    return qobject_cast<CatRigLink *>(book.rigLink());
}

// The rig to tune: the CAT link's rig control while the link is connected and up.
inline RigControl *connectedRig(const LogBook &book)
{
    const CatRigLink *link = catRigLink(book);
    RigControl *rig = link && link->connected() ? link->rig() : nullptr;
    return rig && rig->isUp() ? rig : nullptr;
}

} // namespace zvk::radio
