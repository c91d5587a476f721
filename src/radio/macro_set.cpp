/*
 * Converts a MacroSet to and from its 48 text lines, with encodeMacroText and decodeMacroText
 * folding each text into a single line, and reads or writes the file through textfile. A colour
 * text is either one of sixteen names or "$" and hex in blue-green-red byte order, converted to
 * and from 0xRRGGBB. applyMacroTags takes the control tags out of a text, and sustituyemacros
 * expands its variables.
 */
#include "radio/macro_set.h"

#include "platform/text_file.h"

#include <QRegularExpression>

#include <algorithm>

namespace zvk::radio {

namespace {

struct NamedColour {
    const char *name;
    unsigned rgb;
};

// The sixteen colours of the editor's grid, in grid order.
constexpr std::array<NamedColour, 16> kColours{{
    {"clBlack", 0x000000}, {"clMaroon", 0x800000}, {"clGreen", 0x008000},
    {"clOlive", 0x808000}, {"clNavy", 0x000080},   {"clPurple", 0x800080},
    {"clTeal", 0x008080},  {"clSilver", 0xC0C0C0}, {"clGray", 0x808080},
    {"clRed", 0xFF0000},   {"clLime", 0x00FF00},   {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},  {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},
}};

} // namespace

QString encodeMacroText(const QString &text)
{
    QString t = text;
    // CR LF is folded before a lone CR, so "A\r\nB" holds one break, not two, and ends as
    // "A<BR>B<BR>"; empty text stays empty.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!t.isEmpty() && !t.endsWith(QLatin1Char('\n')))
        t += QLatin1Char('\n');
    t.replace(QLatin1Char('\n'), QLatin1String("<BR>"));
    return t;
}

QString decodeMacroText(const QString &line)
{
    QString t = line;
    t.replace(QLatin1String("<BR>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    return t;
}

QStringList macroSetLines(const MacroSet &set)
{
    QStringList lines;
    for (int i = 0; i < kMacroCount; ++i) {
        lines << set.captions[i] << encodeMacroText(set.texts[i]);
    }
    for (int i = 0; i < kMacroCount; ++i) {
        // Empty colours are written as a clSilver background and a clBlack caption colour, so each
        // of the 24 colour lines is non-empty.
        lines << (set.backgrounds[i].isEmpty() ? QStringLiteral("clSilver") : set.backgrounds[i])
              << (set.foregrounds[i].isEmpty() ? QStringLiteral("clBlack") : set.foregrounds[i]);
    }
    return lines;
}

MacroSetLoad applyMacroLines(const QStringList &lines, MacroSet &set, bool withColours)
{
    MacroSetLoad load;
    load.linesRead = int(lines.size());
    for (int i = 0; i < kMacroCount; ++i) {
        if (2 * i < lines.size())
            set.captions[i] = lines[2 * i];
        if (2 * i + 1 < lines.size())
            set.texts[i] = decodeMacroText(lines[2 * i + 1]);
        if (withColours) {
            if (24 + 2 * i < lines.size())
                set.backgrounds[i] = lines[24 + 2 * i];
            if (25 + 2 * i < lines.size())
                set.foregrounds[i] = lines[25 + 2 * i];
        }
    }
    // A 30-line file with colours sets all captions and texts and the colours of macros 0..2, yet
    // is reported incomplete (30 of 48); without colours, 24 lines suffice.
    load.complete = lines.size() >= (withColours ? kMacroFileLines : 2 * kMacroCount);
    if (!load.complete)
        load.error = QStringLiteral("El archivo de macros solo tiene %1 líneas de %2")
                         .arg(lines.size())
                         .arg(withColours ? kMacroFileLines : 2 * kMacroCount);
    return load;
}

MacroSetLoad readMacroSet(const QString &path, MacroSet &set, bool withColours)
{
    QString error;
    const auto lines = textfile::readLines(path, &error);
    if (!lines) {
        MacroSetLoad load;
        // The set is untouched, and linesRead stays 0.
        load.error = error.isEmpty() ? QStringLiteral("No se puede leer %1").arg(path) : error;
        return load;
    }
    return applyMacroLines(*lines, set, withColours);
}

bool writeMacroSet(const QString &path, const MacroSet &set, QString *error)
{
    return textfile::writeAtomic(path, textfile::joinCrLf(macroSetLines(set)), error);
}

int macroColourIndex(const QString &name)
{
    // Names are compared exactly, letter case included; an unknown name falls to index 0, clBlack.
    for (int i = 0; i < int(kColours.size()); ++i)
        if (name == QLatin1String(kColours[i].name))
            return i;
    return 0;
}

QString macroColourName(int index)
{
    if (index < 0 || index >= int(kColours.size()))
        index = 0;
    return QLatin1String(kColours[index].name);
}

bool macroColourRgb(const QString &text, unsigned *rgb)
{
    for (const auto &c : kColours) {
        if (text == QLatin1String(c.name)) {
            *rgb = c.rgb;
            return true;
        }
    }
    static const QRegularExpression hex(QStringLiteral("^\\$([0-9A-Fa-f]{1,8})$"));
    const auto m = hex.match(text);
    if (!m.hasMatch())
        return false;
    // Up to eight hex digits fit an unsigned. The low byte is red and the third byte blue, so
    // "$000000FF" gives 0xFF0000, and the top byte is dropped.
    const unsigned bgr = m.captured(1).toUInt(nullptr, 16);
    *rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    return true;
}

QString macroColourText(unsigned rgb)
{
    rgb &= 0xFFFFFF;
    for (const auto &c : kColours)
        if (c.rgb == rgb)
            return QLatin1String(c.name);
    // The same byte swap in reverse, padded to eight digits: 0x123456 with no name becomes
    // "$00563412".
    const unsigned bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

int autoTimeSeconds(const QString &text)
{
    bool ok = false;
    // " 25 " gives 20, "0" or "-3" gives 1, and "abc" or empty text gives kAutoTimeDefault.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return kAutoTimeDefault;
    return std::clamp(value, 1, kAutoTimeMax);
}

MacroTags applyMacroTags(QString &text, bool repeating)
{
    MacroTags tags;
    const auto take = [&text](const char *tag) {
        if (!text.contains(QLatin1String(tag), Qt::CaseSensitive))
            return false;
        text.remove(QLatin1String(tag), Qt::CaseInsensitive);
        return true;
    };
    tags.clearContact = take("<LIMPIA>");
    if (repeating) {
        if (text.contains(QLatin1String("<AUTO>"), Qt::CaseSensitive)) {
            text.replace(QLatin1String("<AUTO>"), QLatin1String("<RX>"), Qt::CaseInsensitive);
            tags.armRepeat = true;
        }
    } else {
        text.remove(QLatin1String("<AUTO>"), Qt::CaseInsensitive);
    }
    // <AUTO> is handled before <RX> is looked for, so in the repeating macro the <RX> it was
    // turned into sets requestRx.
    tags.startTx = take("<TX>");
    tags.requestRx = take("<RX>");
    return tags;
}

QString sustituyemacros(const QString &text, const MacroValues &v)
{
    // The replacements run in this order over the growing text, so a value that holds a tag later
    // in the list is expanded too, while tags earlier in the list are left as they are.
    const QList<std::pair<const char *, QString>> steps{
        {"<MIINDI>", v.ownCall},
        {"<INDI>", v.workedCall},
        {"<SIGNAL>", v.signal},
        {"<REFERENCIA>", v.logName},
        {"<LOCATOR>", v.locator},
        {"<MINOMBRE>", v.ownName},
        {"<FRECUENCIA>", v.frequency},
        {"<BANDA>", v.band},
        {"<SOFTWARE>", QStringLiteral("ZVK Desktop")},
        {"<VERSION>", v.version},
        {"<FECHA>", v.now.date().toString(QStringLiteral("dd/MM/yyyy"))},
        {"<HORA>", v.now.time().toString(QStringLiteral("HH:mm:ss"))},
        {"<SUNOMBRE>", v.workedName},
        {"<NUMERAL>", QString::number(v.contactNumber)},
        {"<INTER>", v.exchange},
    };
    QString out = text;
    for (const auto &[tag, value] : steps)
        out.replace(QLatin1String(tag), value, Qt::CaseInsensitive);
    return out;
}

} // namespace zvk::radio
