#pragma once
// The entry panel's contact as the rest of the program sees it: the fields the operator
// types into the main window (call, reports, frequency, exchange, band, mode, operator),
// whether the call is a duplicate, whether a log is open, and the digital-modes
// window's contact while it adds one. The main window's entry widgets mirror it both
// ways; the digital-modes window, the promotion panel and the add road read and write it
// here, never through the main window's widgets. Each setter announces a change once,
// and only when the value changed.
#include "core/add_road.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace zvk {

class EntryPanel : public QObject
{
    Q_OBJECT
public:
    enum class Field { Call, RstReceived, RstSent, Frequency, Exchange, Band, Mode, Operator };
    static constexpr int kFieldCount = 8;

    using QObject::QObject;

    QString text(Field f) const { return m_text[int(f)]; }
    void setText(Field f, const QString &value)
    {
        QString &field = m_text[int(f)];
        if (field == value)
            return;
        field = value;
        emit textChanged(f, value);
    }

    QString call() const { return text(Field::Call); }
    QString band() const { return text(Field::Band); }
    QString mode() const { return text(Field::Mode); }
    QString frequency() const { return text(Field::Frequency); }
    QString exchange() const { return text(Field::Exchange); }
    QString operatorText() const { return text(Field::Operator); }
    void setCall(const QString &v) { setText(Field::Call, v); }
    void setExchange(const QString &v) { setText(Field::Exchange, v); }
    void setMode(const QString &v) { setText(Field::Mode, v); }

    // The exchange field takes text (the open log asks for an exchange).
    bool exchangeEnabled() const { return m_exchangeEnabled; }
    void setExchangeEnabled(bool on) { setFlag(m_exchangeEnabled, on, &EntryPanel::exchangeEnabledChanged); }
    // The call and band and mode shown were worked already: the add button reads "DUPE!".
    bool duplicate() const { return m_duplicate; }
    void setDuplicate(bool on) { setFlag(m_duplicate, on, &EntryPanel::duplicateChanged); }
    // The rig's poll owns the frequency and band fields (the CAT panel is connected):
    // they take no typing.
    bool frequencyLocked() const { return m_frequencyLocked; }
    void setFrequencyLocked(bool on) { setFlag(m_frequencyLocked, on, &EntryPanel::frequencyLockedChanged); }
    // A log book is open and its processing menu enabled.
    bool logOpen() const { return m_logOpen; }
    void setLogOpen(bool on) { setFlag(m_logOpen, on, &EntryPanel::logOpenChanged); }

    // The digital-modes window's contact fields; the add road takes them instead of the
    // entry panel's while `esmgm` is 1.
    DigitalModeFields digital() const { return m_digital; }
    void setDigital(const DigitalModeFields &d)
    {
        if (sameDigital(m_digital, d))
            return;
        m_digital = d;
        emit digitalChanged(d);
    }
    void clearDigital() { setDigital({}); }
    // 1 while the digital-modes window adds a contact.
    int esmgm() const { return m_esmgm; }
    void setEsmgm(int v) { m_esmgm = v; }

    // What another program handed over with its contact beside the entry fields (date,
    // time, frequency, locator, comment): the next add takes each once.
    OneShotFields oneShot() const { return m_oneShot; }
    void setOneShot(const OneShotFields &o) { m_oneShot = o; }
    // The next adds leave out the exchange typed in the panel (a received record carries
    // only its own fields).
    bool withoutExchange() const { return m_withoutExchange; }
    void setWithoutExchange(bool on) { m_withoutExchange = on; }

    // The add road that logs the entry panel's contact (the main window's); null when
    // there is none.
    AddRoad *addRoad() const { return m_addRoad; }
    void setAddRoad(AddRoad *road) { m_addRoad = road; }

signals:
    void textChanged(zvk::EntryPanel::Field field, const QString &value);
    void exchangeEnabledChanged(bool on);
    void duplicateChanged(bool on);
    void logOpenChanged(bool on);
    void frequencyLockedChanged(bool on);
    void digitalChanged(const zvk::DigitalModeFields &fields);

private:
    static bool sameDigital(const DigitalModeFields &a, const DigitalModeFields &b)
    {
        return a.call == b.call && a.name == b.name && a.locator == b.locator && a.city == b.city
               && a.country == b.country && a.exchange == b.exchange;
    }
    void setFlag(bool &field, bool value, void (EntryPanel::*changed)(bool))
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)(value);
    }

    QString m_text[kFieldCount];
    bool m_exchangeEnabled = false, m_duplicate = false, m_logOpen = false, m_frequencyLocked = false;
    DigitalModeFields m_digital;
    int m_esmgm = 0;
    OneShotFields m_oneShot;
    bool m_withoutExchange = false;
    QPointer<AddRoad> m_addRoad;
};

} // namespace zvk
