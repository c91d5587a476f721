/*
 * Drives the transmitter's push-to-talk through one of three links and keeps enough state to undo
 * exactly what was keyed. SerialKeyingPort wraps a QSerialPort opened at 9600 8N1; its DTR or RTS
 * line is set directly or through an injected LineSetter. TxKeying opens that port at each
 * key-down and closes it on release. The CAT path writes the rig's transmit state and watches the
 * rig's txRead, requestFailed and linkDown signals. Transmit-state reads are queued in m_reads and
 * matched to the rig's answers in order, which serves both the double receive check before a start
 * and the confirmation at program end.
 */
#include "radio/tx_keying.h"

#include "platform/error_texts.h"
#include "radio/rig_modes.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

namespace zvk::radio {

QString lineName(KeyingLine line)
{
    return line == KeyingLine::Rts ? QStringLiteral("RTS") : QStringLiteral("DTR");
}

// ---- the serial port ----------------------------------------------------------------------

struct SerialKeyingPort::Impl
{
    QSerialPort port;
};

namespace {

// Maps the port's error code to a Spanish reason, then appends the system's own text when an errno
// can be recovered from the port's English message. e is 0 when none is found, and only the reason
// is returned.
QString serialError(const QSerialPort &port)
{
    QString why;
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        why = QStringLiteral("el puerto no existe");
        break;
    case QSerialPort::PermissionError:
        why = QStringLiteral("no hay permiso o lo está usando otro programa");
        break;
    case QSerialPort::OpenError:
        why = QStringLiteral("ya está abierto");
        break;
    case QSerialPort::UnsupportedOperationError:
        why = QStringLiteral("el dispositivo no admite esta operación");
        break;
    default:
        why = QStringLiteral("error del puerto");
        break;
    }
    // The system's reason in the program's words (the port's own text is English).
    const int e = errnoFromText(port.errorString());
    return e ? why + QStringLiteral(" (") + systemErrorText(e) + QLatin1Char(')') : why;
}

} // namespace

SerialKeyingPort::SerialKeyingPort() : m_impl(std::make_unique<Impl>()) {}

SerialKeyingPort::~SerialKeyingPort()
{
    if (m_impl->port.isOpen())
        m_impl->port.close();
}

QString SerialKeyingPort::portName() const { return m_impl->port.portName(); }

bool SerialKeyingPort::open(const QString &name, QString *error)
{
    QSerialPort &p = m_impl->port;
    if (p.isOpen())
        p.close();
    // Clearing first keeps an error left by an earlier open or close from being read as this
    // one's.
    p.clearError();
    p.setPortName(name);
    p.setBaudRate(QSerialPort::Baud9600);
    p.setDataBits(QSerialPort::Data8);
    p.setParity(QSerialPort::NoParity);
    p.setStopBits(QSerialPort::OneStop);
    p.setFlowControl(QSerialPort::NoFlowControl);
    if (!p.open(QIODevice::ReadWrite)) {
        if (error)
            *error = serialError(p);
        return false;
    }
    // Settings the device refuses count as a failure to open: nothing is keyed on a port
    // that does not run as it should.
    const bool settled = p.baudRate() == QSerialPort::Baud9600 && p.dataBits() == QSerialPort::Data8
                         && p.parity() == QSerialPort::NoParity && p.stopBits() == QSerialPort::OneStop;
    // Either an error raised while applying the settings or a read-back mismatch fails the open.
    // The port is then closed, so isOpen() stays false.
    if (!settled || p.error() != QSerialPort::NoError) {
        if (error)
            *error = p.error() != QSerialPort::NoError ? serialError(p)
                                                       : QStringLiteral("no admite 9600 baudios 8N1");
        p.close();
        return false;
    }
    return true;
}

bool SerialKeyingPort::isOpen() const { return m_impl->port.isOpen(); }

bool SerialKeyingPort::setLine(KeyingLine line, bool raised, QString *error)
{
    QSerialPort &p = m_impl->port;
    if (!p.isOpen()) {
        if (error)
            *error = QStringLiteral("el puerto no está abierto");
        return false;
    }
    // An injected setter replaces the QSerialPort call entirely, but it is only reached once the
    // port is known to be open.
    if (m_setter)
        return m_setter(line, raised, error);
    p.clearError();
    const bool ok = line == KeyingLine::Rts ? p.setRequestToSend(raised) : p.setDataTerminalReady(raised);
    if (!ok && error)
        *error = serialError(p);
    return ok;
}

