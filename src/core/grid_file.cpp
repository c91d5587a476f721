#include "core/grid_file.h"
#include "core/grid_save_hold.h"

#include "platform/codepage.h"
#include "platform/numbers.h"
#include "platform/parallel.h"
#include "platform/text_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>
#include <limits>

namespace zvk {
namespace gridfile {
namespace {

constexpr int kMaxCols = 4096;
constexpr qint64 kMinCellBudget = 1'000'000;

void appendNumberLine(QByteArray &out, qint64 v)
{
    out.append(QByteArray::number(v));
    out.append("\r\n", 2);
}

// The bytes of a cell that is not plain: each line break becomes the two characters "\n".
QByteArray encodeSpecialCell(const QString &cell)
{
    QString t = cell;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    t.replace(u'\r', QStringLiteral("\\n"));
    t.replace(u'\n', QStringLiteral("\\n"));
    return cp1252::encode(t);
}

// Sequential reader over the text (UTF-16 units, or the file's Windows-1252 bytes), with
// the line rules of the format.
template <class Unit>
class Cursor
{
public:
    Cursor(const Unit *p, qsizetype n) : m_p(p), m_n(n) {}

    bool atEnd() const { return m_i >= m_n; }

    // A number: blanks and line ends before it are skipped, up to 32 non-blank characters
    // are read, the rest of its line is dropped. 0 at the end of the text.
    bool number(qint64 &value)
    {
        while (m_i < m_n && (m_p[m_i] == ' ' || m_p[m_i] == '\t' || m_p[m_i] == '\r' || m_p[m_i] == '\n'))
            ++m_i;
        if (m_i >= m_n) {
            value = 0;
            return true;
        }
        const qsizetype start = m_i;
        while (m_i < m_n && m_i - start < 32 && m_p[m_i] != ' ' && m_p[m_i] != '\t' && m_p[m_i] != '\r'
               && m_p[m_i] != '\n')
            ++m_i;
        char16_t tok[32];
        for (qsizetype k = start; k < m_i; ++k)
            tok[k - start] = unitChar(m_p[k]);
        const qsizetype tokLen = m_i - start;
        while (m_i < m_n && m_p[m_i] != '\r' && m_p[m_i] != '\n')
            ++m_i;
        skipEnding();
        bool ok = false;
        value = QStringView(tok, tokLen).toLongLong(&ok);
        return ok;
    }

    qsizetype position() const { return m_i; }

    // The character a unit stands for.
    static char16_t unitChar(Unit u)
    {
        if constexpr (sizeof(Unit) == 1) {
            char16_t c;
            const char byte = char(u);
            cp1252::decodeTo(&c, QByteArrayView(&byte, 1));
            return c;
        } else {
            return u;
        }
    }

private:
    void skipEnding()
    {
        if (m_i < m_n && m_p[m_i] == '\r')
            ++m_i;
        if (m_i < m_n && m_p[m_i] == '\n')
            ++m_i;
    }

