#include "exchange/backup_archive.h"

#include "core/grid_file.h"
#include "core/logbook.h"
#include "platform/error_texts.h"
#include "platform/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <zip.h>

namespace zvk::backup {
namespace {

const QStringList kLogFilters{QStringLiteral("*.zde"), QStringLiteral("*.zvd")};

QString baseOf(const QString &name)
{
    return name.left(name.size() - 4);
}

QString zipError(zip_t *za)
{
    return za ? QString::fromUtf8(zip_strerror(za)) : QStringLiteral("unknown error");
}

QString openError(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// Why libzip could not write an archive, as the operator reads it (its own text is
// English): what failed, with the system's reason where libzip kept one.
QString writeErrorText(zip_t *za)
{
    zip_error_t *e = za ? zip_get_error(za) : nullptr;
    const int code = e ? zip_error_code_zip(e) : ZIP_ER_INTERNAL;
    const int system = e && zip_error_system_type(e) == ZIP_ET_SYS ? zip_error_code_system(e) : 0;
    QString what;
    switch (code) {
    case ZIP_ER_TMPOPEN: what = QStringLiteral("no se puede crear el fichero de la copia"); break;
    case ZIP_ER_WRITE: what = QStringLiteral("error al escribir la copia"); break;
    case ZIP_ER_CLOSE: what = QStringLiteral("error al cerrar la copia"); break;
    case ZIP_ER_RENAME: what = QStringLiteral("no se puede poner la copia en su sitio"); break;
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
    case ZIP_ER_READ: what = QStringLiteral("no se puede leer un libro de guardia"); break;
    case ZIP_ER_MEMORY: what = QStringLiteral("no hay memoria suficiente"); break;
    case ZIP_ER_CHANGED: what = QStringLiteral("un libro de guardia ha cambiado mientras se copiaba"); break;
    default: what = QStringLiteral("error al crear la copia (código %1)").arg(code); break;
    }
    return system ? what + QStringLiteral(" (") + systemErrorText(system) + u')' : what;
}

// Why an archive could not be opened, as the operator reads it.
QString openErrorText(int code)
{
    switch (code) {
    case ZIP_ER_NOENT: return QStringLiteral("el fichero no existe");
    case ZIP_ER_OPEN:
    case ZIP_ER_OPNOTSUPP: return QStringLiteral("no se puede abrir el fichero");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return QStringLiteral("error de lectura del fichero");
    case ZIP_ER_NOZIP: return QStringLiteral("no es una copia de seguridad (no es un fichero ZIP)");
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC: return QStringLiteral("la copia está dañada");
    case ZIP_ER_MEMORY: return QStringLiteral("no hay memoria suficiente");
    case ZIP_ER_MULTIDISK: return QStringLiteral("copias en varios volúmenes no admitidas");
    default: return QStringLiteral("error al leer la copia (código %1)").arg(code);
    }
}

// An entry's name for messages and listings: control characters as '?'.
QString printable(QString name)
{
    for (QChar &c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char('?');
    return name;
}

// The name as stored in the archive, shown printable, when it holds a control byte (an
// archive may say its names are in a code page that shows those bytes as symbols).
std::optional<QString> nameWithControls(zip_t *za, zip_uint64_t i)
{
    const char *raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
    if (!raw)
        return QStringLiteral("#%1").arg(i);
    for (const char *p = raw; *p; ++p)
        if (uchar(*p) < 0x20 || uchar(*p) == 0x7F)
            return printable(QString::fromUtf8(raw));
    return std::nullopt;
}

struct ZipCloser
{
    void operator()(zip_t *za) const { zip_discard(za); }
};
struct EntryCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// What kind of entry the archive says this is. Writers that set no file type in the Unix
// mode (Python's zipfile.writestr gives 0600 and nothing else) write plain files; only a
// link or a folder is something other than a file.
enum class EntryKind { File, Link, Folder };

EntryKind entryKind(zip_t *za, zip_uint64_t i)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) != 0)
        return EntryKind::File;
    if (opsys != ZIP_OPSYS_UNIX)
        return EntryKind::File;
    const mode_t mode = attributes >> 16;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return EntryKind::File;
}

// Reads one entry into `file`, at most `limit` bytes; false (and why) when it does not
// read back whole, is larger than it claimed, or cannot be written.
bool extract(zip_t *za, zip_uint64_t i, zip_uint64_t declared, qint64 limit, const QString &path, QString *why,
             const std::function<void(qint64)> &progress)
{
    std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(za, i, 0));
    if (!in) {
        *why = QStringLiteral("unreadable");
        return false;
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = QStringLiteral("cannot-write");
        return false;
    }
    char buffer[65536];
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            *why = QStringLiteral("damaged");
            return false;
        }
        if (n == 0)
            break;
        total += n;
        if (total > limit || total > qint64(declared)) {
            *why = QStringLiteral("too-large");
            return false;
        }
        if (out.write(buffer, n) != n) {
            *why = QStringLiteral("cannot-write");
            return false;
        }
        if (total % (1 << 20) < n)
            progress(total);
    }
    if (total != qint64(declared)) {
        *why = QStringLiteral("damaged");
        return false;
    }
    if (!out.flush()) {
        *why = QStringLiteral("cannot-write");
        return false;
    }
    return true;
}

} // namespace

