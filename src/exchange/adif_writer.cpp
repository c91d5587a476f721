#include "exchange/adif_writer.h"

namespace zvk::adif {

QString field(const QString &name, const QString &data)
{
    return QLatin1Char('<') + name + QLatin1Char(':') + QString::number(data.size()) + QLatin1Char('>') + data
           + QLatin1Char(' ');
}

QString record(const QList<Field> &fields)
{
    QString out;
    for (const Field &f : fields)
        out += field(f.name, f.data);
    return out + QStringLiteral("<EOR>");
}

QString stationLinkRecord(const AddedContact &c)
{
    return record({{QStringLiteral("BAND"), c.band},
                   {QStringLiteral("CALL"), c.call},
                   {QStringLiteral("FREQ"), c.frequency},
                   {QStringLiteral("MODE"), c.mode},
                   {QStringLiteral("QSO_DATE"), c.date},
                   {QStringLiteral("TIME_ON"), c.time},
                   {QStringLiteral("RST_SENT"), c.rstSent},
                   {QStringLiteral("RST_RCVD"), c.rstReceived},
                   {QStringLiteral("OPERATOR"), c.operatorText}});
}

QString stationLinkCommand(const AddedContact &c)
{
    return QStringLiteral("<COMMAND:3>Log ") + field(QStringLiteral("parameters"), stationLinkRecord(c));
}

QString udpDatagram(const AddedContact &c)
{
    return record({{QStringLiteral("BAND"), c.band},
                   {QStringLiteral("CALL"), c.call},
                   {QStringLiteral("FREQ"), c.frequency},
                   {QStringLiteral("MODE"), c.mode},
                   {QStringLiteral("QSO_DATE"), c.moment.toString(QStringLiteral("yyyyMMdd"))},
                   {QStringLiteral("TIME_ON"), c.moment.toString(QStringLiteral("hhmmss"))},
                   {QStringLiteral("RST_SENT"), c.rstSent},
                   {QStringLiteral("RST_RCVD"), c.rstReceived},
                   {QStringLiteral("STATION_CALLSIGN"), c.operatorText},
                   {QStringLiteral("COMMENT"), c.comment}});
}

} // namespace zvk::adif
