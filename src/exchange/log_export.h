#pragma once
// The log written out for other programs: ADIF, Cabrillo 3.0 and CSV (';'-separated).
// Every writer takes the contacts of the log grid, whole or a range of rows, and gives the
// file's lines; files are written in the 8-bit code page with CR LF line ends through a
// temporary file, so a failed write leaves any earlier file as it was.
#include "platform/string_grid.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zvk::logexport {

// Rows to export: grid rows first..last (contact rows only).
struct Range
{
    int first = 1;
    int last = 0;
    bool whole = true; // the whole log (an empty or unusable range)
};

// Reads the range field: every blank removed from `text` (the field shows the result),
// "first-last" with a first of 0 read as 1; anything else, or last < first, is the whole
// log. Rows past the last contact are not exported.
Range parseRange(QString &text, const StringGrid &log);

// --- ADIF ---------------------------------------------------------------------------

struct AdifHeader
{
    QString version;     // " 1.2.3.4"
    QString logCall;     // the log's call (header line)
    QString stationCall; // STATION_CALLSIGN of every record
    QDateTime created;   // local time of the export
};
// Header lines, "<EOH>", then one line of 22 fields per contact, as one text with '\n'
// after every line. FREQ is in MHz.
QString adifText(const StringGrid &log, const Range &range, const AdifHeader &header);
QStringList adifLines(const StringGrid &log, const Range &range, const AdifHeader &header);
// The QSL_SENT_VIA letter of a route name ("Directa" D, "Bureau" B, "Eurao" U,
// "Digital" and "Email" E, "En Mano" D); any other text unchanged.
QString routeLetter(const QString &route);

// --- Cabrillo 3.0 ---------------------------------------------------------------------

struct CabrilloHeader
{
    QString version;
    QString call;             // the log's call
    bool contest = false;     // a contest log
    QString club, contestName;
    bool multiBand = true;    // CATEGORY-BAND: ALL
    QString band;             // the main window's band when not multi-band
    bool multiOperator = false;
    QString transmitter = QStringLiteral("No utilizar");
    QString station = QStringLiteral("No utilizar");
    QString power = QStringLiteral("HIGH");
    QString mode = QStringLiteral("SSB"); // the window's "MODO:" choice
    qint64 points = 0, multipliers = 0;   // score table totals
    double correction = 0;                // 0: none
    QStringList operators;                // in list order
    QString name, address, state, postalCode, country;
    QString soapbox;                      // first line of the soapbox text
};
QStringList cabrilloLines(const StringGrid &log, const Range &range, const CabrilloHeader &header);
// The claimed score: points x multipliers, times the correction factor rounded half away
// from zero when there is one.
qint64 claimedScore(qint64 points, qint64 multipliers, double correction);
// The Cabrillo mode code of a contact's mode: CW, PH, FM, RY or DG.
QString modeCode(const QString &mode);
// The frequency field of a QSO line, 5 columns: below 30 MHz the contact's whole kHz when
// the log holds a frequency in its band (the column read as the exports read it), else a
// frequency inside the band (its classic one, " 7000", "18068"); from 50 MHz up the
// Cabrillo band designator ("  222", " 1.2G", "  10G") by band name or frequency; else the
// band text, right-aligned like the others.
QString frequencyField(const QString &band, const QString &khz);
// The CATEGORY-BAND value of a single-band log: Cabrillo 3.0's name of the band ("160M" ..
// "2M", "222", "432", "902", "1.2G" .. "241G", "LIGHT"); a band Cabrillo 3.0 has no value
// for (60M, 30M, 17M, 12M, 11M) keeps its own name.
QString categoryBand(const QString &band);

// --- CSV --------------------------------------------------------------------------------

// Columns written: 0, 1, 3, 2, 4..12, 14..29 (never the UNIX time); every one with
// `allColumns`, else the contact number and the columns shown in the log grid.
std::vector<int> csvColumns(const StringGrid &log, bool allColumns);
// A title line and one line per contact, each value followed by ';'; values holding ';',
// '"' or a line break are quoted with their quotes doubled.
QStringList csvLines(const StringGrid &log, const Range &range, bool allColumns);

// --- Files ------------------------------------------------------------------------------

// Writes the lines (code page, CR LF) through a temporary file and a rename.
bool writeLines(const QString &path, const QStringList &lines, QString *error = nullptr);
// The same for a text: its lines (ended by CR LF, LF or CR) each written with CR LF.
bool writeText(const QString &path, QStringView text, QString *error = nullptr);
// The ADIF file of adifText written as writeText writes it, the records made and encoded
// in parts on several threads without the whole text held at once.
bool writeAdif(const QString &path, const StringGrid &log, const Range &range, const AdifHeader &header,
               QString *error = nullptr);

} // namespace zvk::logexport
