/*
 * Maps mode numbers to their family and derives from that family the speeds, default speed, pace,
 * sendable characters and occupied bandwidth of each mode. Most functions start with familyOf, so
 * a mode added there picks up its family's figures everywhere else.
 */
#include "radio/modem/modem_types.h"

#include "radio/modem/baudot.h"
#include "radio/modem/fsk.h"
#include "radio/modem/mbcs.h"
#include "radio/modem/mfsk.h"
#include "radio/modem/varicode.h"

#include <cmath>

namespace zvk::modem {

// A number outside the Mode enum becomes Unsupported, which the functions below turn into no
// speeds and no sendable characters.
Family familyOf(int mode)
{
    switch (mode) {
    case ModeBpsk:
        return Family::Bpsk;
    case ModeQpskLsb:
    case ModeQpskUsb:
        return Family::Qpsk;
    case ModeRttyLsb:
    case ModeRttyUsb:
        return Family::Rtty;
    case ModeMfskLsb:
    case ModeMfskUsb:
        return Family::Mfsk;
    case ModeGmskExperiment:
        return Family::Gmsk;
    case ModeFskExperiment:
        return Family::Fsk;
    case ModeFskWideExperiment:
        return Family::FskWide;
    case ModeBpskExperiment:
        return Family::BpskMbcs;
    default:
        return Family::Unsupported;
    }
}

bool isLowerSideband(int mode)
{
    return mode == ModeRttyLsb || mode == ModeMfskLsb || mode == ModeQpskLsb;
}

QVector<double> supportedSpeeds(int mode)
{
    // The default case gives every family other than RTTY, MFSK and Unsupported the same speed
    // list, the experimental ones included.
    switch (familyOf(mode)) {
    case Family::Rtty:
        return {45.45, 75, 110};
    case Family::Mfsk:
        return {3.9063, 7.8125, 10.767, 15.625, 21.533, 31.25, 32, 62.5};
    case Family::Unsupported:
        return {};
    default:
        return {15.625, 20, 31.25, 62.5, 93.75, 125, 250};
    }
}

bool isSupported(int mode, double speed)
{
    // A tolerance of 0.01 baud lets a speed written with other rounding match, e.g. 45.449 against
    // 45.45.
    for (double s : supportedSpeeds(mode))
        if (std::abs(s - speed) < 0.01)
            return true;
    return false;
}

double defaultSpeed(int mode)
{
    switch (familyOf(mode)) {
    case Family::Rtty:
        return 45.45;
    case Family::Mfsk:
        return 15.625;
    default:
        return 31.25;
    }
}

double charactersPerSecond(int mode, double speed)
{
    // Example: RTTY at 45.45 baud gives 45.45 / 7.5 ≈ 6.06 characters a second, and BPSK at 31.25
    // gives about 4.8.
    switch (familyOf(mode)) {
    case Family::Rtty:
        return speed / 7.5;                // start, 5 data, 1.5 stop
    case Family::Mfsk: {
        const MfskProfile p = mfskProfile(speed);
        return p.baud * p.bits / 2.0 / 7.0;   // rate 1/2, ~7 bits a character
    }
    default:
        return speed / 6.5;                // mean varicode length with its gap
    }
}

bool isMultiByte(Family family)
{
    return family == Family::Gmsk || family == Family::Fsk || family == Family::FskWide ||
           family == Family::BpskMbcs;
}

bool canSend(int mode, QChar ch, int charset)
{
    const Family family = familyOf(mode);
    // Multi-byte families are settled here against the character set, so the switch below only
    // sees RTTY, Unsupported and the varicode families.
    if (isMultiByte(family))
        return mbcs::Charset(charset).indexOf(ch).has_value();
    switch (family) {
    case Family::Rtty:
        return baudot::canSend(ch);
    case Family::Unsupported:
        return false;
    default:
        return varicode::encode(ch).has_value();
    }
}

double signalBandwidth(int mode, double speed)
{
    // Example: RTTY at 45.45 baud occupies 170 + 68.2 ≈ 238 Hz, and BPSK at 31.25 occupies 1.5 ×
    // 31.25 ≈ 47 Hz.
    switch (familyOf(mode)) {
    case Family::Rtty:
        return 170.0 + 1.5 * speed;
    case Family::Mfsk: {
        const MfskProfile p = mfskProfile(speed);
        return (p.tones + 1) * p.baud;
    }
    case Family::Gmsk:
        return fskShift(FskKind::Gmsk, speed) + 1.5 * speed;
    case Family::Fsk:
        return fskShift(FskKind::Narrow, speed) + 1.5 * speed;
    case Family::FskWide:
        return fskShift(FskKind::Wide, speed) + 1.5 * speed;
    default:
        return 1.5 * speed;
    }
}

QString errorText(int code)
{
    switch (code) {
    case ErrUnsupportedMode:
        return QStringLiteral("Modo no disponible en este módem");
    case ErrUnsupportedSpeed:
        return QStringLiteral("Velocidad no disponible para este modo");
    case ErrNoInputDevice:
        return QStringLiteral("No hay tarjeta de sonido para recibir");
    case ErrNoOutputDevice:
        return QStringLiteral("No hay tarjeta de sonido para transmitir");
    case ErrInputDeviceBusy:
        return QStringLiteral("La tarjeta de sonido de recepción no se puede abrir");
    case ErrOutputDeviceBusy:
        return QStringLiteral("La tarjeta de sonido de transmisión no se puede abrir");
    default:
        // An unknown code still gets a text, with its number in it.
        return QStringLiteral("Error del módem %1").arg(code);
    }
}

bool isSupportedSoundRate(int rate)
{
    // Only these four rates pass; 44100, for example, is refused.
    return rate == 8000 || rate == 11025 || rate == 12000 || rate == 48000;
}

} // namespace zvk::modem
