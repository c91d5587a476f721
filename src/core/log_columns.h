#pragma once
// The log grid's layout: 30 text columns, row 0 the titles, one row per contact, and a
// last entry row (">>" in column 0 once a contact was added).
#include <QString>
#include <QStringList>

namespace zvk::logcol {

enum Column : int {
    Numeral = 0, Distintivo = 1, UTC = 2, Fecha = 3, Banda = 4, Modo = 5, RstE = 6, RstR = 7,
    DXCC = 8, Cont = 9, CQ = 10, ITU = 11, Operador = 12, UNIX = 13, QslEnv = 14, QslRec = 15,
    QslVia = 16, EqslEn = 17, EqslRc = 18, Nombre = 19, Direccion1 = 20, Direccion2 = 21, CP = 22,
    Pais = 23, Locator = 24, Email = 25, QslInfo = 26, Comentarios = 27, Diplomas = 28,
    Frecuencia = 29
};

constexpr int kCount = 30;

// The column titles of row 0.
const QStringList &titles();

} // namespace zvk::logcol