QString defaultArchiveName(const QDateTime &localNow)
{
    QString stamp = localNow.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    stamp.remove(QLatin1Char('/'));
    stamp.remove(QLatin1Char(':'));
    stamp.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("CopiaSeguridad_") + stamp + QStringLiteral(".csz");
}

bool isLogBookFileName(const QString &name)
{
    if (name.size() < 5 || name.size() > 255)
        return false;
    if (!name.endsWith(QLatin1String(".zde")) && !name.endsWith(QLatin1String(".zvd")))
        return false;
    if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
        // Control and format characters (line breaks, DEL, the C1 range, direction
        // overrides) and characters that stand for undecodable bytes.
        const QChar::Category k = c.category();
        if (k == QChar::Other_Control || k == QChar::Other_Format || k == QChar::Other_Surrogate
            || k == QChar::Other_NotAssigned || c == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

CreateResult createArchive(const QString &logsDir, const QString &archivePath)
{
    CreateResult result;
    const auto fail = [&result](const QString &error, const QString &text) {
        result.error = error;
        result.errorText = text;
        return result;
    };
    // The open log's save still being written goes in as that save leaves it.
    gridfile::settleSaves();
    const QDir logs(logsDir);
    if (!logs.exists())
        return fail(QStringLiteral("no logs folder %1").arg(logsDir),
                    QStringLiteral("no existe la carpeta de logs %1").arg(QDir::toNativeSeparators(logsDir)));
    // A folder that is not there is said as such (libzip would only find it at the end).
    const QFileInfo target(archivePath);
    if (!QFileInfo(target.absolutePath()).isDir())
        return fail(QStringLiteral("no folder %1").arg(target.absolutePath()),
                    QStringLiteral("no existe la carpeta %1").arg(QDir::toNativeSeparators(target.absolutePath())));
    QStringList names = logs.entryList(kLogFilters, QDir::Files | QDir::Hidden, QDir::Name);
    // The archive is written beside its final place and renamed over it once complete.
    const QString partial = archivePath + QStringLiteral(".part");
    QFile::remove(partial);
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return fail(openError(code), openErrorText(code));
    std::unique_ptr<zip_t, ZipCloser> guard(za);
    for (const QString &name : names) {
        if (!isLogBookFileName(name))
            continue;
        const QByteArray path = QFile::encodeName(logs.filePath(name));
        zip_source_t *src = zip_source_file(za, path.constData(), 0, -1);
        if (!src)
            return fail(zipError(za), writeErrorText(za));
        const zip_int64_t idx = zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            return fail(zipError(za), writeErrorText(za));
        }
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 0);
        zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644) << 16);
        result.added.append(name);
    }
    if (zip_close(za) != 0) {
        fail(zipError(za), writeErrorText(za));
        QFile::remove(partial);
        return result;
    }
    guard.release();
    if (result.added.isEmpty() && !QFile::exists(partial)) {
        // libzip writes no file for an archive without entries: write an empty ZIP.
        QFile f(partial);
        if (!f.open(QIODevice::WriteOnly)
            || f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')) != 22)
            return fail(QStringLiteral("cannot write %1").arg(partial), fileErrorText(f));
    }
    QFile::remove(archivePath);
    if (!QFile::rename(partial, archivePath)) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot write %1").arg(archivePath),
                    QStringLiteral("no se puede poner la copia en %1").arg(QDir::toNativeSeparators(archivePath)));
    }
    result.ok = true;
    return result;
}

