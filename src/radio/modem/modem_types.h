#pragma once
// Shared vocabulary of the digital-modes modem: mode numbers, transmit states, error codes,
// the settings an engine runs with, the frames it paints from, and the two interfaces that
// join the modem layer (ModemControl) to an engine.
//
// Threads: an engine may call its sink from any thread (the sound engine calls it from its
// audio thread); the layer hands every call over to the user-interface thread in the order
// it was made. A sink never calls back into the engine from inside a sink call.
#include <QString>
#include <QVector>
#include <QMetaType>

namespace zvk::modem {

// Mode numbers (the layer's wMode).
enum Mode : int {
    ModeGmskExperiment = 0,
    ModeFskExperiment = 1,
    ModeFskWideExperiment = 2,
    ModeBpskExperiment = 3,
    ModeBpsk = 4,
    ModeRttyLsb = 5,
    ModeRttyUsb = 6,
    ModeMfskLsb = 7,
    ModeMfskUsb = 8,
    ModeQpskLsb = 9,
    ModeQpskUsb = 10,
};

// The four experimental modes carry text in the multi-byte varicode (mbcs.h): GMSK, narrow
// and wide FSK (fsk.h) and BPSK.
enum class Family { Bpsk, Qpsk, Rtty, Mfsk, Gmsk, Fsk, FskWide, BpskMbcs, Unsupported };

Family familyOf(int mode);
// Lower sideband: the audio spectrum is mirrored (RTTY mark below space, QPSK and MFSK
// turn the other way).
bool isLowerSideband(int mode);
// Speeds (baud) this modem can run the mode at; empty for an unsupported mode.
QVector<double> supportedSpeeds(int mode);
bool isSupported(int mode, double speed);
// The speed a mode falls back to when the one set does not belong to it.
double defaultSpeed(int mode);
// Typical characters per second of the mode at that speed (the loopback engine's pace).
double charactersPerSecond(int mode, double speed);
// Whether the family sends text in the multi-byte varicode.
bool isMultiByte(Family family);
// Whether a character can go out in the mode (Baudot for RTTY, the character set `charset`
// for the experimental modes, the code page otherwise).
bool canSend(int mode, QChar ch, int charset = 0);
// Occupied bandwidth (Hz) around the carrier, for S/N, AFC and the views.
double signalBandwidth(int mode, double speed);

// Transmit states (OnTxState).
enum TxState : int {
    TxReceive = 0,
    TxTransmit = 1,
    TxReturnRequested = 2,
    TxWaiting = 3,
    TxTone = 4,
};

// Error codes (OnError).
enum ErrorCode : int {
    ErrUnsupportedMode = 1,
    ErrUnsupportedSpeed = 2,
    ErrNoInputDevice = 10,
    ErrNoOutputDevice = 11,
    ErrInputDeviceBusy = 12,
    ErrOutputDeviceBusy = 13,
};
// Operator-facing text of an error code (Spanish, as the rest of the program).
QString errorText(int code);

// Sample rates the sound card may run at; the modem works internally at kModemRate.
inline constexpr int kModemRate = 8000;
bool isSupportedSoundRate(int rate);

// Everything an engine needs to know; the layer sends the whole set on every change.
struct ModemSettings
{
    bool active = false;
    int mode = ModeBpsk;
    double speed = 31.25;
    bool afc = true;
    int squelch = 300;       // hundredths of a dB of S/N, 0 = always open
    int modGain = 16384;     // 0..32767, transmit level
    int rxFreq = 1500;       // marker: carrier (PSK, MFSK) or centre of mark and space (RTTY), Hz
    int txFreq = 1500;
    bool net = true;         // transmit on the receive carrier (AFC included)
    QVector<int> notches;    // Hz
    int collectType = 0;     // 0 spectrum, 1 sync, 2 wave
    int soundRate = 11025;
    int charset = 0;         // Windows character-set number of the experimental modes' text
};

// One spectrum frame of the received audio (or of the loopback's synthetic band).
struct SpectrumFrame
{
    float binHz = 0;         // width of one bin
    QVector<float> db;       // power per bin, dB relative to full scale, from 0 Hz up
    float level = 0;         // input peak level 0..1 for the level meter
    int squelch = 0;         // the squelch level in force (same scale as wSQLevel)
    int sn = 0;              // S/N figure in force (same scale as wSN)
};

// One wave/sync frame: recent demodulator decision values, -1..1.
struct WaveFrame
{
    QVector<float> samples;
};

// What an engine reports. Called from any thread, never re-entered by the sink.
class ModemEngineSink
{
public:
    virtual ~ModemEngineSink() = default;
    // The transmitter wants the next character; answered by ModemEngine::txCharAnswered
    // once the text handed over in reply (maybe none) has been queued.
    virtual void txCharRequest() = 0;
    virtual void ptt(bool keyed) = 0;
    virtual void txState(int state) = 0;
    virtual void rxChar(QChar ch) = 0;
    virtual void rxCarrier(int hz) = 0;
    virtual void signalToNoise(int wSN) = 0;
    virtual void spectrum(const zvk::modem::SpectrumFrame &frame) = 0;
    virtual void wave(const zvk::modem::WaveFrame &frame) = 0;
    virtual void error(int code) = 0;
};

// An engine behind the modem layer. All calls come from the user-interface thread.
class ModemEngine
{
public:
    virtual ~ModemEngine() = default;
    virtual void setSink(ModemEngineSink *sink) = 0;
    // Applies the settings (turning the engine on or off with settings.active).
    virtual void configure(const ModemSettings &settings) = 0;
    // Transmission: start sending queued text (with preamble), return to receive after
    // the handed-over text (postamble), stop at once, send a tuning tone.
    virtual void startTx() = 0;
    virtual void requestRx() = 0;
    virtual void abortTx() = 0;
    virtual void sendTone() = 0;
    virtual void queueText(const QString &text) = 0;
    virtual void txCharAnswered() = 0;
    // Whether the current mode can send this character at all.
    virtual bool canSend(QChar ch) const = 0;
    // Whether what is transmitted reaches a sound card. An engine that has none to play
    // to (missing, or one that cannot be opened) is never keyed: the transmitter would go
    // on the air silent. Engines without a card by design (the loopback) always can.
    virtual bool canPlay() const { return true; }
    // Sound devices by description (empty: the system's default); engines without a
    // sound card ignore them.
    virtual void setDevices(const QString &input, const QString &output)
    {
        Q_UNUSED(input);
        Q_UNUSED(output);
    }
};

} // namespace zvk::modem

Q_DECLARE_METATYPE(zvk::modem::SpectrumFrame)
Q_DECLARE_METATYPE(zvk::modem::WaveFrame)
