// Entity look-up and distance commands.
//
//   zvk-tool lookup CALL [BAND] [--data DIR]
//       The ten look-up fields, one "name=value" line each (prefijo ... dxcc), from the
//       reference tables of DIR (default: the shipped data folder). BAND "11M" gives the
//       CB division as the contact panel shows it.
//   zvk-tool distance LOC1 LOC2
//       What the contact panel shows for a station at LOC1 and a worked station at LOC2:
//       distancia, or_inicial, or_final, or_media.
#include "core/contact_panel.h"
#include "core/geodesy.h"
#include "core/reference_tables.h"
#include "platform/data_folder.h"
#include "platform/numbers.h"
#include "tool_command.h"

using namespace zvktool;

namespace {

int lookup(const QStringList &args)
{
    QStringList rest;
    QString dataDir = zvktool::dataDir();
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data")) {
            if (i + 1 >= args.size()) {
                err(QStringLiteral("--data needs a folder"));
                return 2;
            }
            dataDir = args[++i];
        } else {
            rest << args[i];
        }
    }
    if (rest.isEmpty() || rest.size() > 2) {
        err(QStringLiteral("usage: zvk-tool lookup CALL [BAND] [--data DIR]"));
        return 2;
    }
    zvk::ReferenceTables tables;
    const QStringList missing = tables.loadFolder(dataDir);
    for (const QString &m : missing)
        err(QStringLiteral("cannot read %1 in %2").arg(m, dataDir));
    const QString band = rest.size() > 1 ? rest[1] : QString();
    const zvk::datosindi d = band == QLatin1String("11M") ? tables.datosdivision(rest[0])
                                                            : tables.damedatosindi(rest[0]);
    for (int i = 0; i < zvk::datosindi::kFields; ++i)
        out(QString::fromLatin1(zvk::datosindi::kNames[size_t(i)]) + u'=' + d.field(i));
    return missing.isEmpty() ? 0 : 1;
}

int distance(const QStringList &args)
{
    if (args.size() != 2) {
        err(QStringLiteral("usage: zvk-tool distance LOC1 LOC2"));
        return 2;
    }
    const QString none = QStringLiteral("--");
    QString km = none, initial = none, final = none, mean = none;
    const auto own = zvk::maidenhead_to_latlong(args[0]);
    if (own) {
        // The station window keeps its position as rounded texts.
        const QString lat = zvk::formatCoordShort(own->lat);
        const QString lon = zvk::formatCoordShort(own->lon);
        km = zvk::distanciakm(args[1], lat, lon).value_or(none);
        if (const auto target = zvk::maidenhead_to_latlong(args[1])) {
            const zvk::BearingTexts t = zvk::bearingTexts(
                zvk::LatLong{*zvk::toReal(lat), *zvk::toReal(lon)},
                zvk::LatLong{zvk::roundCoord(target->lat), zvk::roundCoord(target->lon)});
            initial = t.initial;
            final = t.final;
            mean = t.mean;
        }
    }
    out(QStringLiteral("distancia=") + km);
    out(QStringLiteral("or_inicial=") + initial);
    out(QStringLiteral("or_final=") + final);
    out(QStringLiteral("or_media=") + mean);
    return own ? 0 : 1;
}

} // namespace

ZVK_TOOL_COMMAND("lookup", "CALL [BAND] [--data DIR]", lookup);
ZVK_TOOL_COMMAND("distance", "LOC1 LOC2", distance);