QStringList moveLogBookFiles(const QString &stagingDir, const QStringList &names, const QString &logsDir,
                             QStringList *failed)
{
    QStringList moved;
    // Groups in first-seen order.
    QStringList order;
    QHash<QString, QStringList> groups;
    for (const QString &n : names) {
        const QString base = baseOf(n);
        if (!groups.contains(base))
            order.append(base);
        groups[base].append(n);
    }
    const QDir staging(stagingDir), logs(logsDir);
    for (const QString &base : order) {
        const QStringList &files = groups[base];
        QStringList setAside, placed;
        bool ok = true;
        for (const QString &n : files) {
            const QString target = logs.filePath(n);
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
                const QString aside = staging.filePath(n + QStringLiteral(".old"));
                if (!QFile::rename(target, aside)) {
                    ok = false;
                    break;
                }
                setAside.append(n);
            }
            if (!QFile::rename(staging.filePath(n), target)) {
                ok = false;
                break;
            }
            placed.append(n);
        }
        if (!ok) {
            for (const QString &n : placed)
                QFile::remove(logs.filePath(n));
            for (const QString &n : setAside)
                QFile::rename(staging.filePath(n + QStringLiteral(".old")), logs.filePath(n));
            if (failed)
                failed->append(files);
            continue;
        }
        moved.append(files);
    }
    return moved;
}

QString Refusal::text() const
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("not-a-log-book-file"), QStringLiteral("no es un fichero de libro de guardia")},
        {QStringLiteral("control-characters"), QStringLiteral("nombre con caracteres de control")},
        {QStringLiteral("link"), QStringLiteral("es un enlace")},
        {QStringLiteral("folder"), QStringLiteral("es una carpeta")},
        {QStringLiteral("encrypted"), QStringLiteral("está cifrado")},
        {QStringLiteral("too-large"), QStringLiteral("demasiado grande para un libro de guardia")},
        {QStringLiteral("too-compressed"),
         QStringLiteral("comprimido mucho más que cualquier libro de guardia (posible bomba ZIP)")},
        {QStringLiteral("duplicate"), QStringLiteral("nombre repetido en la copia; se ha recuperado el primero")},
        {QStringLiteral("unreadable"), QStringLiteral("no se puede leer")},
        {QStringLiteral("damaged"), QStringLiteral("está dañado")},
        {QStringLiteral("cannot-write"), QStringLiteral("no se ha podido escribir")},
        {QStringLiteral("pair-refused"), QStringLiteral("el otro fichero de su libro de guardia no se ha recuperado")},
        {QStringLiteral("cannot-move"), QStringLiteral("no se ha podido colocar en la carpeta de logs")},
    };
    return texts.value(reason, reason);
}

RestoreResult restoreArchive(const QString &archivePath, const QString &logsDir, const Limits &limits)
{
    return finishRestore(stageArchive(archivePath, logsDir, limits), logsDir);
}

