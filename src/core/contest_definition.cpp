/*
 * Builds and parses the 28-line contest definition text. write turns a ContestDefinition into
 * lines, with fixed guide texts between the values, and read walks the value lines back into a
 * Reading, stopping at the first numeric line that is empty or not a number. One shared band table
 * maps band names to file tokens in both directions, so tokenOf when writing and bandsIn when
 * reading agree. bandsIn accepts a token only where it is bounded by non-token characters. Modes
 * come from the picker list, widened by two more modes when searching a file that was not just
 * written.
 */
#include "core/contest_definition.h"

#include "platform/numbers.h"

#include <vector>

namespace zvk::cso {

// write reads this through fromUtf8, so its accented letters must stay UTF-8 in this source.
const char *const kMensaje =
    "Recuerde completar la configuración con el DME, el Indicativo y el Operador u Operadores. "
    "Además no olvide seleccionar Multi-operador o Multi-banda, si fuese preciso, asi como "
    "introducir intercambio si lo requiere la actividad...";

const std::vector<BandToken> &bandTokens()
{
    // Built once on first call and returned by reference; its order is the order bandsIn reports
    // bands in, and only 2M and 6MM have a token that differs from the name.
    static const std::vector<BandToken> t = {
        {"160M", "160M"}, {"80M", "80M"},   {"60M", "60M"},     {"40M", "40M"},   {"30M", "30M"},
        {"20M", "20M"},   {"17M", "17M"},   {"15M", "15M"},     {"12M", "12M"},   {"11M", "11M"},
        {"10M", "10M"},   {"6M", "6M"},     {"4M", "4M"},       {"2M", "2ME"},    {"70CM", "70CM"},
        {"23CM", "23CM"}, {"13CM", "13CM"}, {"6CM", "6CM"},     {"3CM", "3CM"},   {"1.5CM", "1.5CM"},
        {"6MM", "5MM"}};
    return t;
}

QStringList pickerBands()
{
    // The picker's order is not the file order: 60M comes last here but third in bandTokens.
    return {QStringLiteral("160M"), QStringLiteral("80M"),  QStringLiteral("40M"),  QStringLiteral("30M"),
            QStringLiteral("20M"),  QStringLiteral("17M"),  QStringLiteral("15M"),  QStringLiteral("12M"),
            QStringLiteral("11M"),  QStringLiteral("10M"),  QStringLiteral("6M"),   QStringLiteral("4M"),
            QStringLiteral("2M"),   QStringLiteral("70CM"), QStringLiteral("23CM"), QStringLiteral("13CM"),
            QStringLiteral("6CM"),  QStringLiteral("3CM"),  QStringLiteral("1.5CM"), QStringLiteral("6MM"),
            QStringLiteral("60M")};
}

QString tokenOf(const QString &band)
{
    // A linear scan by name; "2M" gives "2ME", and a name missing from the table comes back
    // unchanged ("9M" gives "9M").
    for (const BandToken &t : bandTokens())
        if (band == QLatin1String(t.band))
            return QString::fromLatin1(t.token);
    return band;
}

QStringList pickerModes()
{
    return {QStringLiteral("SSB"), QStringLiteral("CW"),  QStringLiteral("AM"),   QStringLiteral("FM"),
            QStringLiteral("RTTY"), QStringLiteral("PSK"), QStringLiteral("ROS"), QStringLiteral("SSTV"),
            QStringLiteral("FT8"), QStringLiteral("OTRO")};
}

QStringList searchedModes()
{
    QStringList m = pickerModes();
    // Appended after the picker's modes, so modesIn reports the picker's modes first.
    m << QStringLiteral("FT4") << QStringLiteral("DVOICE");
    return m;
}

QStringList write(const ContestDefinition &d)
{
    QStringList tokens;
    for (const QString &b : d.bands)
        tokens << tokenOf(b);
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Each value sits at the index its Line enumerator names (1, 3, 5, …, 22, 25, 27); adding or
    // dropping a guide line would shift every later value off the index read() expects. The flags
    // are "1" or "0", which read() tests with == 1.
    return {
        QStringLiteral("/////EN LINEA 2 INTRODUCIMOS NOMBRE DEL CONCURSO/////"),
        d.nombre,
        QStringLiteral("////EN LINEA 4 INTRODUCIMOS LAS BANDAS SEGUIDAS DE COMA////"),
        tokens.join(u','),
        QStringLiteral("////EN LINEA 6 INTRODUCIMOS LOS MODOS SEGUIDAS DE COMA////"),
        d.modes.join(u','),
        QStringLiteral("////EN LA LINEA 8 INTRODUCIMOS PUNTOS EA////"),
        d.puntosEA,
        QStringLiteral("////EN LINEA 10 INTRODUCIMOS PUNTOS DX////"),
        d.puntosDX,
        QStringLiteral("////EN LINEA 12 INTRODUCIMOS MULTIPLICADORES///"),
        d.multiDX,
        QStringLiteral("////EN LINEA 14 INTRODUCIMOS MULTIPLICADORES MATRICULAS SI LOS HUBIESE////"),
        d.multiMatricula,
        QStringLiteral("////EN LINEA 16 INTRODUCIMOS UN 1 SI LOS DISTRITOS DX VALEN COMO MULTIPLICADOR////"),
        flag(d.distritos),
        QStringLiteral("////EN LINEA 18 INTRODUCIMOS UN 1 SI UTILIZAMOS NUMERAL////"),
        flag(d.numeral),
        QStringLiteral("////EN LINEA 20 INTRODUCIMOS TEXTO PARA MOSTRAR UN MENSAJE DESPUES DE LA IMPORTACION////"),
        QString::fromUtf8(kMensaje),
        QStringLiteral("///EN LINEA 23 FACTOR DE CORRECCION EN CALCULO DE PUNTOS///"),
        QStringLiteral("///En ocasiones, debido a la complejidad de los concursos, ZVKDESKTOP necesita un "
                       "factor de corrección que multiplica el resultado de puntos por el factor para que "
                       "el cálculo sea lo más preciso posible.///"),
        QString(),
        QStringLiteral("////Este archivo de configuración debe guardarse con la extenxión .cso y en formato ANSI////"),
        QStringLiteral("///EN LINEA 26 INTRODUCIMOS UN 1 SI LOS DISTRITOS ESPAÑOLES VALEN COMO MULTIPLICADOR///"),
        flag(d.distritosEA),
        QStringLiteral("///EN LINEA 28 INTRODUCIMOS EL VALOR DEL MULTIPLICADOR DE LOS DISTRITOS ESPAÑOLES///"),
        d.multiEA,
    };
}

namespace {
// A character that can be part of a band token.
bool tokenChar(QChar c)
{
    // '.' counts as a token character so "1.5CM" is matched as one whole token.
    return c.isLetterOrNumber() || c == u'.';
}

bool standsAlone(const QString &line, const QString &token)
{
    // Tries every occurrence, moving on by one character each time. In "160M,60M" the token "60M"
    // first matches at 1, where the '1' before it rejects it; the match at 5 has ',' before it and
    // the end after it, so it counts.
    for (qsizetype at = line.indexOf(token); at >= 0; at = line.indexOf(token, at + 1)) {
        const qsizetype end = at + token.size();
        // Index 0 and the end of the line both count as boundaries, so a token at either edge of
        // the line can stand alone.
        const bool before = at == 0 || !tokenChar(line[at - 1]);
        const bool after = end >= line.size() || !tokenChar(line[end]);
        if (before && after)
            return true;
    }
    return false;
}
} // namespace

QStringList bandsIn(const QString &line)
{
    QStringList out;
    // Output follows the table's order rather than the line's, and a token repeated in the line
    // still gives its band once.
    for (const BandToken &t : bandTokens())
        if (standsAlone(line, QString::fromLatin1(t.token)))
            out << QString::fromLatin1(t.band);
    return out;
}

QStringList modesIn(const QString &line, bool pickerModesOnly)
{
    QStringList out;
    // Unlike bands, a mode counts wherever its name occurs as a substring; read() passes readBack
    // here, so a re-read skips FT4 and DVOICE.
    for (const QString &m : pickerModesOnly ? pickerModes() : searchedModes())
        if (line.contains(m))
            out << (m == u"DVOICE" ? QStringLiteral("DIGITALVOICE") : m);
    return out;
}

Reading read(const QStringList &lines, bool readBack)
{
    // Any index past the end reads as an empty line, so a short file stops at its first missing
    // value line as Incompatible.
    auto line = [&](int i) { return i < lines.size() ? lines.at(i) : QString(); };
    Reading r;
    // The number a value line holds; nullopt (with the stop set) when it holds none.
    auto number = [&](int i) -> std::optional<int> {
        // An empty line is tested before parsing, so it stops as Incompatible rather than
        // NotANumber.
        if (line(i).isEmpty()) {
            r.stop = Reading::Stop::Incompatible;
            return std::nullopt;
        }
        const std::optional<int> n = toInt32(line(i));
        if (!n)
            r.stop = Reading::Stop::NotANumber;
        return n;
    };

    if (readBack)
        r.nombre = line(Nombre);
    // bands stays unset only when the line is empty; a line with no known token gives a set but
    // empty list.
    if (!line(Bandas).isEmpty())
        r.bands = bandsIn(line(Bandas));
    if (!line(Modos).isEmpty())
        r.modes = modesIn(line(Modos), readBack);

    // The four values are checked in this order; a stop returns with the values read so far, each
    // kept as its original text.
    for (int n : {int(PuntosEA), int(PuntosDX), int(MultiDX), int(MultiMatricula)}) {
        if (!number(n))
            return r;
        r.values << line(n);
    }
    const std::optional<int> distritos = number(Distritos);
    if (!distritos)
        return r;
    // Any number other than 1, including 0 and 2, reads as false.
    r.distritos = *distritos == 1;

    const QString ea = line(DistritosEA);
    r.distritosEA = ea.isEmpty()  ? Reading::EaChoice::Empty
                    : ea == u"0" ? Reading::EaChoice::Off
                    : ea == u"1" ? Reading::EaChoice::On
                                 : Reading::EaChoice::Other;
    const QString mea = line(MultiEA);
    // An ordinal text comparison: "5" and "00" sort after "0" and are kept, while "-3" sorts
    // before it and becomes "0".
    r.multiEA = !mea.isEmpty() && QString::compare(mea, QStringLiteral("0")) > 0 ? mea : QStringLiteral("0");

    const std::optional<int> numeral = number(Numeral);
    if (!numeral)
        return r;
    r.numeral = *numeral == 1;
    r.mensaje = line(Mensaje);
    return r;
}

} // namespace zvk::cso
