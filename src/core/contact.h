#pragma once
// One contact of the log as named fields. The grid file keeps the contacts as rows of text
// cells in its own column order (log_columns.h); this is the one place that maps a row to
// a contact and back, so nothing else needs to know which column holds what.
#include "core/log_columns.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <vector>

namespace zvk {

class StringGrid;

struct Contact
{
    QString number;      // zero-padded contact number
    QString call;
    QString time;        // hh:nn, UTC
    QString date;        // yyyy/mm/dd
    QString band;        // "20M", "11M", ...
    QString mode;
    QString rstSent;     // with the own exchange in a contest
    QString rstReceived; // with the received exchange in a contest
    QString dxcc;        // entity number (or CB division)
    QString continent;
    QString cqZone;
    QString ituZone;
    QString operatorCall;
    QString unixTime;    // seconds since 1970, as text
    QString qslSent;     // "Y" / "N"
    QString qslReceived;
    QString qslVia;
    QString eqslSent;
    QString eqslReceived;
    QString name;
    QString address;     // first address line
    QString city;        // second address line
    QString postcode;
    QString country;
    QString locator;
    QString email;
    QString qslInfo;
    QString comment;
    QString awards;      // the awards cell (entries joined)
    QString frequency;   // kHz text as the log keeps it

    bool operator==(const Contact &) const = default;

    // The field a grid column holds (null outside the columns).
    static QString Contact::*field(int column);
    // The contact of grid row `row` (empty fields outside the grid).
    static Contact fromRow(const StringGrid &grid, int row);
    // The contact of a row's cells in the grid's column order (missing cells empty).
    static Contact fromCells(const std::vector<QString> &cells);
    // The row's cells, in the grid's column order (logcol::kCount cells).
    std::vector<QString> toCells() const;
    // The text of a column (empty outside the columns).
    const QString &at(int column) const;
};

// A contact with the moment it was made (UTC), as the add road hands it to its follow-on
// steps (with the grid row it took) and as the station link receives it (row -1).
struct TimedContact : Contact
{
    QDateTime moment;
    int row = -1;
};

} // namespace zvk

Q_DECLARE_METATYPE(zvk::Contact)
Q_DECLARE_METATYPE(zvk::TimedContact)
