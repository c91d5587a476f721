#pragma once
// How the transmitter is keyed, as the operator chose it in the link dialog (VOX, a serial
// port's line, or CAT), for the windows that key or tune the rig. The dialog keeps it equal
// to what it shows and announces "Aceptar": a serial port chosen anew is opened at the next
// keying.
#include "radio/tx_keying.h"

#include <QObject>

namespace zvk::radio {

class KeyingChoiceState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    KeyingChoice choice() const { return m_choice; }
    void setChoice(const KeyingChoice &c) { m_choice = c; }
    bool cat() const { return m_choice.link == KeyingLink::Cat; }

    // The operator confirmed the dialog.
    void confirm() { emit confirmed(); }

signals:
    void confirmed();

private:
    KeyingChoice m_choice;
};

} // namespace zvk::radio