bool SerialKeyingPort::close(QString *error)
{
    QSerialPort &p = m_impl->port;
    if (!p.isOpen())
        return true;
    p.clearError();
    p.close();
    // A NotOpenError after closing is not counted as a failure; a port still open, or any other
    // error, is.
    if (p.isOpen() || (p.error() != QSerialPort::NoError && p.error() != QSerialPort::NotOpenError)) {
        if (error)
            *error = serialError(p);
        return false;
    }
    return true;
}

// ---- keying -------------------------------------------------------------------------------

TxKeying::TxKeying(std::unique_ptr<KeyingPort> port, QObject *parent)
    : QObject(parent), m_port(port ? std::move(port) : std::make_unique<SerialKeyingPort>())
{
}

// blockSignals keeps failed() from being emitted during destruction, while the release still runs.
// Disconnecting the watch connections stops rig signals from calling back into this object.
TxKeying::~TxKeying()
{
    // Whatever happens to the window, the line is dropped and the port closed; a keyed
    // rig is sent back to receive (reports have no one to reach any more).
    blockSignals(true);
    release();
    for (const auto &c : m_watch)
        disconnect(c);
}

void TxKeying::report(const QString &message)
{
    emit failed(message);
}

// While the pulse flag is set, both key-down and release are ignored, so nothing is keyed or
// freed.
TxKeying::Ptt TxKeying::ptt(bool keyed)
{
    if (m_ignoringPulse)
        return Ptt::Ignored;
    if (keyed)
        return key() ? Ptt::Done : Ptt::KeyFailed;
    release();
    return Ptt::Done;
}

bool TxKeying::key()
{
    // Keying over something already keyed first releases it. This keeps at most one link active
    // and frees the old port or rig, even if the choice has changed since.
    if (keyed())
        release();
    // Without a choice callback, the default KeyingChoice selects VOX, which keys nothing here and
    // always succeeds.
    const KeyingChoice c = choice ? choice() : KeyingChoice{};
    switch (c.link) {
    case KeyingLink::Vox:
        return true;
    case KeyingLink::Serial:
        return keySerial(c);
    case KeyingLink::Cat:
        return keyCat();
    }
    // Reached only for a link value outside the enum.
    return false;
}

bool TxKeying::keySerial(const KeyingChoice &c)
{
    const QString name = c.port.trimmed();
    if (name.isEmpty()) {
        report(QStringLiteral("No hay ningún puerto serie elegido para conmutar a transmisión: "
                              "no se ha conmutado el equipo."));
        return false;
    }
    QString why;
    if (!m_port->open(name, &why)) {
        report(QStringLiteral("No se puede abrir el puerto serie %1: %2. No se ha conmutado el equipo.")
                   .arg(name, why));
        return false;
    }
    // Opening a port raises both lines on most systems: only the chosen one stays up.
    const KeyingLine other = c.line == KeyingLine::Dtr ? KeyingLine::Rts : KeyingLine::Dtr;
    // Failing to drop the other line is reported but does not stop keying; only failing to raise
    // the chosen line aborts.
    if (!m_port->setLine(other, false, &why))
        report(QStringLiteral("No se puede bajar la línea %1 del puerto serie %2: %3.")
                   .arg(lineName(other), name, why));
    if (!m_port->setLine(c.line, true, &why)) {
        report(QStringLiteral("No se puede activar la línea %1 del puerto serie %2: %3. "
                              "No se ha conmutado el equipo.")
                   .arg(lineName(c.line), name, why));
        // The port is closed on this path and its close error is discarded, since the keying
        // failure has already been reported.
        QString ignored;
        m_port->close(&ignored);
        return false;
    }
    // These three remember what was keyed, so the release frees this port and line whatever the
    // dialog says later.
    m_serialKeyed = true;
    m_keyedPort = name;
    m_keyedLine = c.line;
    return true;
}

