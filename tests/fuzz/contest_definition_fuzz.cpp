// Reading a contest definition file (.cso) as the expedition window imports it: its lines,
// the bands and modes found in lines 3 and 5, the values read as numbers. The bands found
// are known bands in band order, each once, each standing on its own in the line; the
// modes are known modes; the reading keeps the values before its stop only; and a
// definition written from what was read reads back to the same bands and modes.
#include "core/contest_definition.h"
#include "fuzz/fuzz_support.h"
#include "platform/numbers.h"
#include "platform/text_file.h"

using namespace zvk;

namespace {

QString lineOf(const QStringList &lines, int i)
{
    return i < lines.size() ? lines.at(i) : QString();
}

// Whether `token` appears in `line` with no letter, digit or '.' right before or after it.
bool plainStandsAlone(const QString &line, const QString &token)
{
    auto tokenChar = [](QChar c) { return c.isLetterOrNumber() || c == u'.'; };
    for (qsizetype at = 0; at + token.size() <= line.size(); ++at) {
        if (QStringView(line).mid(at, token.size()) != token)
            continue;
        const qsizetype end = at + token.size();
        if ((at == 0 || !tokenChar(line[at - 1])) && (end >= line.size() || !tokenChar(line[end])))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = textfile::splitLines(cp1252::decodeAuto(fuzz::bytesOf(data, size)));

    const QString bandLine = lineOf(lines, cso::Bandas);
    const QStringList bands = cso::bandsIn(bandLine);
    QStringList expected;
    for (const cso::BandToken &t : cso::bandTokens())
        if (plainStandsAlone(bandLine, QString::fromLatin1(t.token)))
            expected << QString::fromLatin1(t.band);
    FUZZ_CHECK_MSG(bands == expected, bands.join(u',') + QStringLiteral(" / ") + expected.join(u','));

    const QString modeLine = lineOf(lines, cso::Modos);
    const QStringList modes = cso::modesIn(modeLine);
    const QStringList pickerOnly = cso::modesIn(modeLine, true);
    const QStringList known = cso::pickerModes() + QStringList{QStringLiteral("FT4"), QStringLiteral("DIGITALVOICE")};
    for (const QString &m : modes)
        FUZZ_CHECK(known.contains(m));
    for (const QString &m : pickerOnly)
        FUZZ_CHECK(cso::pickerModes().contains(m) && modes.contains(m));

    for (int n : {int(cso::PuntosEA), int(cso::PuntosDX), int(cso::MultiDX), int(cso::MultiMatricula),
                  int(cso::Distritos), int(cso::Numeral), int(cso::MultiEA)})
        (void)toInt32(lineOf(lines, n));

    // The reading stops at its first empty or non-number value line, and keeps only what
    // came before.
    for (bool readBack : {false, true}) {
        const cso::Reading r = cso::read(lines, readBack);
        FUZZ_CHECK(r.values.size() <= 4);
        for (const QString &v : r.values)
            FUZZ_CHECK(toInt32(v).has_value());
        FUZZ_CHECK(!r.distritos || r.values.size() == 4);
        FUZZ_CHECK(!r.numeral || r.distritos);
        FUZZ_CHECK((r.stop == cso::Reading::Stop::None) == r.numeral.has_value());
        FUZZ_CHECK(r.bands.has_value() == !bandLine.isEmpty());
    }

    cso::ContestDefinition d;
    d.nombre = lineOf(lines, cso::Nombre);
    d.bands = bands;
    d.modes = pickerOnly;
    d.puntosEA = lineOf(lines, cso::PuntosEA);
    d.distritos = toInt32(lineOf(lines, cso::Distritos)) == 1;
    const QStringList written = cso::write(d);
    FUZZ_CHECK(written.size() == cso::kLines);
    const QStringList reread = textfile::splitLines(cp1252::decode(textfile::joinCrLf(written)));
    FUZZ_CHECK(cso::bandsIn(lineOf(reread, cso::Bandas)) == bands);
    FUZZ_CHECK(cso::modesIn(lineOf(reread, cso::Modos), true) == pickerOnly);
    return 0;
}
