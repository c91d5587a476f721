#pragma once
// A WAV file built in memory: a plain RIFF/WAVE header with the given fields around a body,
// for tests and fuzz targets that feed the modem's WAV reader.

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

namespace zvktest {

inline QByteArray wavFile(quint16 format, quint16 channels, quint32 rate, quint16 bits, QByteArrayView body)
{
    QByteArray w("RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20);
    auto put = [&w](auto v) {
        char b[sizeof(v)];
        qToLittleEndian(v, b);
        w.append(b, qsizetype(sizeof(v)));
    };
    put(format);
    put(channels);
    put(rate);
    put(quint32(quint64(rate) * channels * (bits / 8u))); // byte rate, wrapped as a 32-bit field
    put(quint16(channels * (bits / 8u)));
    put(bits);
    w.append("data", 4);
    put(quint32(body.size()));
    w.append(body.data(), body.size());
    return w;
}

} // namespace zvktest
