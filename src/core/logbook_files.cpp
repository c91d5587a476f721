/*
 * Maps log-book names to a NAME.zde and NAME.zvd file pair in a logs folder, and reads both into a
 * LoadedLogBook. load reads the bytes, then loadFromBytes parses the configuration, then the grid,
 * then finds the next contact number. The first failure sets the error and leaves the result's log
 * empty. The score-table helpers and message builders serve the code that shows the loaded log.
 */
#include "core/logbook_files.h"

#include "core/band_plan.h"
#include "core/grid_file.h"
#include "platform/codepage.h"
#include "platform/numbers.h"
#include "platform/parallel.h"
#include "platform/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <thread>
#include <vector>

namespace zvk::logbook {

std::optional<QString> nameProblem(const QString &name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    bool bad = false;
    for (const QChar ch : name)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || refused.contains(ch))
            bad = true;
    // "." and ".." end in a dot as well: they name a folder, not a file.
    if (!name.isEmpty() && (name.endsWith(u' ') || name.endsWith(u'.')))
        bad = true;
    // The name is the first line of its configuration file: written in the code page, a
    // name whose first bytes are a byte-order mark would read back as Unicode text.
    if (textfile::detectEncoding(cp1252::encode(name)) != textfile::Encoding::CodePage)
        bad = true;
    if (!bad)
        return std::nullopt;
    return QStringLiteral(
        "El nombre del log no puede contener los caracteres / \\ : * ? \" < > | ni caracteres de "
        "control, empezar por \u00FF\u00FE, \u00FE\u00FF o \u00EF\u00BB\u00BF, ni terminar en espacio o punto...");
}

QString configPath(const QString &logsDir, const QString &name)
{
    // The empty name is refused here explicitly, because the end-character test in nameProblem
    // skips an empty name.
    if (name.isEmpty() || nameProblem(name))
        return QString();
    return QDir(logsDir).filePath(name + QStringLiteral(".zde"));
}

QString entryPath(const QString &logsDir, const QString &entry)
{
    // The suffix test is case-sensitive, so "CQ.ZDE" gives an empty path. "CQWW.zde" becomes the
    // name "CQWW" and goes through the same checks as a typed name, so an entry holding a
    // separator is refused.
    if (!entry.endsWith(QStringLiteral(".zde")))
        return QString();
    const QString name = entry.left(entry.size() - 4);
    return configPath(logsDir, name);
}

QString gridPathOf(const QString &zdePath)
{
    // Assumes a three-character extension: "logs/CQ.zde" becomes "logs/CQ.zvd".
    return zdePath.left(zdePath.size() - 3) + QStringLiteral("zvd");
}

QStringList listEntries(const QString &logsDir)
{
    return QDir(logsDir).entryList({QStringLiteral("*.zde")}, QDir::Files, QDir::Name);
}

