#pragma once
// Reading the "QSO:" lines of a Cabrillo log into the import preview: 10 columns
// ("IMPORTAR", "Indicativo", "Fecha", "UTC", "Banda", "Modo", "RST Env.", "RST Rec.",
// "Operador", "Frecuencia"), one row per sound line, the last row empty. Header lines are
// not read.
//
// A line is split on runs of blanks: frequency, mode, date, time, own call, then the sent
// exchange, the worked call, the received exchange and, in a log of two transmitters, the
// transmitter number. The exchanges of one line may have different numbers of words (a
// county and a serial sent, only "DX" received; an empty received exchange), so the
// worked call is found by its shape among the words after the own call, at the place the
// log's other lines put it (its sent exchange has as many words on every line), or that
// the CONTEST header's known layout gives; a line without a word of that shape takes the
// word at that place. The exchanges are taken as they stand in the line up to the next
// field, the blanks between their words included, without the blanks around them. A line with no word after the own call
// is cut at the fixed positions of the classic layout instead. A line whose date or time
// is no date or time, whose call has other than call-sign characters, or whose frequency
// lies in no band of the log, is reported and skipped.
#include "platform/string_grid.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zvk::cabrilloimport {

inline constexpr int kPreviewCols = 10;
const QStringList &previewTitles();

// The band of a Cabrillo frequency field: the classic band texts ("7000", "50", "144",
// "1.2G"...), else the band whose range holds a frequency in kHz (the log's band plan),
// else empty.
QString bandOf(const QString &freq);
// "PH" SSB, "RY" RTTY, "PS" PSK, "DI" (N1MM's digital) "DG"; any other code unchanged.
QString modeOf(const QString &code);

struct Rejection
{
    int line = 0;     // 1-based line number in the file
    QString text;     // the line as read
    QString message() const;
};

struct ReadResult
{
    GridData preview;
    std::vector<Rejection> rejected;
    int qsoLines = 0;
    int accepted() const { return preview.rows - 2; }
};

ReadResult read(const QByteArray &fileBytes);

} // namespace zvk::cabrilloimport
