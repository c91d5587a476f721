#pragma once
// Log-book settings the tests share: the worked contest example's scoring settings
// (points EA 1, DX 3, DX and province multipliers 1, exchange "MU").
#include "core/contest_definition.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook_config.h"
#include "platform/string_grid.h"

#include <QList>
#include <QStringList>
#include <utility>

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

// A complete contest definition (the golden "contest.cso"): bands 160M, 2M, 6MM, 60M in
// picker order; modes SSB, CW, FT8; points 1 and 3, DX multiplier 1, call-area multiplier 2;
// call-area districts on, serial exchange off, Spanish districts on with multiplier 2.
inline zvk::cso::ContestDefinition contestDefinition()
{
    zvk::cso::ContestDefinition d;
    d.nombre = QStringLiteral("CONCURSO AÑO");
    d.bands = {"160M", "2M", "6MM", "60M"};
    d.modes = {"SSB", "CW", "FT8"};
    d.puntosEA = "1";
    d.puntosDX = "3";
    d.multiDX = "1";
    d.multiMatricula = "2";
    d.distritos = true;
    d.distritosEA = true;
    d.multiEA = "2";
    return d;
}

// Writes a log book at `zdePath` (and its grid beside it) with the default bands and modes
// and `contacts` (call, band) numbered 00001... False when a file could not be written.
inline bool writeLogBook(const QString &zdePath, const zvk::ExpeditionSettings &s,
                         const QList<std::pair<QString, QString>> &contacts)
{
    zvk::LogBookConfig cfg;
    cfg.create(s, zvk::defaultBands(), zvk::defaultModes(), 0);
    cfg.setPath(zdePath);
    if (!cfg.save())
        return false;
    zvk::StringGrid g(zvk::logcol::kCount, int(contacts.size()) + 2);
    for (int c = 0; c < zvk::logcol::kCount; ++c)
        g.setCell(c, 0, zvk::logcol::titles().at(c));
    for (int i = 0; i < contacts.size(); ++i) {
        g.setCell(zvk::logcol::Numeral, i + 1, QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')));
        g.setCell(zvk::logcol::Distintivo, i + 1, contacts.at(i).first);
        g.setCell(zvk::logcol::Banda, i + 1, contacts.at(i).second);
    }
    return zvk::gridfile::save(g, zdePath.left(zdePath.size() - 3) + QStringLiteral("zvd"));
}

// A plain log book with `calls` as its contacts.
inline bool writeLogBook(const QString &zdePath, const QStringList &calls)
{
    zvk::ExpeditionSettings s;
    s.nombre = QStringLiteral("DIA");
    s.concurso = QStringLiteral("No");
    QList<std::pair<QString, QString>> contacts;
    for (const QString &c : calls)
        contacts.append({c, QString()});
    return writeLogBook(zdePath, s, contacts);
}

} // namespace zvktest