namespace {

// A large log's rows are read in slices side by side; the first row that is not a
// number is the first of the first slice that has one.
template <typename CellAt>
std::optional<qint64> nextNumber(int rows, CellAt cellAt, int *badRow)
{
    // Fewer than 2 rows give 0 contacts. Slices run over contact indices, and r = from + 1 shifts
    // them to grid rows, so row 0 is never read.
    const qsizetype contacts = std::max(0, rows - 2);
    // hardware_concurrency may report 0, so the clamp keeps between 1 and 4 threads.
    const int threads = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    const int parts = partCount(contacts, 32'768, threads);
    struct Slice
    {
        qint64 highest = 0;
        int bad = 0; // the first row that is not a number, or 0
    };
    std::vector<Slice> slices(static_cast<size_t>(parts));
    runInParts(contacts, parts, [&](int part, qsizetype from, qsizetype to) {
        Slice &slice = slices[size_t(part)];
        for (int r = int(from) + 1; r <= int(to); ++r) {
            const auto n = toWholeNumber(cellAt(r));
            if (!n) {
                slice.bad = r;
                // A slice stops at its first bad row; the later rows of that slice are not read.
                return;
            }
            slice.highest = std::max(slice.highest, *n);
        }
    });
    qint64 highest = 0;
    // Slices are checked in order, so the first slice with a bad row gives the lowest bad row, as
    // reading one by one would. Example: rows 1..3 holding 4, 2 and 7 give 7 and the result 8. An
    // empty log gives 1, and because highest starts at 0, negative numbers never give less than 1.
    for (const Slice &slice : slices) {
        if (slice.bad) {
            if (badRow)
                *badRow = slice.bad;
            return std::nullopt;
        }
        highest = std::max(highest, slice.highest);
    }
    return saturatingAdd(highest, 1);
}

} // namespace

std::optional<qint64> nextContactNumber(const StringGrid &grid, int *badRow)
{
    return nextNumber(grid.rowCount(), [&](int r) -> const QString & { return grid.cell(0, r); }, badRow);
}

std::optional<qint64> nextContactNumber(const GridData &grid, int *badRow)
{
    static const QString empty;
    return nextNumber(
        grid.rows,
        [&](int r) -> const QString & { return grid.cols > 0 ? grid.cells[size_t(r)][0] : empty; },
        badRow);
}

namespace {

// The configuration's lines and operators into `log`; the reason when they are unsound.
std::optional<QString> readConfig(LoadedLogBook &log, const QString &zdePath, QByteArrayView zdeBytes,
                                  int *operatorsDeclared = nullptr)
{
    log.config.setLines(textfile::splitLines(cp1252::decodeAuto(zdeBytes)));
    log.config.setPath(zdePath);
    // A non-numeric or negative count fails. Zero opens with no operators.
    const auto n = toInt32(log.config.line(zde::NumOperadores));
    if (!n || *n < 0)
        return QStringLiteral("la línea 4 del archivo de configuración no es un número de operadores válido");
    // The file has room for 10 operators: a larger count opens with those 10, and the
    // count held from now on is the one the lines hold.
    int held = *n;
    if (held > zde::kMaxOperators) {
        if (operatorsDeclared)
            *operatorsDeclared = held;
        held = zde::kMaxOperators;
        // A count above kMaxOperators reads only the first kMaxOperators operator lines. The count
        // line is rewritten to that number, so the configuration and operadores agree.
        log.config.setLine(zde::NumOperadores, QString::number(held));
    }
    for (int i = 0; i < held; ++i)
        log.operadores.append(log.config.line(zde::PrimerOperador + i));
    return std::nullopt;
}

} // namespace

LoadResult load(const QString &zdePath)
{
    LoadResult res;
    QString err;
    const auto zde = textfile::readRegularFile(zdePath, zvk::zde::kMaxFileBytes, &err);
    if (!zde) {
        res.error = QStringLiteral("no se puede leer el archivo de configuración (%1)").arg(err);
        return res;
    }
    const auto zvd = textfile::readRegularFile(gridPathOf(zdePath), gridfile::kMaxFileBytes, &err);
    if (!zvd) {
        LoadedLogBook log;
        // The configuration is still parsed so that a fault in it is reported ahead of the
        // unreadable grid file.
        const auto configFault = readConfig(log, zdePath, *zde);
        res.error = configFault ? *configFault
                                : QStringLiteral("no se puede leer el archivo de contactos (%1)").arg(err);
        return res;
    }
    return loadFromBytes(zdePath, *zde, *zvd);
}

LoadResult loadFromBytes(const QString &zdePath, QByteArrayView zdeBytes, QByteArrayView zvdBytes)
{
    LoadResult res;
    LoadedLogBook log;
    // The steps run in order: configuration, then grid, then numbering. Each early return leaves
    // res.log empty, so the log being built is dropped.
    if (const auto fault = readConfig(log, zdePath, zdeBytes, &res.operatorsDeclared)) {
        res.error = *fault;
        return res;
    }
    const GridLoadResult g = gridfile::parse(zvdBytes, log.grid, gridfile::Shape::Log);
    if (!g.ok()) {
        res.error = QStringLiteral("el archivo de contactos está dañado (%1)").arg(g.error);
        return res;
    }
    // A grid that parsed but was refused for its shape sets gridErrors as well as an error.
    if (g.status == GridLoadResult::FixedRefused) {
        res.gridErrors = true;
        res.error = QStringLiteral("el archivo de contactos no tiene filas ni columnas suficientes");
        return res;
    }
    int bad = 0;
    const auto next = nextContactNumber(log.grid, &bad);
    if (!next) {
        res.error = QStringLiteral("el número del contacto de la fila %1 no es un número entero").arg(bad);
        return res;
    }
    log.progresivo = *next;
    res.log = std::move(log);
    return res;
}

void restoreScoreTable(const LogBookConfig &config, StringGrid &table)
{
    config.loadScoreTable(table);
    tidyScoreTable(table);
    // Column 9 is not stored: what it shows belongs to the log that was open before.
    for (int r = 0; r < 3; ++r)
        table.setCell(9, r, QString());
}

void tidyScoreTable(StringGrid &table)
{
    // Columns are emptied before the totals loop runs. So when column 8's band is the empty
    // marker, its totals end up empty rather than "0".
    for (int c = 1; c <= 8; ++c)
        if (table.cell(c, 0) == QLatin1String(zde::kEmpty))
            for (int r = 0; r < 3; ++r)
                table.setCell(c, r, QString());
    for (int r = 1; r <= 2; ++r)
        if (table.cell(8, r) == QLatin1String(zde::kEmpty))
            table.setCell(8, r, QStringLiteral("0"));
}

QString openFailureMessage(const QString &entry, const QString &why)
{
    // The \r in the text is the message's line break.
    return QStringLiteral("No se ha podido abrir el log %1: %2.\rEl log que estaba abierto sigue abierto...")
        .arg(entry, why);
}

QString operatorsCutMessage(const QString &entry, int declared)
{
    return QStringLiteral("El log %1 declara %2 operadores; solo caben %3 y se han abierto los %3 primeros...")
        .arg(entry)
        .arg(declared)
        .arg(zde::kMaxOperators);
}

QString defaultFrequency(const QString &band)
{
    // A band the band plan lacks gives an empty string.
    return bandplan::defaultFrequency(band).value_or(QString());
}

} // namespace zvk::logbook
