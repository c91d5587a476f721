/*
 * Converts the QSL overprint settings to and from the lines of printqsl.prt. toLines appends the
 * values in file order, with dot runs chosen by the writer and the five window-state lines only on
 * request, and writeFile joins them with CR LF and writes atomically. readLines walks the same
 * line indices through a Reader that fills a default-built QslSettings and records the index of
 * each line it cannot use. readFile wraps the disk read around it, and ReadResult::problem turns
 * the outcome into the operator's message.
 */
#include "printing/qsl/qsl_settings.h"

#include "platform/numbers.h"
#include "platform/text_file.h"

namespace zvk::qsl {
namespace {

// Switches go out as "-1" for on and "0" for off; readSwitch reads both back, since any non-zero
// whole number counts as on.
QString sw(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

// The dot counts depend only on the writer and are never read back. Guardar and Exportar give 26
// and 27 dots, and either close gives 23 and 23. The return after the switch covers a value
// outside the listed enumerators.
std::pair<int, int> dots(Writer w)
{
    switch (w) {
    case Writer::Guardar: return {26, 27};
    case Writer::Seleccionar: return {21, 24};
    case Writer::Imprimir: return {28, 28};
    case Writer::Exportar: return {26, 27};
    case Writer::Cerrar:
    case Writer::CierreDisenador: return {23, 23};
    }
    return {23, 23};
}

// One line of the file and where it goes in the settings.
enum class Kind { Number, Signed, Switch, Index, Text, Ignored };

// Holds references to the caller's lines and result, so it must not outlive either. Each method
// sets its field only when the line reads; otherwise the field keeps the default it already had,
// and the line index is added to damagedLines.
struct Reader
{
    const QStringList &lines;
    ReadResult &r;

    // An index at or past the list's size means the file ended early, and that counts as damage.
    bool present(int i) const { return i < lines.size(); }
    void damage(int i) { r.damagedLines.push_back(i); }

    // A present but empty line leaves the default without damage. Otherwise the text must read as
    // a 32-bit integer within ±limit and is stored exactly as written. For example, with pixels
    // (limit 10000) "250" is kept, while "10001" or "abc" is damage.
    void number(int i, QString &field, int limit)
    {
        if (!present(i)) {
            damage(i);
            return;
        }
        const QString &t = lines[i];
        if (t.isEmpty())
            return; // empty: the default stays
        const auto v = toInt32(t);
        if (v && *v >= -limit && *v <= limit)
            field = t;
        else
            damage(i);
    }
    void pixels(int i, QString &field) { number(i, field, kMaxPixels); }
    void points(int i, QString &field) { number(i, field, kMaxPoints); }
    // Goes through readSwitch, so "True", "-1" or "5" set the flag on and "0" or "FALSE" set it
    // off; any other text is damage.
    void flag(int i, bool &field)
    {
        if (!present(i)) {
            damage(i);
            return;
        }
        if (const auto v = readSwitch(lines[i]))
            field = *v;
        else
            damage(i);
    }
    // Accepts 0 to count - 1. For example, the font index with count 3 takes 0, 1 or 2 and treats
    // 3 or -1 as damage.
    void index(int i, int &field, int count)
    {
        if (!present(i)) {
            damage(i);
            return;
        }
        const auto v = toInt32(lines[i]);
        if (v && *v >= 0 && *v < count)
            field = *v;
        else
            damage(i);
    }
    // Any text is taken, even an empty one; only a missing line is damage.
    void text(int i, QString &field)
    {
        if (present(i))
            field = lines[i];
        else
            damage(i);
    }
    // Reads one field's vertical, horizontal and shown lines. Custom 2 does not use this because
    // its file order starts with horizontal.
    void place(int v, int h, int s, FieldPlace &p)
    {
        pixels(v, p.vertical);
        pixels(h, p.horizontal);
        flag(s, p.shown);
    }
};

} // namespace

// The words are checked before numbers, so "True" and "False" in any case read; anything else must
// be a whole number, with non-zero meaning on.
std::optional<bool> readSwitch(const QString &text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto n = toWholeNumber(text))
        return *n != 0;
    return std::nullopt;
}

// The append order is the file layout and must match the indices readLines uses; for example,
// custom[1] writes horizontal, vertical, then its text. The result is 69 lines (kButtonLines), or
// 74 (kCloseLines) with the window state.
QStringList toLines(const QslSettings &s, Writer writer, bool withWindowState)
{
    QStringList l;
    for (const FieldPlace &p : s.fixed)
        l << p.vertical << p.horizontal << sw(p.shown);
    l << s.checker.vertical;
    const auto [d1, d2] = dots(writer);
    l << QString(d1, u'.') << QString(d2, u'.');
    l << s.picture << s.ownCallSize << s.otherSize << QString::number(s.fontIndex) << sw(s.bold);
    l << s.note1Text << s.note1Width << s.note1Size << s.note2Text << s.note2Width << s.note2Size;
    l << s.checker.horizontal << sw(s.checker.shown);
    l << s.customText[0] << s.custom[0].vertical << s.custom[0].horizontal << sw(s.custom[0].shown);
    l << s.custom[1].horizontal << s.custom[1].vertical << s.customText[1] << sw(s.custom[1].shown);
    l << s.customText[2] << s.custom[2].vertical << s.custom[2].horizontal << sw(s.custom[2].shown);
    l << s.offsetY << s.offsetX << QString::number(s.cardSize) << s.paraSize << QString::number(s.colorIndex);
    // An unset designer or canvas position is written as 0, 0.
    if (withWindowState) {
        const QPoint d = s.designerPos.value_or(QPoint());
        const QPoint c = s.canvasPos.value_or(QPoint());
        l << sw(s.eqsl) << QString::number(d.x()) << QString::number(d.y()) << QString::number(c.x())
          << QString::number(c.y());
    }
    return l;
}

bool writeFile(const QString &path, const QslSettings &s, Writer writer, bool withWindowState, QString *error)
{
    return textfile::writeAtomic(path, textfile::joinCrLf(toLines(s, writer, withWindowState)), error);
}

ReadResult readLines(const QStringList &lines)
{
    ReadResult r;
    r.readable = true;
    QslSettings &s = r.settings;
    Reader in{lines, r};
    for (int f = 0; f < kFixedCount; ++f)
        in.place(3 * f, 3 * f + 1, 3 * f + 2, s.fixed[size_t(f)]);
    in.pixels(36, s.checker.vertical);
    in.text(39, s.picture);
    in.points(40, s.ownCallSize);
    in.points(41, s.otherSize);
    in.index(42, s.fontIndex, 3);
    in.flag(43, s.bold);
    in.text(44, s.note1Text);
    in.pixels(45, s.note1Width);
    in.points(46, s.note1Size);
    in.text(47, s.note2Text);
    in.pixels(48, s.note2Width);
    in.points(49, s.note2Size);
    in.pixels(50, s.checker.horizontal);
    in.flag(51, s.checker.shown);
    in.text(52, s.customText[0]);
    in.place(53, 54, 55, s.custom[0]);
    in.pixels(56, s.custom[1].horizontal);
    in.pixels(57, s.custom[1].vertical);
    in.text(58, s.customText[1]);
    in.flag(59, s.custom[1].shown);
    in.text(60, s.customText[2]);
    in.place(61, 62, 63, s.custom[2]);
    in.pixels(64, s.offsetY);
    in.pixels(65, s.offsetX);
    in.index(66, s.cardSize, 2);
    in.points(67, s.paraSize);
    in.index(68, s.colorIndex, 3);
    // An empty custom text, which text() stores as it stands, falls back to "Personalizado".
    for (QString &t : s.customText)
        if (t.isEmpty())
            t = QStringLiteral("Personalizado");
    // Keeps the damaged indices ascending for the message problem builds.
    std::sort(r.damagedLines.begin(), r.damagedLines.end());

    // The window state is taken only when all five lines exist, the switch reads and every place
    // lies within ±kMaxWindowPlace. Otherwise eqsl and both positions keep their defaults, and
    // this is not counted as damage.
    if (lines.size() >= kCloseLines) {
        const auto e = readSwitch(lines[69]);
        std::array<std::optional<int>, 4> p;
        for (int i = 0; i < 4; ++i) {
            p[size_t(i)] = toInt32(lines[70 + i]);
            if (p[size_t(i)] && (*p[size_t(i)] < -kMaxWindowPlace || *p[size_t(i)] > kMaxWindowPlace))
                p[size_t(i)].reset();
        }
        if (e && p[0] && p[1] && p[2] && p[3]) {
            s.eqsl = *e;
            s.designerPos = QPoint(*p[0], *p[1]);
            s.canvasPos = QPoint(*p[2], *p[3]);
            r.hasWindowState = true;
        }
    }
    return r;
}

// When the file cannot be read, the result keeps readable false, default settings and the read
// error.
ReadResult readFile(const QString &path)
{
    QString error;
    const auto lines = textfile::readLines(path, &error);
    if (!lines) {
        ReadResult r;
        r.error = error;
        return r;
    }
    return readLines(*lines);
}

// Line numbers are shown 1-based, and more than 12 are cut to the first 12 followed by "...". For
// example, damaged indices 0 and 40 show as "1, 41".
QString ReadResult::problem(const QString &path) const
{
    if (!readable)
        return QStringLiteral("No se puede leer el fichero de ajustes PrintQSL %1: %2").arg(path, error);
    if (damagedLines.empty())
        return {};
    QStringList nums;
    for (int i : damagedLines)
        nums << QString::number(i + 1);
    if (nums.size() > 12)
        nums = nums.mid(0, 12) << QStringLiteral("...");
    return QStringLiteral("El fichero de ajustes PrintQSL %1 está dañado (líneas %2): esos valores "
                          "toman su valor por defecto.")
        .arg(path, nums.join(QStringLiteral(", ")));
}

} // namespace zvk::qsl
