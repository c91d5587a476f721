#pragma once
// The contest definition file (.cso): 28 lines (0..27), CR LF endings, Windows-1252.
// Even lines and lines 20, 21, 23 are fixed comments for a person editing the file; the
// values are
//    1 contest name             3 band tokens joined by ","   5 mode names joined by ","
//    7 points EA                9 points DX                  11 DX multiplier value
//   13 province multiplier     15 "1" call-area districts    17 "1" exchange is the serial
//   19 message shown after reading   22 correction factor (written empty, not read)
//   25 "1" Spanish districts   27 Spanish-district multiplier value
//
// Band tokens are the band names except 2M written "2ME" and 6MM written "5MM". A band is
// found in line 3 when its token stands on its own there (not inside a longer token: "60M"
// is not found in "160M", "3CM" not in "13CM"); the bands found are listed in band order.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zvk::cso {

inline constexpr int kLines = 28;
enum Line : int {
    Nombre = 1, Bandas = 3, Modos = 5, PuntosEA = 7, PuntosDX = 9, MultiDX = 11,
    MultiMatricula = 13, Distritos = 15, Numeral = 17, Mensaje = 19, Factor = 22,
    DistritosEA = 25, MultiEA = 27
};

// The message the writer puts in line 19.
extern const char *const kMensaje;

// The bands in file order with their tokens, and the band picker's box order.
struct BandToken
{
    const char *band;
    const char *token;
};
const std::vector<BandToken> &bandTokens();
QStringList pickerBands(); // the band picker's 21 boxes, in order
QString tokenOf(const QString &band);

// The modes of the mode picker, and the modes a reading searches.
QStringList pickerModes();   // "SSB" .. "OTRO" (10)
QStringList searchedModes(); // the picker's modes, then "FT4" and "DVOICE"

// The values a definition file carries.
struct ContestDefinition
{
    QString nombre;
    QStringList bands;  // band names, written in this order
    QStringList modes;  // mode names, written in this order
    QString puntosEA, puntosDX, multiDX, multiMatricula, multiEA;
    bool distritos = false, numeral = false, distritosEA = false;
};

// The 28 lines of a definition.
QStringList write(const ContestDefinition &d);

// The bands found in a band line, in band order.
QStringList bandsIn(const QString &line);
// The modes found in a mode line, in search order ("DVOICE" read as "DIGITALVOICE");
// the re-read after writing searches only the picker's ten modes.
QStringList modesIn(const QString &line, bool pickerModesOnly = false);

// What a definition's lines say, in the order the expedition window applies them. The
// reading stops at the first of lines 7, 9, 11, 13, 15, 17 that is empty (the file is no
// definition: `Incompatible`) or not a whole number (`NotANumber`); what came before the
// stop is kept, what comes after it is left unset.
struct Reading
{
    enum class Stop { None, Incompatible, NotANumber };
    Stop stop = Stop::None;

    QString nombre;                   // line 1, read back after writing only
    std::optional<QStringList> bands; // unset: line 3 is empty (the default bands)
    std::optional<QStringList> modes; // unset: line 5 is empty (the default modes)
    QStringList values;               // lines 7, 9, 11, 13 up to the stop, each a number

    // Set from line 15 on (the reading got past the values and the districts).
    std::optional<bool> distritos;
    // Line 25: empty, "0", "1" or anything else.
    enum class EaChoice { Empty, Off, On, Other };
    EaChoice distritosEA = EaChoice::Empty;
    // Line 27 when it sorts after "0" (a plain character comparison), else "0"; it is the
    // Spanish-district multiplier only while that choice is available.
    QString multiEA;

    std::optional<bool> numeral; // line 17 (set when the reading is complete)
    QString mensaje;             // line 19, shown once the reading is complete
};

// Reads a definition's lines (a line beyond the end reads as empty). `readBack`: the
// re-read of a definition just written, which takes its name and searches only the
// picker's modes.
Reading read(const QStringList &lines, bool readBack = false);

} // namespace zvk::cso
