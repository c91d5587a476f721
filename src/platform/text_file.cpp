#include "platform/text_file.h"

#include "platform/codepage.h"
#include "platform/error_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <initializer_list>
#include <QRandomGenerator>

#include <cerrno>
#include <functional>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvk::textfile {

std::optional<QByteArray> readBytes(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fileErrorText(f);
        return std::nullopt;
    }
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = fileErrorText(f);
        return std::nullopt;
    }
    return data;
}

namespace {

// What a file that is not a regular one is, as the operator reads it.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("es una carpeta");
    if (S_ISFIFO(mode))
        return QStringLiteral("es una tubería con nombre");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("es un dispositivo");
    if (S_ISSOCK(mode))
        return QStringLiteral("es un socket");
    return QStringLiteral("no es un fichero normal");
}

QString tooLarge(qint64 size, qint64 maxBytes)
{
    return QStringLiteral("ocupa %1 bytes, más de los %2 que se leen como máximo").arg(size).arg(maxBytes);
}

} // namespace

std::optional<QString> regularFileProblem(const QString &path, qint64 maxBytes)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return kindOf(st.st_mode);
    if (st.st_size > maxBytes)
        return tooLarge(st.st_size, maxBytes);
    return std::nullopt;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The kind is known before the file is opened: opening a device can do something
    // (a serial line's control lines), opening a pipe can wait.
    if (const std::optional<QString> problem = regularFileProblem(path, maxBytes))
        return fail(*problem);
    const QByteArray native = QFile::encodeName(path);
    // Opened without waiting, and checked again: the name may have been pointed elsewhere
    // in between.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat opened;
    if (::fstat(fd, &opened) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(opened.st_mode))
        return fail(kindOf(opened.st_mode));
    if (opened.st_size > maxBytes)
        return fail(tooLarge(opened.st_size, maxBytes));
    // Read straight into the result, one byte of room beyond the size told, to see a file
    // that grew meanwhile.
    QByteArray data(qsizetype(opened.st_size) + 1, Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == qint64(data.size())) {
            if (got > maxBytes)
                return fail(tooLarge(got, maxBytes));
            data.resize(qsizetype(std::min<qint64>(maxBytes + 1, got + std::max<qint64>(got, 65536))));
        }
        const ssize_t n = ::read(fd, data.data() + got, size_t(qint64(data.size()) - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        return fail(tooLarge(got, maxBytes));
    data.resize(qsizetype(got));
    return data;
}

std::optional<QString> readText(const QString &path, QString *error)
{
    auto bytes = readBytes(path, error);
    if (!bytes)
        return std::nullopt;
    return cp1252::decodeAuto(*bytes);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c == '\r' || c == '\n') {
            lines.append(QString(p + start, i - start));
            if (c == '\r' && i + 1 < n && p[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(QString(p + start, n - start));
    return lines;
}

std::optional<QStringList> readLines(const QString &path, QString *error)
{
    auto text = readText(path, error);
    if (!text)
        return std::nullopt;
    return splitLines(*text);
}

QByteArray joinCrLf(const QStringList &lines)
{
    QByteArray out;
    qsizetype total = 0;
    for (const QString &l : lines)
        total += l.size() + 2;
    out.reserve(total);
    for (const QString &l : lines) {
        cp1252::appendEncoded(out, l);
        out.append("\r\n", 2);
    }
    return out;
}

Encoding detectEncoding(QByteArrayView bytes)
{
    const auto starts = [&](std::initializer_list<uchar> mark) {
        if (bytes.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (uchar b : mark)
            if (uchar(bytes[i++]) != b)
                return false;
        return true;
    };
    // The same order as the decoder's.
    if (starts({0xEF, 0xBB, 0xBF}))
        return Encoding::Utf8Bom;
    if (starts({0xFF, 0xFE}))
        return Encoding::Utf16LeBom;
    if (starts({0xFE, 0xFF}))
        return Encoding::Utf16BeBom;
    return Encoding::CodePage;
}

QByteArray joinCrLf(const QStringList &lines, Encoding encoding)
{
    if (encoding == Encoding::CodePage)
        return joinCrLf(lines);
    QString text;
    for (const QString &l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    switch (encoding) {
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16LeBom:
    case Encoding::Utf16BeBom: {
        QStringEncoder e(encoding == Encoding::Utf16LeBom ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                         QStringEncoder::Flag::WriteBom);
        return e(text);
    }
    case Encoding::CodePage:
        break;
    }
    return joinCrLf(lines);
}

namespace {

QString systemError(const QString &what, int err)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(what), systemErrorText(err));
}

bool writeAll(int fd, const char *p, qint64 n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(std::min<qint64>(n, 1 << 30)));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= w;
    }
    return true;
}

} // namespace

QString temporaryPrefix(const QString &path)
{
    return path + QLatin1String(kTemporaryMark);
}

namespace {

// Removes the files of `dir` whose names pass `ours`.
int removeTemporaries(const QDir &dir, const std::function<bool(const QString &)> &ours)
{
    int removed = 0;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (ours(name) && QFile::remove(dir.filePath(name)))
            ++removed;
    return removed;
}

} // namespace

int sweepTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1String(kTemporaryMark);
    return removeTemporaries(info.absoluteDir(), [&](const QString &name) { return name.startsWith(prefix); });
}

int sweepFolderTemporaries(const QString &folder)
{
    return removeTemporaries(QDir(folder),
                             [](const QString &name) { return name.contains(QLatin1String(kTemporaryMark)); });
}

bool writeAtomic(const QString &path, const QByteArray &data, QString *error, bool ownerOnly)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A link is written through: the file it names (at the end of a chain of links, even
    // one not there yet) is replaced, and the link stays a link.
    QString real = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo link(real);
        if (!link.isSymLink())
            break;
        real = link.symLinkTarget();
    }
    const QFileInfo info(real);
    if (info.fileName().isEmpty())
        return fail(QStringLiteral("no hay nombre de fichero"));
    // A write killed between creating its temporary and the rename leaves the temporary:
    // those of this file go now, before a new one is made.
    sweepTemporaries(info.absoluteFilePath());

    // The temporary sits beside the file (a rename does not cross file systems) and is
    // named after it, so a later write recognises it.
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = QFile::encodeName(temporaryPrefix(info.absoluteFilePath()))
            + QByteArray::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36);
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(systemError(info.absolutePath(), errno));
    }
    if (fd < 0)
        return fail(systemError(info.absolutePath(), EEXIST));

    // A file that exists keeps its permissions (ownerOnly files stay private).
    struct stat st;
    if (!ownerOnly && ::stat(target.constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    const bool written = writeAll(fd, data.constData(), data.size());
    const int writeErr = errno;
    const bool synced = written && ::fdatasync(fd) == 0;
    const int syncErr = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !synced || !closed) {
        ::unlink(tmp.constData());
        return fail(systemError(path, !written ? writeErr : !synced ? syncErr : EIO));
    }
    if (::rename(tmp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(tmp.constData());
        return fail(systemError(path, err));
    }
    return true;
}

} // namespace zvk::textfile
