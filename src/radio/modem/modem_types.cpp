#include "radio/modem/modem_types.h"

#include "radio/modem/baudot.h"
#include "radio/modem/varicode.h"

#include <cmath>

namespace zvk::modem {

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
    switch (familyOf(mode)) {
    case Family::Bpsk:
    case Family::Qpsk:
        return {15.625, 20, 31.25, 62.5, 93.75, 125, 250};
    case Family::Rtty:
        return {45.45, 75, 110};
    case Family::Mfsk:
        return {10.767, 15.625, 21.533, 31.25, 62.5};
    case Family::Unsupported:
        break;
    }
    return {};
}

bool isSupported(int mode, double speed)
{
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
    switch (familyOf(mode)) {
    case Family::Rtty:
        return speed / 7.5;                // start, 5 data, 1.5 stop
    case Family::Mfsk:
        return speed * 2.0 / 7.0;          // 4 coded bits a symbol, rate 1/2, ~7 bits a character
    default:
        return speed / 6.5;                // mean varicode length with its gap
    }
}

bool canSend(int mode, QChar ch)
{
    switch (familyOf(mode)) {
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
    switch (familyOf(mode)) {
    case Family::Rtty:
        return 170.0 + 1.5 * speed;
    case Family::Mfsk:
        return 17.0 * speed;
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
        return QStringLiteral("Error del módem %1").arg(code);
    }
}

bool isSupportedSoundRate(int rate)
{
    return rate == 8000 || rate == 11025 || rate == 12000 || rate == 48000;
}

} // namespace zvk::modem
