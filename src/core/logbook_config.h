#pragma once
// The log-book configuration file NAME.zde: exactly 101 lines (0..100), CR LF endings,
// Windows-1252 without a byte-order mark; a line that holds nothing meaningful holds "--".
//
//   0 name (also the base name of NAME.zde and NAME.zvd)   1 municipality (DME)
//   2 station call      3 number of operators n            4..13 operators, "--" beyond n
//  14 contest mode "Si"/"No"   15 points EA   16 points DX   17 DX multiplier value
//  18 province multiplier value   19 special multiplier call   20 own exchange
//     ("numeral", the exchange text, or empty)   21 points of the special call
//  22 multi-operator "1"/"0"   23 multi-band   24 call-area districts are multipliers
//  26..32 score row "B" (bands of score columns 1..7)
//  34..41 score row "P" (points of columns 1..7, then the total)
//  43..50 score row "M" (multipliers of columns 1..7, then the total)
//  52..72 the log's band list   74..83 the first 10 modes   84 correction factor (or "--")
//  90 Spanish districts are multipliers "1"/"0"   91 Spanish-district multiplier value
//  every other line "--".
//
// One LogBookConfig object holds the open log's lines and path for as long as the log is
// open; every writer changes its lines and saves it through save(), the only writer.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace zvk {
class StringGrid;

// The 21 bands and the 12 modes a log book starts with.
const QStringList &defaultBands();
const QStringList &defaultModes();
inline constexpr const char *kDefaultBand = "40M";
inline constexpr const char *kDefaultMode = "SSB";

namespace zde {
inline constexpr int kLines = 101;
inline constexpr const char *kEmpty = "--";
enum Line : int {
    Nombre = 0, Municipio = 1, Indicativo = 2, NumOperadores = 3, PrimerOperador = 4,
    Concurso = 14, PuntosEA = 15, PuntosDX = 16, MultiDX = 17, MultiMatricula = 18,
    IndicativoMulti = 19, Intercambio = 20, IndicativoPuntos = 21, MultiOperador = 22,
    MultiBanda = 23, Distritos = 24, ScoreBands = 26, ScorePoints = 34, ScoreMultipliers = 43,
    PrimeraBanda = 52, PrimerModo = 74, FactorCorreccion = 84, DistritosEA = 90, MultiEA = 91
};
inline constexpr int kMaxOperators = 10;
inline constexpr int kMaxBands = 21;
inline constexpr int kMaxModes = 10;
// The largest configuration file read (open, restore, downloads): some 101 short lines.
inline constexpr qint64 kMaxFileBytes = 4LL * 1024 * 1024;
} // namespace zde

// What the expedition window holds when "C&rear" is pressed (texts exactly as typed).
struct ExpeditionSettings
{
    QString nombre, municipio, indicativo;
    QStringList operadores;     // in list order, at most 10 are stored
    QString concurso;           // "Si" turns contest mode on; any other text is stored as is
    QString puntosEA, puntosDX, multiDX, multiMatricula, multiEA; // combo texts
    QString indicativoMulti, indicativoPuntos;                    // hidden fields
    QString intercambio;        // the exchange field
    bool numeral = false;       // the exchange is the contact's serial number
    bool multiOperador = false, multiBanda = false, distritos = false, distritosEA = false;

    bool isContest() const { return concurso == QStringLiteral("Si"); }
    // The own exchange as stored: "numeral" when ticked, else the exchange field.
    QString exchange() const { return numeral ? QStringLiteral("numeral") : intercambio; }
};

// The main window's contest state, set from a new log's window or an opened file.
struct ContestState
{
    QString puntosea = QStringLiteral("0"), puntosdx = QStringLiteral("0"),
            multidx = QStringLiteral("0"), multimatricula = QStringLiteral("0"),
            multiea = QStringLiteral("0");
    QString indicativomulti, indicativopuntos, intercambio;
    int multioperador = 0, multibanda = 0, distritos = 0, distritosea = 0;

    static ContestState fromSettings(const ExpeditionSettings &s);
};

class LogBookConfig
{
public:
    static constexpr const char *kNoPath = "---";

    // Lines. Reading past the end gives the empty text; writing a line past the end first
    // pads the lines with "--"; a line number outside 0..100 is ignored.
    int lineCount() const { return int(m_lines.size()); }
    QString line(int i) const;
    void setLine(int i, const QString &text);
    const QStringList &lines() const { return m_lines; }
    void setLines(QStringList lines) { m_lines = std::move(lines); }
    void clearLines() { m_lines.clear(); }
    // 101 lines of "--".
    void fillBlank();

    // Path of the .zde; kNoPath while none is set.
    const QString &path() const { return m_path; }
    void setPath(const QString &p) { m_path = p.isEmpty() ? QString::fromLatin1(kNoPath) : p; }
    bool hasPath() const { return m_path != QLatin1String(kNoPath); }
    // The grid file's path: the .zde path without its last three characters + "zvd".
    QString rutazvd() const;

    // The file's bytes: exactly 101 lines (padded with "--"; lines a longer file had past
    // line 100 are not written), each followed by CR LF.
    QByteArray serialize() const;
    // The one writer: saves the lines to path() atomically.
    bool save(QString *error = nullptr) const;
    // Reads a file's lines (no padding). nullopt when it cannot be read.
    static std::optional<QStringList> read(const QString &path, QString *error = nullptr);

    // Fills the lines of a new log book (lines 0..24, 90, 91, the band and mode lists and
    // the correction factor when not 0) over 101 lines of "--".
    void create(const ExpeditionSettings &s, const QStringList &bands, const QStringList &modes,
                double fc);

    // The score table (rows B, P, M of the score grid) into lines 26..50: row 0 of
    // columns 1..7, rows 1 and 2 of columns 1..8; an empty cell becomes an empty line.
    void storeScoreTable(const StringGrid &table);
    // Lines 26..50 into the score grid (the opposite of storeScoreTable).
    void loadScoreTable(StringGrid &table) const;

    // Readings used when a log is opened.
    bool isContest() const;   // line 14, blanks removed, is "Si"
    ContestState contestState() const;
    // The band list (lines 52..72 without "--"), or the 21 defaults when line 52 is "--"
    // or empty.
    QStringList bandList() const;
    // Line 84 as a number; 0 when it is not one.
    double correctionFactor() const;

private:
    QStringList m_lines;
    QString m_path = QString::fromLatin1(kNoPath);
};

} // namespace zvk