bool TxKeying::keyCat()
{
    RigControl *r = rig ? rig() : nullptr;
    if (!r || !r->isUp()) {
        report(QStringLiteral("El control del CAT no está abierto: no se ha conmutado el equipo."));
        return false;
    }
    // Watching before writing means a set_ptt failure or a link drop on this rig reaches
    // onRequestFailed and onLinkDown.
    watch(r);
    m_keyedRig = r;
    m_catKeyed = true;
    // Lets onRequestFailed tell whether a refused set_ptt was the key-down or the return to
    // receive.
    m_lastWritten = rigmode::kTx;
    r->setTx(rigmode::kTx);
    return true;
}

bool TxKeying::release()
{
    bool ok = true;
    // A port that is open but not keyed (left by a key-down that failed after opening) is closed
    // without any report.
    if (m_serialKeyed)
        ok = releaseSerial() && ok;
    else if (m_port->isOpen()) {
        QString ignored;
        m_port->close(&ignored);
    }
    if (m_catKeyed)
        ok = releaseCat() && ok;
    return ok;
}

bool TxKeying::releaseSerial()
{
    bool ok = true;
    QString why;
    if (!m_port->setLine(m_keyedLine, false, &why)) {
        ok = false;
        report(QStringLiteral("No se puede soltar la línea %1 del puerto serie %2: %3. "
                              "El equipo puede seguir en transmisión.")
                   .arg(lineName(m_keyedLine), m_keyedPort, why));
    }
    if (!m_port->close(&why)) {
        ok = false;
        report(QStringLiteral("No se puede cerrar el puerto serie %1: %2.").arg(m_keyedPort, why));
    }
    // Cleared whatever the outcome: the release is not retried, and its failures have been
    // reported.
    m_serialKeyed = false;
    return ok;
}

bool TxKeying::releaseCat()
{
    // Cleared before the rig is checked, so a vanished rig (the QPointer is now null) is reported
    // once and not again on the next release.
    m_catKeyed = false;
    RigControl *r = m_keyedRig;
    if (!r || !r->isUp()) {
        report(QStringLiteral("El enlace CAT se ha cortado con el equipo en transmisión: "
                              "puede seguir transmitiendo. Páselo a recepción en el propio equipo."));
        return false;
    }
    m_lastWritten = rigmode::kRx;
    r->setTx(rigmode::kRx);
    return true;
}

// Unlike release(), this reports a close failure on a port that is open but not keyed, and it
// leaves the CAT side as it is.
bool TxKeying::releasePort()
{
    if (m_serialKeyed)
        return releaseSerial();
    QString why;
    if (!m_port->close(&why)) {
        report(QStringLiteral("No se puede cerrar el puerto serie: %1.").arg(why));
        return false;
    }
    return true;
}

bool TxKeying::releaseAndConfirm(int ms)
{
    // The CAT state and the rig are taken before release() clears m_catKeyed. A confirmation is
    // sought only after a successful CAT release with the rig still up.
    const bool catWasKeyed = m_catKeyed;
    QPointer<RigControl> r = m_keyedRig;
    bool ok = release();
    if (!catWasKeyed || !ok || !r || !r->isUp())
        return ok;
    m_confirm = 0;
    m_readRig = r;
    // The Confirm read is queued before readTx(), so the in-order answer lands in m_confirm
    // through onTxRead.
    m_reads.push_back(Read::Confirm);
    r->readTx();
    // A local event loop lets the rig's signals be delivered while this call blocks. It ends at
    // the deadline, when an answer arrives, or when the rig goes away, which is checked every 10
    // ms.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer check;
    connect(&check, &QTimer::timeout, &loop, [&] {
        if (m_confirm != 0 || !r || !r->isUp())
            loop.quit();
    });
    deadline.start(ms);
    check.start(10);
    loop.exec();
    if (m_confirm == 1)
        return true;
    // On a timeout, the queued Confirm is removed so that a late answer is not taken for a later
    // read. When m_confirm is -1, the answer or the failed request has already consumed its entry.
    if (m_confirm == 0) { // no answer: nothing more will come for this read
        for (auto it = m_reads.begin(); it != m_reads.end(); ++it)
            if (*it == Read::Confirm) {
                m_reads.erase(it);
                break;
            }
    }
    report(QStringLiteral("El equipo no ha confirmado la vuelta a recepción: "
                          "puede seguir en transmisión. Compruébelo en el propio equipo."));
    return false;
}

