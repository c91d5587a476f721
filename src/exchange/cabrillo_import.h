#pragma once
// Reading the "QSO:" lines of a Cabrillo log into the import preview: 10 columns
// ("IMPORTAR", "Indicativo", "Fecha", "UTC", "Banda", "Modo", "RST Env.", "RST Rec.",
// "Operador", "Frecuencia"), one row per sound line, the last row empty. Header lines are
// not read.
//
// A line is split on runs of blanks: frequency, mode, date, time, own call, the sent
// exchange, the worked call, the received exchange (as many words as the sent one) and an
// optional transmitter number. A line with too few words is cut at the fixed positions
// of the classic layout instead. A line whose date or time is no date or time, or that
// lacks a call, is reported and skipped.
#include "platform/string_grid.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zvk::cabrilloimport {

inline constexpr int kPreviewCols = 10;
const QStringList &previewTitles();

// The band of a Cabrillo frequency field: the classic band texts ("7000", "50", "144",
// "1.2G"...), else the band whose range holds a frequency in kHz, else the text itself.
QString bandOf(const QString &freq);
// "PH" SSB, "RY" RTTY, "PS" PSK; any other code unchanged.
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
