#pragma once
// The QSL card overprint settings and their file printqsl.prt.
//
// File: one value per line, CR LF, Windows-1252, no byte-order mark. Lines (0-based):
//   0-35   twelve fixed fields (own call, Para, Fecha, UTC, Banda, Modo, RST, Operador,
//          TNX, PSE, note 1, note 2), three lines each: vertical, horizontal, shown
//   36     checker vertical; 37, 38 a run of dots, never read
//   39     card picture file; 40 own-call size; 41 other-fields size; 42 font index;
//   43     bold; 44-46 note 1 text, width, size; 47-49 note 2 text, width, size
//   50, 51 checker horizontal, shown
//   52-55  custom 1: text, vertical, horizontal, shown
//   56-59  custom 2: horizontal, vertical, text, shown   (horizontal first)
//   60-63  custom 3: text, vertical, horizontal, shown
//   64, 65 card offset Y, X; 66 card size index; 67 "Para" size; 68 colour index
//   69     eQSL switch; 70, 71 designer left, top; 72, 73 canvas left, top
// The designer's buttons write lines 0-68; closing the designer writes all 74.
// Switches are written "-1"/"0"; any whole number other than 0 and "True" (any case)
// read as on, "0" and "False" as off. Numbers are kept as their texts, as the designer's
// fields hold them.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace zvk::qsl {

inline constexpr int kButtonLines = 69;
inline constexpr int kCloseLines = 74;

// What a card can hold. Positions, note widths and the card offsets are canvas pixels
// within ±kMaxPixels; text sizes are points within ±kMaxPoints (the arrow keys may take a
// size below zero: it draws at the smallest size); window places lie within
// ±kMaxWindowPlace. A line beyond them is damaged and takes its default.
inline constexpr int kMaxPixels = 10000;
inline constexpr int kMaxPoints = 1000;
inline constexpr int kMaxWindowPlace = 100000;

struct FieldPlace
{
    QString vertical = QStringLiteral("0");
    QString horizontal = QStringLiteral("0");
    bool shown = false;

    bool operator==(const FieldPlace &) const = default;
};

enum Fixed { MiIndicativo, Para, Fecha, Utc, Banda, Modo, Rst, Operador, Tnx, Pse, Nota1, Nota2, kFixedCount };

struct QslSettings
{
    std::array<FieldPlace, kFixedCount> fixed{};
    FieldPlace checker;
    std::array<FieldPlace, 3> custom{};
    std::array<QString, 3> customText{QStringLiteral("Personalizado"), QStringLiteral("Personalizado"),
                                      QStringLiteral("Personalizado")};
    QString picture;
    QString ownCallSize = QStringLiteral("8");
    QString otherSize = QStringLiteral("8");
    int fontIndex = 0; // 0 Tahoma, 1 Times New Roman, 2 Courier New
    bool bold = false;
    QString note1Text, note1Width = QStringLiteral("200"), note1Size = QStringLiteral("8");
    QString note2Text, note2Width = QStringLiteral("200"), note2Size = QStringLiteral("8");
    QString offsetY = QStringLiteral("0"), offsetX = QStringLiteral("0");
    int cardSize = 0;   // 0 "90x140 mm", 1 "100x150 mm"
    QString paraSize = QStringLiteral("8");
    int colorIndex = 2; // 0 black, 1 white, 2 red
    bool eqsl = false;
    // Window places (only in a file written when the designer closes).
    std::optional<QPoint> designerPos, canvasPos;

    bool operator==(const QslSettings &) const = default;
};

// Which writer wrote the file: it decides the dots of lines 37 and 38.
enum class Writer { Guardar, Cerrar, Seleccionar, Imprimir, CierreDisenador, Exportar };

// Lines 0-68 (69 lines), or all 74 when `withWindowState` (closing the designer).
QStringList toLines(const QslSettings &s, Writer writer, bool withWindowState);
bool writeFile(const QString &path, const QslSettings &s, Writer writer, bool withWindowState,
               QString *error = nullptr);

struct ReadResult
{
    QslSettings settings;
    bool readable = false;
    QString error;                 // why the file could not be read
    std::vector<int> damagedLines; // missing or faulty lines 0-68, given their defaults
    bool hasWindowState = false;   // lines 69-73 were present and sound

    bool damaged() const { return !damagedLines.empty(); }
    // The operator's message naming the file and the faulty lines; empty when sound.
    QString problem(const QString &path) const;
};

// Reads a settings file. A missing or faulty line (a switch or index that does not read,
// a position, size or width that is not a whole number or lies beyond what a card can
// hold) takes its default; an empty
// number takes its default without counting as damage. Lines 69-73 are taken only when
// all five are present and sound.
ReadResult readLines(const QStringList &lines);
ReadResult readFile(const QString &path);

// The switch rule: nullopt when the text is neither a whole number nor True/False.
std::optional<bool> readSwitch(const QString &text);

} // namespace zvk::qsl