    const Unit *m_p;
    qsizetype m_n;
    qsizetype m_i = 0;
};

// One cell's text from its units; short texts shared (StringGrid::intern) when `share`,
// *hit telling whether a kept buffer was shared.
inline QString cellText(const char16_t *p, qsizetype n, bool share, bool *hit)
{
    if (!share)
        return QString(reinterpret_cast<const QChar *>(p), n);
    return StringGrid::intern(reinterpret_cast<const QChar *>(p), n, hit);
}

inline QString cellText(const uchar *p, qsizetype n, bool share, bool *hit)
{
    if (n <= 7) {
        char16_t units[7];
        cp1252::decodeTo(units, QByteArrayView(p, n));
        if (!share)
            return QString(reinterpret_cast<const QChar *>(units), n);
        return StringGrid::intern(reinterpret_cast<const QChar *>(units), n, hit);
    }
    QString s(n, Qt::Uninitialized);
    cp1252::decodeTo(reinterpret_cast<char16_t *>(s.data()), QByteArrayView(p, n));
    return s;
}

GridLoadResult failed(const QString &why)
{
    GridLoadResult r;
    r.status = GridLoadResult::Failed;
    r.error = why;
    return r;
}

} // namespace

std::optional<QString> countsProblem(qint64 C, qint64 R, qint64 lineCount)
{
    if (C < 0 || R < 0)
        return QStringLiteral("el número de filas o de columnas es negativo");
    // More cells than a sane log holds (30 columns of 1.6 million contacts) would take
    // gigabytes: refused before anything is allocated. Rows count too, a row costing at
    // least what a cell does.
    if (C > kMaxCols || R > gridfile::kMaxCells || C * R > gridfile::kMaxCells)
        return QStringLiteral("el fichero declara %1 columnas y %2 filas, más celdas de las que puede tener un log (%3)")
            .arg(C)
            .arg(R)
            .arg(gridfile::kMaxCells);
    const qint64 budget = std::max<qint64>(kMinCellBudget, 2 * lineCount);
    if (C > kMaxCols || R > std::numeric_limits<int>::max() || (C > 0 && R > budget / C) || R > budget)
        return QStringLiteral("el fichero declara %1 columnas y %2 filas, más de lo que contiene").arg(C).arg(R);
    return std::nullopt;
}

namespace {

QByteArray headerOf(const StringGrid &grid)
{
    const int C = grid.colCount();
    QByteArray header;
    appendNumberLine(header, C);
    appendNumberLine(header, grid.rowCount());
    appendNumberLine(header, C - 1);
    for (int c = 0; c < C; ++c)
        appendNumberLine(header, grid.colWidth(c));
    return header;
}

// Runs fn(c0, c1) over the columns: a large grid as two halves side by side.
template <class Fn>
void overColumns(const StringGrid &grid, Fn &&fn)
{
    const int C = grid.colCount();
    const int mid = C / 2;
    if (qint64(grid.rowCount()) * C < 200'000 || mid == 0) {
        fn(0, C);
    } else {
        std::thread other([&] { fn(mid, C); });
        fn(0, mid);
        other.join();
    }
}

// The file into `out` (its room reused) when every cell is plain, one byte per unit with
// no line break nor surrogate: each column's block is placed at its final offset, worked
// out from the cells' lengths, and the cells are written straight there. False when a
// cell is not plain (out is then left unspecified).
bool serializePlain(const StringGrid &grid, QByteArray &out)
{
    const int C = grid.colCount();
    const int R = grid.rowCount();
    const QByteArray header = headerOf(grid);
    std::vector<size_t> need(size_t(std::max(C, 0)), 0);
    overColumns(grid, [&](int c0, int c1) {
        for (int r = 0; r < R; ++r) {
            const std::vector<QString> &row = grid.rowCells(r);
            for (int c = c0; c < c1; ++c)
                need[size_t(c)] += size_t(row[size_t(c)].size()) + 2;
        }
    });
    std::vector<size_t> offset(need.size());
    size_t total = size_t(header.size());
    for (size_t c = 0; c < need.size(); ++c) {
        offset[c] = total;
        total += need[c];
    }
    if (total > size_t(std::numeric_limits<qsizetype>::max() / 2))
        return false;
    // A buffer far larger than this file (a big log saved before) is let go.
    // The room has some to spare, so that a log saved after each added contact keeps it.
    if (out.capacity() < qsizetype(total) || out.capacity() > 2 * qsizetype(total) + (qsizetype(1) << 20)) {
        out = QByteArray();
        out.reserve(qsizetype(total + total / 16 + 4096));
    }
    out.resize(qsizetype(total));
    char *base = out.data();
    std::memcpy(base, header.constData(), size_t(header.size()));
    std::atomic<bool> plain{true};
    overColumns(grid, [&](int c0, int c1) {
        std::vector<char *> at(size_t(c1 - c0));
        for (int c = c0; c < c1; ++c)
            at[size_t(c - c0)] = base + offset[size_t(c)];
        for (int r = 0; r < R; ++r) {
            const std::vector<QString> &row = grid.rowCells(r);
            for (int c = c0; c < c1; ++c) {
                const QString &cell = row[size_t(c)];
                char *&dst = at[size_t(c - c0)];
                if (!cp1252::encodeUnitsChecked(dst, cell)) {
                    plain = false;
                    return;
                }
                dst += cell.size();
                dst[0] = '\r';
                dst[1] = '\n';
                dst += 2;
            }
            if (r % 4096 == 0 && !plain)
                return;
        }
    });
    return plain;
}

QByteArray serializeInBlocks(const StringGrid &grid)
{
    // The file lists the cells column by column, but rows are stored apart: walking the
    // grid column-wise would visit every row 30 times. So the grid is walked once, row by
    // row, each cell going to the end of its column's block; the blocks are joined at the
    // end. A large grid is done as two halves of its columns side by side.
    const int C = grid.colCount();
    const int R = grid.rowCount();
    const QByteArray header = headerOf(grid);

    struct Block
    {
        std::unique_ptr<char[]> data;
        size_t size = 0;
        size_t capacity = 0;
        char *room(size_t n)
        {
            if (size + n > capacity) {
                const size_t cap = std::max(capacity * 2, size + n + 4096);
                std::unique_ptr<char[]> grown(new char[cap]);
                if (size)
                    std::memcpy(grown.get(), data.get(), size);
                data = std::move(grown);
                capacity = cap;
            }
            return data.get() + size;
        }
    };
    std::vector<Block> blocks(size_t(std::max(C, 0)));
    auto write = [&](int c0, int c1) {
        // Each block sized up front from the cells' lengths (a byte per unit plus the line
        // end): the walk below writes into it without growing it, unless a cell needs
        // more bytes than units.
        std::vector<size_t> need(size_t(c1 - c0), 0);
        for (int r = 0; r < R; ++r) {
            const std::vector<QString> &row = grid.rowCells(r);
            for (int c = c0; c < c1; ++c)
                need[size_t(c - c0)] += size_t(row[size_t(c)].size()) + 2;
        }
        for (int c = c0; c < c1; ++c) {
            Block &b = blocks[size_t(c)];
            b.capacity = need[size_t(c - c0)] + 16;
            b.data.reset(new char[b.capacity]);
        }
        for (int r = 0; r < R; ++r) {
            const std::vector<QString> &row = grid.rowCells(r);
            for (int c = c0; c < c1; ++c) {
                const QString &cell = row[size_t(c)];
                Block &b = blocks[size_t(c)];
                const size_t n = size_t(cell.size());
                char *dst = b.room(n + 2);
                if (cp1252::encodeUnitsChecked(dst, cell)) {
                    b.size += n;
                } else {
                    const QByteArray bytes = encodeSpecialCell(cell);
                    std::memcpy(b.room(size_t(bytes.size()) + 2), bytes.constData(), size_t(bytes.size()));
                    b.size += size_t(bytes.size());
                }
                char *end = b.data.get() + b.size;
                end[0] = '\r';
                end[1] = '\n';
                b.size += 2;
            }
        }
    };
    overColumns(grid, write);

    qsizetype total = header.size();
    for (const Block &b : blocks)
        total += qsizetype(b.size);
    QByteArray out(total, Qt::Uninitialized);
    char *dst = out.data();
    std::memcpy(dst, header.constData(), size_t(header.size()));
    dst += header.size();
    for (const Block &b : blocks) {
        if (b.size)
            std::memcpy(dst, b.data.get(), b.size);
        dst += b.size;
    }
    return out;
}

} // namespace

QByteArray serialize(const StringGrid &grid)
{
    QByteArray out;
    if (serializePlain(grid, out))
        return out;
    return serializeInBlocks(grid);
}

namespace {

// A log's contact rows (1 .. R-2) each hold a whole contact number in column 0, the first
// R cell lines. Checked before anything is built: a file that only looks like a grid (ten
// million blank lines) is refused at its first row, not after gigabytes were filled.
template <class Unit>
std::optional<QString> contactNumbersProblem(const Unit *text, qsizetype textSize, qsizetype from, qint64 R)
{
    qsizetype p = from;
    QString cell;
    for (qint64 r = 0; r <= R - 2; ++r) {
        qsizetype end = p;
        while (end < textSize && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (r >= 1) {
            cell.resize(end - p);
            for (qsizetype i = p; i < end; ++i)
                cell[i - p] = QChar(char16_t(text[i]));
            if (!toWholeNumber(cell))
                return QStringLiteral("el número del contacto de la fila %1 no es un número entero").arg(r);
        }
        // The line's end: CR LF, LF or a lone CR.
        p = end;
        if (p < textSize)
            p += (text[p] == '\r' && p + 1 < textSize && text[p + 1] == '\n') ? 2 : 1;
    }
    return std::nullopt;
}

template <class Unit>
GridLoadResult parseUnits(const Unit *text, qsizetype textSize, GridData &out, bool contactNumbers)
{
    if (textSize >= qsizetype(std::numeric_limits<quint32>::max()))
        return failed(QStringLiteral("el fichero es demasiado grande"));
    Cursor<Unit> cur(text, textSize);
    qint64 C = 0, R = 0, n = 0;
    if (!cur.number(C))
        return failed(QStringLiteral("el número de columnas no es un número entero"));
    if (!cur.number(R))
        return failed(QStringLiteral("el número de filas no es un número entero"));
    // Lines are counted, and later found, by slices of the text side by side: a line end
    // is told by its own unit and the next.
    const int threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    auto isLineEnd = [&](qsizetype i) {
        const Unit u = text[i];
        return u <= '\r' && (u == '\n' || (u == '\r' && (i + 1 >= textSize || text[i + 1] != '\n')));
    };
    // The line ends in [from, textSize), counted slice by slice.
    auto countEnds = [&](qsizetype from, int parts) {
        std::vector<qsizetype> counts(static_cast<size_t>(parts), 0);
        runInParts(textSize - from, parts, [&](int part, qsizetype a, qsizetype b) {
            qsizetype k = 0;
            for (qsizetype i = from + a; i < from + b; ++i)
                k += isLineEnd(i) ? 1 : 0;
            counts[size_t(part)] = k;
        });
        return counts;
    };
    // The widths are read first, a fault among them kept for after the line count is
    // checked (a wrong count is told first). The line ends of the cell lines are counted
    // once: the whole file's count is theirs plus those of the few lines before them.
    GridData g;
    std::optional<QString> widthsProblem;
    auto readWidths = [&]() -> std::optional<QString> {
        const QString notNumber = QStringLiteral("una anchura de columna no es un número entero");
        if (!cur.number(n))
            return notNumber;
        g.widths.assign(size_t(C), 64);
        for (qint64 c = 0; c <= n && c < C; ++c) {
            if (cur.atEnd()) {
                // A file that ends among its widths: the missing widths read as 0.
                for (qint64 k = c; k <= n && k < C; ++k)
                    g.widths[size_t(k)] = 0;
                break;
            }
            qint64 w = 0;
            if (!cur.number(w))
                return notNumber;
            if (c < C)
                g.widths[size_t(c)] = int(std::clamp<qint64>(w, -1, 1'000'000));
        }
        // Widths listed beyond the column count are read and dropped.
        for (qint64 c = C; c <= n && !cur.atEnd(); ++c) {
            qint64 w = 0;
            if (!cur.number(w))
                return notNumber;
        }
        return std::nullopt;
    };
    if (countsProblem(C, R, qint64(1) << 60).has_value()) {
        // The counts are wrong whatever the lines: no need to read further.
        qint64 lineCount = 1;
        for (const qsizetype k : countEnds(0, partCount(textSize, 1 << 20, threads)))
            lineCount += k;
        if (auto why = countsProblem(C, R, lineCount))
            return failed(*why);
    }
    widthsProblem = readWidths();
    if (widthsProblem) {
        qint64 lineCount = 1;
        for (const qsizetype k : countEnds(0, partCount(textSize, 1 << 20, threads)))
            lineCount += k;
        if (auto why = countsProblem(C, R, lineCount))
            return failed(*why);
        return failed(*widthsProblem);
    }
    // Cells come column by column; rows are stored apart. Find every cell line first,
    // then fill the grid row by row.
    // The cell lines are those starting from here to the end of the text: here, and after
    // each line end that the text goes on from.
    const qint64 cellCount = C * R;
    const qsizetype cellsFrom = cur.position();
    if (contactNumbers && C >= 1)
        if (auto why = contactNumbersProblem(text, textSize, cellsFrom, R))
            return failed(*why);
    const int scanParts = partCount(textSize - cellsFrom, 1 << 20, threads);
    const std::vector<qsizetype> ends = countEnds(cellsFrom, scanParts);
    {
        qint64 lineCount = 1;
        for (qsizetype i = 0; i < cellsFrom; ++i)
            lineCount += isLineEnd(i) ? 1 : 0;
        for (const qsizetype k : ends)
            lineCount += k;
        if (auto why = countsProblem(C, R, lineCount))
            return failed(*why);
    }
    qint64 lineTotal = cellsFrom < textSize ? 1 : 0;
    for (const qsizetype k : ends)
        lineTotal += k;
    if (textSize > cellsFrom && isLineEnd(textSize - 1))
        --lineTotal; // the last line end begins no line
    // Reading stops after the declared cells. Empty lines after them (a line end an editor
    // or another program added) are no part of the grid; any other text there means counts
    // smaller than the cells written, and loading it would shift cells between rows and
    // columns.
    if (lineTotal > cellCount) {
        qsizetype cut = cellsFrom;
        for (qint64 seen = 0; seen < cellCount && cut < textSize; ++cut)
            seen += isLineEnd(cut) ? 1 : 0;
        for (qsizetype i = cut; i < textSize; ++i)
            if (text[i] != '\r' && text[i] != '\n')
                return failed(
                    QStringLiteral("el fichero contiene más líneas de las que declaran sus %1 columnas y %2 filas")
                        .arg(C)
                        .arg(R));
        return parseUnits(text, cut, out, contactNumbers);
    }
    // Every slot is written by the scan below, so the starts are not zeroed first: a large
    // log's starts are fresh memory, and touching it once, by the scanning threads side by
    // side, costs a page fault per page instead of two passes.
    const auto lineStarts = std::make_unique_for_overwrite<quint32[]>(static_cast<size_t>(lineTotal));
    if (lineTotal > 0) {
        lineStarts[0] = quint32(cellsFrom);
        std::vector<size_t> at(static_cast<size_t>(scanParts), 1);
        for (int part = 1; part < scanParts; ++part)
            at[size_t(part)] = at[size_t(part - 1)] + size_t(ends[size_t(part - 1)]);
        runInParts(textSize - cellsFrom, scanParts, [&](int part, qsizetype a, qsizetype b) {
            size_t k = at[size_t(part)];
            for (qsizetype i = cellsFrom + a; i < cellsFrom + b; ++i)
                if (isLineEnd(i) && i + 1 < textSize)
                    lineStarts[k++] = quint32(i + 1);
        });
    }
    const quint32 *lines = lineStarts.get();
    g.cols = int(C);
    g.rows = int(R);
    g.cells.resize(size_t(R));
    // A large grid is filled by several threads, each a slice of the rows (their cells
    // made, and their memory taken, side by side). Four at most: each thread's memory arena
    // grows under one process-wide lock, and more threads wait on it more than they gain.
    const int parts = partCount(cellCount, 150'000, std::min(threads, 4));
    runInParts(qsizetype(R), parts, [&](int, qsizetype from, qsizetype to) {
        // A column whose short texts hardly repeat (contact numbers) is no longer looked
        // up in the shared texts once a sample of it shows so.
        constexpr int kSample = 1024;
        std::vector<int> tried(size_t(C), 0), hits(size_t(C), 0);
        std::vector<char> share(size_t(C), 1);
        for (qsizetype r = from; r < to; ++r) {
            std::vector<QString> &row = g.cells[size_t(r)];
            row.resize(size_t(C));
            for (int c = 0; c < int(C); ++c) {
                const size_t i = size_t(qint64(c) * R + r);
                if (qint64(i) >= lineTotal)
                    continue;
                const qsizetype start = lines[i];
                qsizetype end = start;
                while (end < textSize && text[end] != '\r' && text[end] != '\n')
                    ++end;
                if (end <= start)
                    continue;
                bool hit = false;
                row[size_t(c)] = cellText(text + start, end - start, share[size_t(c)], &hit);
                if (share[size_t(c)] && end - start <= 7) {
                    hits[size_t(c)] += hit ? 1 : 0;
                    if (++tried[size_t(c)] == kSample && hits[size_t(c)] < kSample / 8)
                        share[size_t(c)] = 0;
                }
            }
        }
    });
    out = std::move(g);
    GridLoadResult res;
    if (C < 2 || R < 2)
        res.status = GridLoadResult::FixedRefused;
    return res;
}

bool hasByteOrderMark(QByteArrayView bytes)
{
    const auto at = [&](qsizetype i) { return uchar(bytes[i]); };
    return (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
           || (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)));
}

} // namespace

GridLoadResult parse(QByteArrayView bytes, GridData &out, Shape shape)
{
    // A file in the code page (all the program writes) is read as bytes, never decoded as
    // a whole; one with a byte-order mark is decoded first.
    if (hasByteOrderMark(bytes))
        return parseText(cp1252::decodeAuto(bytes), out, shape);
    return parseUnits(reinterpret_cast<const uchar *>(bytes.data()), bytes.size(), out, shape == Shape::Log);
}

GridLoadResult parseText(const QString &text, GridData &out, Shape shape)
{
    return parseUnits(reinterpret_cast<const char16_t *>(text.constData()), text.size(), out, shape == Shape::Log);
}

bool save(const StringGrid &grid, const QString &path, QString *error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no hay ningún log abierto");
        return false;
    }
    // The bytes of the last save stay allocated for the next one: a large log is saved
    // after every contact, and fresh memory of its size costs a page fault per page.
    thread_local QByteArray room;
    const bool plain = serializePlain(grid, room);
    // A save of this file the writer still has in hand was asked for earlier: it goes
    // first, so that this one, the newer, is the one left on disk.
    settleSaves(path);
    if (!plain)
        return textfile::writeAtomic(path, serializeInBlocks(grid), error);
    return textfile::writeAtomic(path, room, error);
}

GridLoadResult load(StringGrid &grid, const QString &path)
{
    GridData data;
    GridLoadResult r;
    {
        QString err;
        auto bytes = textfile::readRegularFile(path, kMaxFileBytes, &err);
        if (!bytes)
            return failed(err);
        r = parse(*bytes, data);
    }
    if (!r.ok())
        return r;
    grid.replaceAll(std::move(data));
    if (r.status == GridLoadResult::Ok) {
        grid.setFixedCols(1);
        grid.setFixedRows(1);
    } else {
        grid.setFixedCols(0);
        grid.setFixedRows(0);
    }
    return r;
}

} // namespace gridfile

namespace {
struct HeldSave
{
    QPointer<const StringGrid> grid;
    QString path;
    Tguardando::ErrorHandler onError;
};
int g_holds = 0;
std::vector<HeldSave> g_held;
qint64 g_heldSince = 0; // when the first save now kept was asked for
int g_savesRun = 0;
std::function<qint64()> g_clock;

qint64 holdClock()
{
    if (g_clock)
        return g_clock();
    static const QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return steady.elapsed();
}

// The file writer: the saves handed out by the save worker are written (to a temporary,
// synced, renamed over the file) on a thread of its own, one at a time in the order they
// were asked for, so that a large log's write never holds the window up. The grid is
// turned into bytes on the window's thread, as it stands when the save runs; only those
// bytes cross. A write of a file still waiting for its turn is replaced by a newer one of
// the same file. What came of each write goes back to the window's thread: its error to
// its handler (while the grid it saved lives), and the count of saves run.
class FileWriter
{
public:
    struct Job
    {
        QPointer<const StringGrid> grid;
        QString path;
        QByteArray bytes;
        Tguardando::ErrorHandler onError;
        QString file = fileOf(path); // the file itself, however the path names it
    };

