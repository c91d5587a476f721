/*
 * Provides the default band and mode lists, the contest state built from expedition settings, and
 * the reading and writing of the .zde lines. Lines are held in m_lines and indexed by zde::Line.
 * line() bounds every read, and setLine() pads with "--" up to the line it writes. create() starts
 * from fillBlank(), so any line it does not set stays "--". serialize() pads or trims to exactly
 * 101 lines before save() writes them atomically. read() only decodes and splits a file; the
 * caller stores the result with setLines().
 */
#include "core/logbook_config.h"

#include "platform/codepage.h"
#include "platform/numbers.h"
#include "platform/string_grid.h"
#include "platform/text_file.h"

namespace zvk {

const QStringList &defaultBands()
{
    // The list is built once, on the first call, and returned by reference from then on.
    static const QStringList b = {
        QStringLiteral("160M"), QStringLiteral("80M"),  QStringLiteral("60M"),   QStringLiteral("40M"),
        QStringLiteral("30M"),  QStringLiteral("20M"),  QStringLiteral("17M"),   QStringLiteral("15M"),
        QStringLiteral("12M"),  QStringLiteral("11M"),  QStringLiteral("10M"),   QStringLiteral("6M"),
        QStringLiteral("4M"),   QStringLiteral("2M"),   QStringLiteral("70CM"),  QStringLiteral("23CM"),
        QStringLiteral("13CM"), QStringLiteral("6CM"),  QStringLiteral("3CM"),   QStringLiteral("1.5CM"),
        QStringLiteral("6MM")};
    return b;
}

const QStringList &defaultModes()
{
    static const QStringList m = {
        QStringLiteral("SSB"), QStringLiteral("CW"),   QStringLiteral("AM"),  QStringLiteral("FM"),
        QStringLiteral("RTTY"), QStringLiteral("PSK"), QStringLiteral("ROS"), QStringLiteral("SSTV"),
        QStringLiteral("FT4"), QStringLiteral("FT8"),  QStringLiteral("DIGITALVOICE"),
        QStringLiteral("OTRO")};
    return m;
}

namespace {
QString flag(bool on)
{
    // Flags are stored as "1" or "0"; contestState() treats only an exact "1" as on.
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

ContestState ContestState::fromSettings(const ExpeditionSettings &s)
{
    ContestState c;
    c.puntosea = s.puntosEA;
    c.puntosdx = s.puntosDX;
    c.multidx = s.multiDX;
    c.multiea = s.multiEA;
    c.multimatricula = s.multiMatricula;
    c.indicativomulti = s.indicativoMulti;
    c.indicativopuntos = s.indicativoPuntos;
    c.intercambio = s.exchange();
    // The booleans become the int fields 1 or 0.
    c.multioperador = s.multiOperador ? 1 : 0;
    c.multibanda = s.multiBanda ? 1 : 0;
    c.distritos = s.distritos ? 1 : 0;
    c.distritosea = s.distritosEA ? 1 : 0;
    return c;
}

QString LogBookConfig::line(int i) const
{
    return i >= 0 && i < m_lines.size() ? m_lines.at(i) : QString();
}

void LogBookConfig::setLine(int i, const QString &text)
{
    // A line number outside 0..100 is ignored, even when m_lines holds more lines.
    if (i < 0 || i >= zde::kLines)
        return;
    while (m_lines.size() <= i)
        m_lines.append(QString::fromLatin1(zde::kEmpty));
    m_lines[i] = text;
}

void LogBookConfig::fillBlank()
{
    m_lines.clear();
    for (int i = 0; i < zde::kLines; ++i)
        m_lines.append(QString::fromLatin1(zde::kEmpty));
}

QString LogBookConfig::rutazvd() const
{
    if (!hasPath())
        return QString();
    // The last three characters are replaced whatever they are, so "x.zde" gives "x.zvd" and
    // "x.txt" also gives "x.zvd".
    return m_path.left(m_path.size() - 3) + QStringLiteral("zvd");
}

QByteArray LogBookConfig::serialize() const
{
    // mid keeps at most the first 101 lines, and the loop below pads a short list with "--".
    QStringList out = m_lines.mid(0, zde::kLines);
    while (out.size() < zde::kLines)
        out.append(QString::fromLatin1(zde::kEmpty));
    return textfile::joinCrLf(out);
}

bool LogBookConfig::save(QString *error) const
{
    // Without a path, nothing is written and the error says no log is open.
    if (!hasPath()) {
        if (error)
            *error = QStringLiteral("no hay ningún log abierto");
        return false;
    }
    return textfile::writeAtomic(m_path, serialize(), error);
}

std::optional<QStringList> LogBookConfig::read(const QString &path, QString *error)
{
    // The read is capped at kMaxFileBytes; a failed read returns nullopt.
    const auto bytes = textfile::readRegularFile(path, zde::kMaxFileBytes, error);
    if (!bytes)
        return std::nullopt;
    return textfile::splitLines(cp1252::decodeAuto(*bytes));
}

void LogBookConfig::create(const ExpeditionSettings &s, const QStringList &bands,
                           const QStringList &modes, double fc)
{
    fillBlank();
    setLine(zde::Nombre, s.nombre);
    setLine(zde::Municipio, s.municipio);
    setLine(zde::Indicativo, s.indicativo);
    const int n = int(std::min<qsizetype>(s.operadores.size(), zde::kMaxOperators));
    setLine(zde::NumOperadores, QString::number(n));
    for (int i = 0; i < n; ++i)
        setLine(zde::PrimerOperador + i, s.operadores.at(i));
    setLine(zde::Concurso, s.concurso);
    setLine(zde::PuntosEA, s.puntosEA);
    setLine(zde::PuntosDX, s.puntosDX);
    setLine(zde::MultiDX, s.multiDX);
    setLine(zde::MultiMatricula, s.multiMatricula);
    setLine(zde::IndicativoMulti, s.indicativoMulti);
    setLine(zde::Intercambio, s.exchange());
    setLine(zde::IndicativoPuntos, s.indicativoPuntos);
    setLine(zde::MultiOperador, flag(s.multiOperador));
    setLine(zde::MultiBanda, flag(s.multiBanda));
    setLine(zde::Distritos, flag(s.distritos));
    setLine(zde::DistritosEA, flag(s.distritosEA));
    setLine(zde::MultiEA, s.multiEA);
    // Bands are capped at 21 and modes at 10. The 12 default modes therefore store SSB through
    // FT8, and DIGITALVOICE and OTRO are left out.
    for (int i = 0; i < zde::kMaxBands && i < bands.size(); ++i)
        setLine(zde::PrimeraBanda + i, bands.at(i));
    for (int i = 0; i < zde::kMaxModes && i < modes.size(); ++i)
        setLine(zde::PrimerModo + i, modes.at(i));
    if (fc != 0)
        setLine(zde::FactorCorreccion, formatGeneral(fc));
}

void LogBookConfig::storeScoreTable(const StringGrid &t)
{
    for (int c = 1; c <= 7; ++c)
        setLine(zde::ScoreBands + c - 1, t.cell(c, 0));
    for (int c = 1; c <= 8; ++c) {
        setLine(zde::ScorePoints + c - 1, t.cell(c, 1));
        setLine(zde::ScoreMultipliers + c - 1, t.cell(c, 2));
    }
}

void LogBookConfig::loadScoreTable(StringGrid &t) const
{
    // Lines past the end of a short file load as empty cells.
    for (int c = 1; c <= 7; ++c)
        t.setCell(c, 0, line(zde::ScoreBands + c - 1));
    for (int c = 1; c <= 8; ++c) {
        t.setCell(c, 1, line(zde::ScorePoints + c - 1));
        t.setCell(c, 2, line(zde::ScoreMultipliers + c - 1));
    }
}

bool LogBookConfig::isContest() const
{
    QString mode = line(zde::Concurso);
    // Removing blanks makes "S i" count as "Si"; the comparison is case-sensitive, so "si" does
    // not count.
    mode.remove(u' ');
    return mode == QStringLiteral("Si");
}

ContestState LogBookConfig::contestState() const
{
    ContestState c;
    c.puntosea = line(zde::PuntosEA);
    c.puntosdx = line(zde::PuntosDX);
    c.multidx = line(zde::MultiDX);
    c.multimatricula = line(zde::MultiMatricula);
    c.indicativomulti = line(zde::IndicativoMulti);
    c.indicativopuntos = line(zde::IndicativoPuntos);
    c.intercambio = line(zde::Intercambio);
    const QString one = QStringLiteral("1");
    c.multioperador = line(zde::MultiOperador) == one ? 1 : 0;
    c.multibanda = line(zde::MultiBanda) == one ? 1 : 0;
    c.distritos = line(zde::Distritos) == one ? 1 : 0;
    c.distritosea = line(zde::DistritosEA) == one ? 1 : 0;
    // "--" and the empty line sort before "0": no Spanish-district value.
    const QString ea = line(zde::MultiEA);
    // Any text that sorts after "0" by code unit is kept as is, for example "2"; anything else
    // becomes "0".
    c.multiea = QString::compare(ea, QStringLiteral("0"), Qt::CaseSensitive) > 0 ? ea : QStringLiteral("0");
    return c;
}

QStringList LogBookConfig::bandList() const
{
    const QString first = line(zde::PrimeraBanda);
    // An empty or "--" first band line means the log has no band list of its own.
    if (first.isEmpty() || first == QLatin1String(zde::kEmpty))
        return defaultBands();
    QStringList out;
    // The loop stops at the file's last line, and "--" entries are skipped wherever they sit, so a
    // short file gives fewer bands.
    for (int i = 0; i < zde::kMaxBands && zde::PrimeraBanda + i < lineCount(); ++i) {
        const QString b = line(zde::PrimeraBanda + i);
        if (b != QLatin1String(zde::kEmpty))
            out.append(b);
    }
    return out;
}

double LogBookConfig::correctionFactor() const
{
    // A missing line or one that is not a number gives 0.
    return toReal(line(zde::FactorCorreccion)).value_or(0.0);
}

} // namespace zvk
