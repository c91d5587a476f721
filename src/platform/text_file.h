#pragma once
// Whole-file text reading and atomic writing in the system's code page.
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <optional>

namespace zvk::textfile {

// Reads the whole file. On failure returns nullopt and, when given, a readable reason.
std::optional<QByteArray> readBytes(const QString &path, QString *error = nullptr);

// Reads the whole of a regular file (links followed) of at most `maxBytes`. Anything else
// is refused before a byte of it is read: a folder, a device (/dev/zero never ends), a
// named pipe (reading would wait for a writer for ever), a socket, and a file larger than
// `maxBytes` (a sparse file of gigabytes). A file that grows past `maxBytes` while it is
// read is refused too.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *error = nullptr);
// Why `path` is not a regular file (links followed) of at most `maxBytes`, as the operator
// reads it; nullopt when it is one. For files read by others (an archive through libzip).
std::optional<QString> regularFileProblem(const QString &path, qint64 maxBytes);

// Reads and decodes the whole file (byte-order mark or Windows-1252).
std::optional<QString> readText(const QString &path, QString *error = nullptr);

// Splits text into lines ended by CR LF, LF or a lone CR; a last line without an ending
// counts, a final line ending does not start an extra empty line.
QStringList splitLines(const QString &text);

// Reads a file as lines; nullopt when it cannot be read.
std::optional<QStringList> readLines(const QString &path, QString *error = nullptr);

// Encodes lines in the code page, each followed by CR LF.
QByteArray joinCrLf(const QStringList &lines);

// How a text file was written: the code page, or Unicode announced by a byte-order mark.
enum class Encoding { CodePage, Utf8Bom, Utf16LeBom, Utf16BeBom };

// The encoding of a file's bytes, as readText decodes them.
Encoding detectEncoding(QByteArrayView bytes);
// Lines each followed by CR LF in the given encoding, its byte-order mark first, so a
// file rewritten keeps the encoding it was read in (and every character it held).
QByteArray joinCrLf(const QStringList &lines, Encoding encoding);

// Writes through a temporary file in the same folder, flushed to disk, and renames it over
// `path`, so a failure or a kill at any moment leaves the complete old or the complete new
// file. `ownerOnly` makes the file 0600; otherwise an existing file keeps its permissions.
// The temporary is named `path` + kTemporaryMark + a random tail; one that a killed write
// left is removed by the next write of the same file.
bool writeAtomic(const QString &path, const QByteArray &data, QString *error = nullptr,
                 bool ownerOnly = false);

inline constexpr const char *kTemporaryMark = ".zvk-tmp-";
// path + kTemporaryMark: what every temporary of `path` begins with.
QString temporaryPrefix(const QString &path);
// Removes the temporaries of `path` that writes ended by a crash or kill left; returns how
// many. Only names beginning with temporaryPrefix(path) are touched.
int sweepTemporaries(const QString &path);
// The same for every file of `folder`, at start-up.
int sweepFolderTemporaries(const QString &folder);

} // namespace zvk::textfile