    static QString fileOf(const QString &path) { return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath(); }

    static FileWriter &instance()
    {
        static FileWriter writer;
        return writer;
    }

    ~FileWriter() { stop(); }

    // Bytes to serialize the next save into: the room of a written one, kept.
    QByteArray takeRoom()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_room, QByteArray());
    }

    void enqueue(Job job)
    {
        std::unique_lock lock(m_mutex);
        if (m_stopping) {
            // The program is ending: the write is made here and now.
            lock.unlock();
            QString err;
            if (!textfile::writeAtomic(job.path, job.bytes, &err))
                sayUnsavedAtTheEnd(job.path, err);
            return;
        }
        const auto same = std::find_if(m_queue.begin(), m_queue.end(), [&](const Job &j) { return j.file == job.file; });
        if (same != m_queue.end())
            *same = std::move(job);
        else
            m_queue.push_back(std::move(job));
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
            // The writes still in hand when the application ends are made before it is gone.
            qAddPostRoutine([] { FileWriter::instance().stop(); });
        }
        m_wake.notify_all();
    }

    // Returns once no write of `path` (of any file, for an empty path) is waiting or being
    // made.
    void settle(const QString &path)
    {
        const QString file = fileOf(path);
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [&] {
            if (file.isEmpty())
                return m_queue.empty() && m_writing.isEmpty();
            return m_writing != file
                   && std::none_of(m_queue.begin(), m_queue.end(), [&](const Job &j) { return j.file == file; });
        });
    }

    // Makes the writes in hand and ends the thread; later saves are written on the spot.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, nothing left
            Job job = std::move(m_queue.front());
            m_queue.pop_front();
            m_writing = job.file;
            lock.unlock();
            QString err;
            const bool ok = textfile::writeAtomic(job.path, job.bytes, &err);
            const bool ending = isStopping();
            if (!ending)
                report(std::move(job.grid), job.path, std::move(job.onError), ok ? QString() : err);
            else if (!ok)
                sayUnsavedAtTheEnd(job.path, err);
            lock.lock();
            if (m_room.capacity() < job.bytes.capacity())
                m_room = std::move(job.bytes);
            m_writing.clear();
            m_idle.notify_all();
        }
    }

    // A write that fails while the program ends has no window left to say so in.
    static void sayUnsavedAtTheEnd(const QString &path, const QString &error)
    {
        std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("No se ha podido guardar el log en %1: %2").arg(path, error)));
    }

    bool isStopping()
    {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    static void report(QPointer<const StringGrid> grid, const QString &path, Tguardando::ErrorHandler onError,
                       const QString &error)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [grid = std::move(grid), path, onError = std::move(onError), error] {
                ++g_savesRun;
                if (!error.isEmpty() && grid && onError)
                    onError(path, error);
            },
            Qt::QueuedConnection);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<Job> m_queue;
    QString m_writing;
    QByteArray m_room;
    bool m_stopping = false;
    std::thread m_thread;
};