StagedRestore stageArchive(const QString &archivePath, const QString &logsDir, const Limits &limits,
                           RestoreProgress *progress)
{
    StagedRestore staged;
    RestoreResult &result = staged.result;
    auto fail = [&staged](const QString &error, const QString &text) {
        staged.result.error = error;
        staged.result.errorText = text;
        staged.staging.reset();
        staged.toMove.clear();
        return std::move(staged);
    };
    auto tell = [progress](RestoreProgress::Stage stage, qint64 done, qint64 total) {
        if (!progress)
            return;
        progress->total = total;
        progress->done = done;
        progress->stage = stage;
    };
    // libzip would wait for ever on a named pipe, and read a device without end.
    if (const std::optional<QString> problem =
            textfile::regularFileProblem(archivePath, std::numeric_limits<qint64>::max())) {
        if (!QFileInfo::exists(archivePath))
            return fail(openError(ZIP_ER_NOENT), openErrorText(ZIP_ER_NOENT));
        return fail(QStringLiteral("not a regular file: %1").arg(*problem), *problem);
    }
    int code = 0;
    const QByteArray path = QFile::encodeName(archivePath);
    zip_t *za = zip_open(path.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    // A name written twice makes the whole archive inconsistent to the strict check; its
    // entries are still sound, and each is checked below (a repeated name is taken once).
    if (!za && code == ZIP_ER_EXISTS)
        za = zip_open(path.constData(), ZIP_RDONLY, &code);
    if (!za)
        return fail(openError(code), openErrorText(code));
    std::unique_ptr<zip_t, ZipCloser> guard(za);
    if (!QDir().mkpath(logsDir)) {
        result.folderFailed = true;
        return fail(QStringLiteral("cannot create %1").arg(logsDir),
                    QStringLiteral("no se puede crear la carpeta %1").arg(logsDir));
    }
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count > limits.maxEntries)
        return fail(QStringLiteral("too many entries (%1)").arg(count),
                    QStringLiteral("tiene demasiadas entradas (%1)").arg(count));

    // First pass: names, kinds and sizes, before anything is written.
    struct Entry
    {
        zip_uint64_t index;
        QString name;
        zip_uint64_t size;
    };
    std::vector<Entry> accepted;
    QSet<QString> seen;
    QSet<QString> refusedBases; // log books one of whose files was refused
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        if (i % 256 == 0)
            tell(RestoreProgress::Checking, i, count);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            result.refused.append({QStringLiteral("#%1").arg(i), QStringLiteral("unreadable")});
            continue;
        }
        const QString name = QString::fromUtf8(st.name);
        auto refuse = [&](const char *why) {
            result.refused.append({printable(name), QString::fromLatin1(why)});
            if (isLogBookFileName(name))
                refusedBases.insert(baseOf(name));
        };
        if (const std::optional<QString> shown = nameWithControls(za, zip_uint64_t(i))) {
            result.refused.append({*shown, QStringLiteral("control-characters")});
            continue;
        }
        if (!isLogBookFileName(name)) {
            refuse("not-a-log-book-file");
            continue;
        }
        if (seen.contains(name)) {
            // The first entry of the name is the one restored; this one does not spoil it.
            result.refused.append({name, QStringLiteral("duplicate")});
            continue;
        }
        seen.insert(name);
        if (const EntryKind kind = entryKind(za, zip_uint64_t(i)); kind != EntryKind::File) {
            refuse(kind == EntryKind::Link ? "link" : "folder");
            continue;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            refuse("encrypted");
            continue;
        }
        const qint64 limit = name.endsWith(QLatin1String(".zde")) ? limits.maxConfigBytes : limits.maxEntryBytes;
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(limit)
            || total + qint64(st.size) > limits.maxTotalBytes) {
            refuse("too-large");
            continue;
        }
        // What an entry unpacks to is held to the size it declares (see extract), so the
        // declared size against the packed one bounds it.
        if (qint64(st.size) > limits.ratioFloorBytes
            && (!(st.valid & ZIP_STAT_COMP_SIZE) || st.size / std::max<zip_uint64_t>(st.comp_size, 1)
                                                        >= zip_uint64_t(limits.maxRatio))) {
            refuse("too-compressed");
            continue;
        }
        total += qint64(st.size);
        accepted.push_back({zip_uint64_t(i), name, st.size});
    }

    // Room for what will be written, so that a full disk never leaves half a log book.
    if (const qint64 free = QStorageInfo(logsDir).bytesAvailable(); free >= 0 && total > free)
        return fail(QStringLiteral("not enough room in %1 (%2 bytes needed)").arg(logsDir).arg(total),
                    QStringLiteral("no hay espacio en el disco de %1 (hacen falta %2 bytes)").arg(logsDir).arg(total));

    // Extract into a folder inside logs (same file system, so the moves are renames).
    staged.staging = std::make_shared<QTemporaryDir>(QDir(logsDir).filePath(QStringLiteral(".restore-XXXXXX")));
    const QTemporaryDir &staging = *staged.staging;
    if (!staging.isValid()) {
        result.folderFailed = true;
        return fail(QStringLiteral("cannot create a temporary folder in %1").arg(logsDir),
                    QStringLiteral("no se puede escribir en la carpeta %1").arg(logsDir));
    }
    QStringList extracted;
    qint64 written = 0;
    tell(RestoreProgress::Writing, 0, total);
    for (const Entry &e : accepted) {
        QString why;
        const bool whole = extract(za, e.index, e.size, qint64(e.size), staging.filePath(e.name), &why,
                                   [&](qint64 bytes) { tell(RestoreProgress::Writing, written + bytes, total); });
        written += qint64(e.size);
        if (!whole) {
            QFile::remove(staging.filePath(e.name));
            result.refused.append({e.name, why});
            refusedBases.insert(baseOf(e.name));
            continue;
        }
        extracted.append(e.name);
    }
    // A log book whose other file was refused is not restored by halves.
    for (const QString &n : extracted) {
        if (refusedBases.contains(baseOf(n)))
            result.refused.append({n, QStringLiteral("pair-refused")});
        else
            staged.toMove.append(n);
    }
    tell(RestoreProgress::Writing, total, total);
    return staged;
}

