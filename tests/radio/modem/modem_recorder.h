#pragma once
// A window's worth of handlers on the modem layer, for the modem tests.
#include "radio/modem/modem_control.h"
#include "support/posted_events.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zvk::modem;

// A window's worth of handlers: answers OnGetTxChar from `outgoing` one character at a time
// and records every event as a short token.
struct Recorder
{
    explicit Recorder(ModemControl &m) : modem(m)
    {
        QObject::connect(&m, &ModemControl::OnPTT, [this](int on) { events << QString("PTT%1").arg(on); });
        QObject::connect(&m, &ModemControl::OnTxState, [this](int s) {
            events << QString("STATE%1").arg(s);
            if (s == TxReceive)
                ++returns;
        });
        QObject::connect(&m, &ModemControl::OnGetTxChar, [this] {
            ++requests;
            if (!outgoing.isEmpty()) {
                modem.SendText(outgoing.left(1));
                outgoing.remove(0, 1);
            }
        });
        QObject::connect(&m, &ModemControl::OnRxChar, [this](int index, const QString &s, int code) {
            EXPECT_EQ(index, 0);
            EXPECT_EQ(s.size(), 1);
            EXPECT_EQ(code, s.at(0).unicode());
            received += s;
            if (events.isEmpty() || !events.last().startsWith("CHARS"))
                events << "CHARS";
        });
        QObject::connect(&m, &ModemControl::OnRxCarrier, [this](int, int hz) { carriers << hz; });
        QObject::connect(&m, &ModemControl::OnError, [this](int code) { errors << code; });
        QObject::connect(&m, &ModemControl::OnDrawFFT, [this](const SpectrumFrame &f) {
            ++fftFrames;
            lastFrame = f;
        });
        QObject::connect(&m, &ModemControl::OnDrawWave, [this](const WaveFrame &) { ++waveFrames; });
    }
    bool waitForReturns(int n, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return returns >= n; }, ms);
    }
    // Waits until every event the modem has posted so far has been delivered: a call
    // queued on the modem now runs after all of them.
    bool waitForPosted() { return zvktest::postedDelivered(&modem); }
    // Waits for `n` more spectrum frames (the engine's own clock ticking on).
    bool waitForFrames(int n, int ms = 15000)
    {
        const int target = fftFrames + n;
        return QTest::qWaitFor([&] { return fftFrames >= target; }, ms);
    }

    ModemControl &modem;
    QString outgoing;
    QString received;
    QStringList events;
    QList<int> carriers;
    QList<int> errors;
    int requests = 0;
    int returns = 0;
    int fftFrames = 0;
    int waveFrames = 0;
    SpectrumFrame lastFrame;
};

} // namespace
