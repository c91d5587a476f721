#pragma once
// What the fuzz targets share: a property check that ends the run with a message (the
// fuzzer keeps the input as a finding), and the split of one input into the several texts
// a reader takes.
#include "platform/codepage.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zvk::fuzz {

[[noreturn]] inline void fail(const char *what, const char *file, int line, const QString &detail)
{
    std::fprintf(stderr, "\nFUZZ PROPERTY FAILED at %s:%d: %s\n", file, line, what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::abort();
}

inline QByteArrayView bytesOf(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut at its NUL bytes into at most `n` parts (the last part keeps any further
// NULs); missing parts are empty.
inline QList<QByteArrayView> parts(QByteArrayView in, int n)
{
    QList<QByteArrayView> out;
    while (out.size() < n - 1) {
        const qsizetype at = in.indexOf('\0');
        if (at < 0)
            break;
        out << in.first(at);
        in = in.sliced(at + 1);
    }
    out << in;
    while (out.size() < n)
        out << QByteArrayView();
    return out;
}

// A folder for the files a target writes, in memory when there is one, kept for the run.
inline QString scratchFolder(const QString &tag)
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString pattern = QStringLiteral("/zvk-fuzz-%1-XXXXXX").arg(tag);
    static QTemporaryDir *dir = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
                                    ? new QTemporaryDir(shm + pattern)
                                    : new QTemporaryDir(QDir::tempPath() + pattern);
    return dir->path();
}

// Writes the input as the file at `path`; false when it cannot.
inline bool writeInput(const QString &path, const uint8_t *data, size_t size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

} // namespace zvk::fuzz

// Checks a property of the reader; on failure prints it (and `detail`, a QString) and
// aborts, which the fuzzer reports as a finding and a corpus replay as a failed test.
#define FUZZ_CHECK(cond) \
    do { \
        if (!(cond)) \
            ::zvk::fuzz::fail(#cond, __FILE__, __LINE__, QString()); \
    } while (0)
#define FUZZ_CHECK_MSG(cond, detail) \
    do { \
        if (!(cond)) \
            ::zvk::fuzz::fail(#cond, __FILE__, __LINE__, (detail)); \
    } while (0)