RestoreResult finishRestore(StagedRestore staged, const QString &logsDir)
{
    RestoreResult result = std::move(staged.result);
    if (!result.error.isEmpty() || !staged.staging)
        return result;
    // A save of the open log still being written goes first: the restored copy is the one left.
    gridfile::settleSaves();
    QStringList failed;
    result.restored = moveLogBookFiles(staged.staging->path(), staged.toMove, logsDir, &failed);
    for (const QString &n : failed)
        result.refused.append({n, QStringLiteral("cannot-move")});
    return result;
}

namespace {

// A name of the report: a long one cut in the middle, so no name widens the box.
QString shortName(const QString &name)
{
    constexpr int kLongest = 60;
    if (name.size() <= kLongest)
        return name;
    return name.left(kLongest / 2 - 1) + QStringLiteral("…") + name.right(kLongest / 2 - 1);
}

} // namespace

QString restoreReport(const RestoreResult &result)
{
    if (result.refused.isEmpty())
        return QStringLiteral("Recuperados todos los libros de guardia de la Copia de Seguridad");
    QStringList shown;
    for (qsizetype i = 0; i < result.refused.size() && i < kShownRefusals; ++i)
        shown << shortName(result.refused.at(i).name) + QStringLiteral(" (") + result.refused.at(i).text()
                + QLatin1Char(')');
    if (result.refused.size() <= kShownRefusals)
        return QStringLiteral("Recuperados %1 ficheros; no se han recuperado: %2")
            .arg(result.restored.size())
            .arg(shown.join(QStringLiteral(", ")));
    return QStringLiteral("Recuperados %1 ficheros; no se han recuperado %2 entradas de la copia. Las %3 primeras:\n%4\ny %5 más.")
        .arg(result.restored.size())
        .arg(result.refused.size())
        .arg(shown.size())
        .arg(shown.join(QLatin1Char('\n')))
        .arg(result.refused.size() - shown.size());
}

bool reopenIfReplaced(LogBook &book, const QString &logsDir, const QStringList &names, QString *error)
{
    if (!book.isOpen() || !book.config.hasPath())
        return false;
    const QString zde = QFileInfo(book.config.path()).absoluteFilePath();
    const QString zvd = QFileInfo(book.rutazvd).absoluteFilePath();
    const QDir logs(logsDir);
    bool replaced = false;
    for (const QString &n : names) {
        const QString p = QFileInfo(logs.filePath(n)).absoluteFilePath();
        replaced = replaced || p == zde || p == zvd;
    }
    if (!replaced)
        return false;
    const auto r = book.open(zde);
    if (!r.log) {
        if (error)
            *error = r.error;
        return false;
    }
    return true;
}

} // namespace zvk::backup