// Hands one save to the user-interface thread's event queue; a second request for the same
// grid and path before the first ran is folded into it. When it runs, the grid is turned
// into bytes there and then, and the file writer writes them.
void queueSave(const StringGrid *grid, const QString &path, Tguardando::ErrorHandler onError)
{
    static QSet<QPair<const void *, QString>> pending;
    const auto key = qMakePair(static_cast<const void *>(grid), path);
    if (pending.contains(key))
        return;
    pending.insert(key);
    QPointer<const StringGrid> target(grid);
    QObject *context = QCoreApplication::instance();
    QMetaObject::invokeMethod(
        context,
        [target, path, onError = std::move(onError), key]() mutable {
            pending.remove(key);
            if (!target)
                return;
            if (path.isEmpty()) {
                ++g_savesRun;
                if (onError)
                    onError(path, QStringLiteral("no hay ningún log abierto"));
                return;
            }
            FileWriter &writer = FileWriter::instance();
            QByteArray bytes = writer.takeRoom();
            if (!gridfile::serializePlain(*target, bytes))
                bytes = gridfile::serializeInBlocks(*target);
            writer.enqueue({target, path, std::move(bytes), std::move(onError)});
        },
        Qt::QueuedConnection);
}

QTimer *boundTimer();

void releaseHeld()
{
    if (QTimer *bound = boundTimer())
        bound->stop();
    for (HeldSave &h : std::exchange(g_held, {}))
        if (h.grid)
            queueSave(h.grid, h.path, std::move(h.onError));
}

