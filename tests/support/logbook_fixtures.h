#pragma once
// Log-book settings the tests share: the worked contest example's scoring settings
// (points EA 1, DX 3, DX and province multipliers 1, exchange "MU").
#include "core/logbook_config.h"

namespace zvktest {

inline zvk::ExpeditionSettings contestSettings(const QString &name)
{
    zvk::ExpeditionSettings s;
    s.nombre = name;
    s.concurso = QStringLiteral("Si");
    s.puntosEA = QStringLiteral("1");
    s.puntosDX = QStringLiteral("3");
    s.multiDX = QStringLiteral("1");
    s.multiMatricula = QStringLiteral("1");
    s.multiEA = QStringLiteral("0");
    s.intercambio = QStringLiteral("MU");
    return s;
}

} // namespace zvktest
