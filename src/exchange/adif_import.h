#pragma once
// Reading an ADIF file into the import preview: 22 columns, the titles in row 0, one row
// per accepted record, the last row empty. Only 21 fields are read, and SUBMODE with MODE
// (exchange/field_text.h: MFSK FT4 is "FT4"); CALL, MODE, QSO_DATE and BAND are required.
// Values arrive in capitals, dates as "yyyy/mm/dd", times as "hh:nn" (blanks a writer left
// in TIME_ON read as utc_clock.h's blankedTime reads them), QSL routes as their names, FREQ
// in kHz. A record with a missing required field,
// a call with other than call-sign characters (its blanks dropped), a ":" in a column that
// never holds one, a date or time that is not digits, or a field whose length cannot be
// used is not taken and is reported with its number and field. "<" and ">" are plain
// characters of a value. Line breaks become the two characters "\n", other control
// characters blanks (exchange/field_text.h). Dates and times out of range (2300/13/40
// 25:61) are kept as they stand.
#include "exchange/adif_scanner.h"
#include "platform/string_grid.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zvk::adifimport {

inline constexpr int kPreviewCols = 22;
const QStringList &previewTitles();

// "Hay un error en el QSO " + n + " campo " + tag + ", este contacto no se procesa."
QString rejectionMessage(int record, const QString &tag);

struct Rejection
{
    int record = 0;
    QString tag;
    QString message() const { return rejectionMessage(record, tag); }
};

// How many refusals a read keeps by default: a damaged file of millions of empty records
// is told by its first refusals and their count, not held whole in memory.
inline constexpr int kKeptRejections = 100;

struct ReadResult
{
    GridData preview;                 // titles, accepted records, one empty row
    std::vector<Rejection> rejected;  // the first ones kept, in file order
    int rejectedCount = 0;            // every record refused
    int records = 0;                  // records found (accepted + rejected)
    bool hasHeader = false;
    adif::Encoding encoding = adif::Encoding::Windows1252;
    int accepted() const { return preview.rows - 2; }
};

// Reads the bytes of an ADIF file, keeping the first `keepRejections` refusals (all of
// them when negative).
ReadResult read(const QByteArray &fileBytes, int keepRejections = kKeptRejections);

} // namespace zvk::adifimport