// The hold's bound is kept by a timer, not only by the next save asked for: a burst whose
// adds stop for a while (its adder waiting for another road) is still written on time.
// The timer looks at the hold's clock when it fires, and waits again while the clock says
// the first kept save has not waited the bound yet.
void armBound(qint64 now)
{
    QTimer *bound = boundTimer();
    if (!bound)
        return;
    const qint64 left = GridSaveHold::kMaxHoldMs - (now - g_heldSince);
    bound->start(int(std::clamp<qint64>(left, 1, GridSaveHold::kMaxHoldMs)));
}

void boundReached()
{
    if (g_held.empty())
        return;
    const qint64 now = holdClock();
    if (now - g_heldSince >= GridSaveHold::kMaxHoldMs)
        releaseHeld();
    else
        armBound(now);
}

QTimer *boundTimer()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || app->thread() != QThread::currentThread())
            return nullptr;
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, &boundReached);
    }
    return timer;
}
} // namespace

GridSaveHold::GridSaveHold()
{
    ++g_holds;
}

GridSaveHold::~GridSaveHold()
{
    if (--g_holds > 0)
        return;
    releaseHeld();
}

void GridSaveHold::setClock(std::function<qint64()> clock)
{
    g_clock = std::move(clock);
}

int gridSavesRun()
{
    return g_savesRun;
}

void Tguardando::start(const StringGrid *grid, const QString &path, ErrorHandler onError)
{
    if (g_holds == 0) {
        queueSave(grid, path, std::move(onError));
        return;
    }
    const qint64 now = holdClock();
    if (g_held.empty()) {
        g_heldSince = now;
        armBound(now);
    }
    const bool kept = std::any_of(g_held.begin(), g_held.end(),
                                  [&](const HeldSave &h) { return h.grid == grid && h.path == path; });
    if (!kept)
        g_held.push_back({grid, path, std::move(onError)});
    // A burst that goes on is saved every few seconds, not only when it ends.
    if (now - g_heldSince >= GridSaveHold::kMaxHoldMs)
        releaseHeld();
}

void gridfile::settleSaves(const QString &path)
{
    FileWriter::instance().settle(path);
}

} // namespace zvk