void TxKeying::rigLost()
{
    // Pending reads and any waiting start are dropped with the link, since their answers will
    // never come.
    m_reads.clear();
    m_start = nullptr;
    if (!m_catKeyed)
        return;
    m_catKeyed = false;
    report(QStringLiteral("El enlace CAT se ha cortado con el equipo en transmisión: "
                          "puede seguir transmitiendo. Páselo a recepción en el propio equipo."));
}

// With no rig up, the start runs at once. Otherwise a new start replaces any waiting one. If a
// check is already running on the same rig it is reused, rather than queuing a second pair of
// reads.
void TxKeying::startWhenRigReceives(std::function<void()> start)
{
    RigControl *r = rig ? rig() : nullptr;
    if (!r || !r->isUp()) {
        m_start = nullptr;
        if (start)
            start();
        return;
    }
    const bool waiting = m_start && m_readRig == r;
    m_start = std::move(start);
    if (waiting)
        return;
    watch(r);
    m_readRig = r;
    m_reads.push_back(Read::StartFirst);
    r->readTx();
}

void TxKeying::watch(RigControl *r)
{
    // Connections change only when the rig does, so watching the same rig again does not duplicate
    // its three connections.
    if (m_watched == r)
        return;
    for (const auto &c : m_watch)
        disconnect(c);
    m_watch.clear();
    m_watched = r;
    m_watch << connect(r, &RigControl::txRead, this, [this, r](quint32 v) { onTxRead(r, v); })
            << connect(r, &RigControl::requestFailed, this,
                       [this, r](const QString &req, const QString &why) { onRequestFailed(r, req, why); })
            << connect(r, &RigControl::linkDown, this,
                       [this, r](const QString &why) { onLinkDown(r, why); });
}

void TxKeying::onTxRead(RigControl *r, quint32 value)
{
    // Answers from another rig, or arriving with no read pending, are dropped.
    if (r != m_readRig || m_reads.empty())
        return;
    const Read what = m_reads.front();
    m_reads.pop_front();
    switch (what) {
    case Read::StartFirst:
        // A first receive reading triggers a second read, and only two receive readings in a row
        // run the start. Any other value, or a start cleared in the meantime, abandons it.
        if (value == rigmode::kRx && m_start) {
            m_reads.push_back(Read::StartSecond);
            r->readTx();
        } else {
            m_start = nullptr;
        }
        break;
    case Read::StartSecond:
        if (value == rigmode::kRx && m_start) {
            // The callable is moved out and the member cleared before the call, so a start that
            // calls startWhenRigReceives again can set a fresh one.
            auto start = std::move(m_start);
            m_start = nullptr;
            start();
        } else {
            m_start = nullptr;
        }
        break;
    case Read::Confirm:
        m_confirm = value == rigmode::kRx ? 1 : -1;
        break;
    }
}

void TxKeying::onRequestFailed(RigControl *r, const QString &request, const QString &reason)
{
    // A failed get_ptt consumes the oldest pending read just as an answer would, which keeps the
    // queue aligned with the rig's replies.
    if (request == QLatin1String("get_ptt")) {
        if (r != m_readRig || m_reads.empty())
            return;
        const Read what = m_reads.front();
        m_reads.pop_front();
        if (what == Read::Confirm)
            m_confirm = -1;
        else
            m_start = nullptr;
        return;
    }
    // Only set_ptt failures on the keyed rig are reported, worded by the last transmit state
    // written.
    if (request != QLatin1String("set_ptt") || r != m_keyedRig)
        return;
    if (m_lastWritten == rigmode::kRx)
        report(QStringLiteral("El equipo no ha aceptado volver a recepción (%1): "
                              "puede seguir en transmisión. Compruébelo en el propio equipo.")
                   .arg(reason));
    else
        report(QStringLiteral("El equipo no ha aceptado pasar a transmisión (%1).").arg(reason));
}

void TxKeying::onLinkDown(RigControl *r, const QString &reason)
{
    Q_UNUSED(reason);
    // A drop of the rig being read clears the pending reads. A drop of the keyed rig while it is
    // keyed goes through rigLost() to warn the operator.
    if (r == m_readRig) {
        m_reads.clear();
        m_start = nullptr;
    }
    if (r == m_keyedRig && m_catKeyed)
        rigLost();
}

} // namespace zvk::radio
