#pragma once
// Keying the transmitter for the digital-modes window: the modem's push-to-talk keys the
// radio by its own VOX (nothing to do), by a serial port's DTR or RTS line, or by CAT
// (the rig-control layer's transmit state).
//
// The link, port and line are read at every key-down (the link dialog may change them at
// any time); what was keyed is remembered, so the release always frees that line on that
// port and that rig, whatever has been chosen since. A release runs every step even when
// one fails, and every failure is reported through failed(): the rig must never be left
// keyed without the operator knowing.
//
// The serial port is opened at key-down (9600 baud, 8 data bits, no parity, 1 stop bit),
// one line raised, and closed at release after the line is dropped. A port that cannot be
// opened is reported with its name and nothing is keyed.
#include "radio/rig_control.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

namespace zvk::radio {

enum class KeyingLink { Vox = 0, Serial = 1, Cat = 2 };
enum class KeyingLine { Dtr = 0, Rts = 1 };

// What the link dialog says now.
struct KeyingChoice
{
    KeyingLink link = KeyingLink::Vox;
    QString port;                    // serial port's system name ("/dev/ttyUSB0")
    KeyingLine line = KeyingLine::Dtr;
};

QString lineName(KeyingLine line); // "DTR" / "RTS"

// The serial port the keying drives. Each call reports failure with a reason in Spanish.
class KeyingPort
{
public:
    virtual ~KeyingPort() = default;
    // Opens the port at 9600 8N1 (closing one opened before).
    virtual bool open(const QString &name, QString *error) = 0;
    virtual bool isOpen() const = 0;
    virtual bool setLine(KeyingLine line, bool raised, QString *error) = 0;
    virtual bool close(QString *error) = 0;
};

// Raises or drops a modem-control line of an open QSerialPort-like device; the default
// sets DTR or RTS through QSerialPort. Tests put their own in its place where the device
// (a pseudo-terminal) carries no modem lines.
using LineSetter = std::function<bool(KeyingLine line, bool raised, QString *error)>;

// The real port: QSerialPort.
class SerialKeyingPort : public KeyingPort
{
public:
    SerialKeyingPort();
    ~SerialKeyingPort() override;
    bool open(const QString &name, QString *error) override;
    bool isOpen() const override;
    bool setLine(KeyingLine line, bool raised, QString *error) override;
    bool close(QString *error) override;
    // Replaces the line setter (null: back to QSerialPort's).
    void setLineSetter(LineSetter setter) { m_setter = std::move(setter); }
    QString portName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    LineSetter m_setter;
};

class TxKeying : public QObject
{
    Q_OBJECT
public:
    explicit TxKeying(std::unique_ptr<KeyingPort> port = {}, QObject *parent = nullptr);
    ~TxKeying() override;

    // Read at every key-down. Unset: VOX.
    std::function<KeyingChoice()> choice;
    // The rig while the CAT panel is connected, null otherwise.
    std::function<RigControl *()> rig;

    // The modem's push-to-talk: key (true) or release (false).
    enum class Ptt { Done, Ignored, KeyFailed };
    // Ignored: the event was one of the wake-up pulse's and nothing was done; KeyFailed:
    // the serial or CAT link could not be keyed (reported).
    Ptt ptt(bool keyed);
    // Keys by the link chosen now; false when nothing could be keyed on a serial or CAT
    // link (reported).
    bool key();
    // Releases what was keyed; false when a step failed (reported). A release with
    // nothing keyed does nothing and succeeds.
    bool release();
    // The link dialog was accepted: the serial port is released and closed, so that the
    // next key-down opens the newly chosen one.
    bool releasePort();
    // Program end: releases, and waits (at most `ms`) until the rig has confirmed that it
    // is back in receive; false (reported) when it has not.
    bool releaseAndConfirm(int ms = 3000);

    // The rig link went down; when the rig was keyed through it, the operator is told
    // that it may still be transmitting.
    void rigLost();

    // The once-per-show wake-up pulse of the modem has started a transmission: its
    // push-to-talk keys nothing until the modem is back in receive (modemReceiving()).
    void ignorePulse() { m_ignoringPulse = true; }
    void modemReceiving() { m_ignoringPulse = false; }
    bool ignoringPulse() const { return m_ignoringPulse; }

    // Starting a transmission on the operator's order: with a rig connected it is started
    // only when the rig reads receive twice in a row; without one at once.
    void startWhenRigReceives(std::function<void()> start);

    // What is keyed now.
    bool keyed() const { return m_serialKeyed || m_catKeyed; }
    bool serialKeyed() const { return m_serialKeyed; }
    bool catKeyed() const { return m_catKeyed; }
    QString keyedPort() const { return m_keyedPort; }
    KeyingLine keyedLine() const { return m_keyedLine; }
    KeyingPort *port() const { return m_port.get(); }

signals:
    // A failure to key or to release, in words for the operator.
    void failed(const QString &message);

private:
    enum class Read { StartFirst, StartSecond, Confirm };
    bool keySerial(const KeyingChoice &c);
    bool keyCat();
    bool releaseSerial();
    bool releaseCat();
    void watch(RigControl *r);
    void onTxRead(RigControl *r, quint32 value);
    void onRequestFailed(RigControl *r, const QString &request, const QString &reason);
    void onLinkDown(RigControl *r, const QString &reason);
    void report(const QString &message);

    std::unique_ptr<KeyingPort> m_port;
    bool m_serialKeyed = false;
    QString m_keyedPort;
    KeyingLine m_keyedLine = KeyingLine::Dtr;
    bool m_catKeyed = false;
    QPointer<RigControl> m_keyedRig;
    // The last transmit state written to the rig (kTx / kRx), 0 when none.
    quint32 m_lastWritten = 0;
    bool m_ignoringPulse = false;
    // Transmit-state reads asked for, in order (the rig answers in order).
    QPointer<RigControl> m_readRig;
    std::deque<Read> m_reads;
    std::function<void()> m_start;
    // Program end: the confirmation read's answer.
    int m_confirm = 0; // 0 waiting, 1 receive, -1 failed
    QList<QMetaObject::Connection> m_watch;
    QPointer<RigControl> m_watched;
};

} // namespace zvk::radio
