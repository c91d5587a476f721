#pragma once
// The twelve digital-mode macros and their .zvm file: one value per line, 48 lines —
// caption and text of each macro (lines 0..23, text line breaks stored as "<BR>"), then the
// background and caption colour names of each macro button (lines 24..47).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

namespace zvk::radio {

inline constexpr int kMacroCount = 12;
inline constexpr int kMacroFileLines = 48;

struct MacroSet {
    std::array<QString, kMacroCount> captions;
    std::array<QString, kMacroCount> texts; // with real line breaks ("\r\n")
    std::array<QString, kMacroCount> backgrounds{};
    std::array<QString, kMacroCount> foregrounds{};
};

// A macro text as one file line: every CR LF (or lone LF/CR) becomes "<BR>"; a non-empty
// text is given its final line break first, so it always ends in "<BR>".
QString encodeMacroText(const QString &text);
// The reverse: every "<BR>", in any letter case, becomes CR LF.
QString decodeMacroText(const QString &line);

// The 48 lines of a set.
QStringList macroSetLines(const MacroSet &set);

struct MacroSetLoad {
    int linesRead = 0;      // lines the file held (0 when it could not be read)
    bool complete = false;  // all 48 lines were there
    QString error;          // why not, when not complete
};
// Applies the lines that are there onto `set`: captions and texts from lines 0..23 and,
// when `withColours`, colours from lines 24..47; values a short file lacks keep what `set`
// held. Reports whether captions and texts were all there.
MacroSetLoad applyMacroLines(const QStringList &lines, MacroSet &set, bool withColours);

// Reads a .zvm file onto `set` (as applyMacroLines); a missing or unreadable file leaves
// `set` as it was and says why.
MacroSetLoad readMacroSet(const QString &path, MacroSet &set, bool withColours = true);
// Writes the 48 lines through a temporary file, so a failure leaves the old file whole.
bool writeMacroSet(const QString &path, const MacroSet &set, QString *error = nullptr);

// Index 0..15 of a standard colour name in the editor's colour grid; any other name gives 0.
int macroColourIndex(const QString &name);
// The colour name of a grid index (out of range: "clBlack").
QString macroColourName(int index);
// The RGB value (0xRRGGBB) of a colour text: a standard name or "$00BBGGRR"; false when the
// text is not a colour.
bool macroColourRgb(const QString &text, unsigned *rgb);
// The colour text of an RGB value (0xRRGGBB): its standard name when it has one, otherwise
// "$" and eight hexadecimal digits in 00BBGGRR order.
QString macroColourText(unsigned rgb);

// What the macro variables expand to.
struct MacroValues {
    QString ownCall;       // <MIINDI>
    QString workedCall;    // <INDI>
    QString signal;        // <SIGNAL>
    QString logName;       // <REFERENCIA>
    QString locator;       // <LOCATOR>
    QString ownName;       // <MINOMBRE>
    QString frequency;     // <FRECUENCIA>
    QString band;          // <BANDA>
    QString version;       // <VERSION> (a blank then the version, or empty)
    QDateTime now;         // <FECHA>, <HORA>
    QString workedName;    // <SUNOMBRE>
    int contactNumber = 0; // <NUMERAL>
    QString exchange;      // <INTER>
};

// The repeat period of macro 1 from the editor's AUTO TIME text: a number is held to
// 1..20 seconds, anything else (empty, letters) gives the default of 10.
inline constexpr int kAutoTimeDefault = 10;
inline constexpr int kAutoTimeMax = 20;
int autoTimeSeconds(const QString &text);

// What a macro's control tags ask for, once they are taken out of its text.
struct MacroTags {
    bool clearContact = false; // <LIMPIA>
    bool armRepeat = false;    // <AUTO> in the repeating macro
    bool startTx = false;      // <TX>
    bool requestRx = false;    // <RX> (or <AUTO>)
};
// Takes the control tags out of `text`. A tag counts only written in capitals; once it
// counts, every occurrence in any letter case goes. `repeating` is true for macro 1, where
// <AUTO> becomes <RX> and arms the repeat; elsewhere every <AUTO> is dropped.
MacroTags applyMacroTags(QString &text, bool repeating);

// Replaces every variable, ignoring letter case, step by step in a fixed order.
QString sustituyemacros(const QString &text, const MacroValues &values);

} // namespace zvk::radio
