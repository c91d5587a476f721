/*
 * Keeps pairs of log-book files (.zvd and .zde) in a folder per member under /web/logs/ on an FTP
 * or FTPS server, using one libcurl easy handle per request. Stored names carry a 14-character
 * time prefix: uploadPrefix makes it, isStoredName checks it and localName strips it. upload sends
 * each file under a ".part" name and renames it on the server. download fetches a pair into a
 * temporary folder inside logsDir, then placeFetched moves the files into place. remove deletes
 * both files of a pair in one session. Each operation returns a Result, with a Spanish text on
 * failure.
 */
#include "exchange/ftp_store.h"

#include "exchange/backup_archive.h"
#include "platform/error_texts.h"
#include "platform/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace zvk::ftpstore {
namespace {

// unique_ptr frees the handle with curl_easy_cleanup, so each early return in the Store methods
// releases it.
struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
// A command list must outlive perform, because curl reads it during the transfer; this deleter
// frees it when its holder leaves scope.
struct ListDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

// Write callback that appends each chunk to a QByteArray. Returning size*n tells curl the whole
// chunk was taken.
size_t toBytes(char *data, size_t size, size_t n, void *user)
{
    static_cast<QByteArray *>(user)->append(data, qsizetype(size * n));
    return size * n;
}

// Any count other than size*n, including QFile's -1 cast to size_t, makes curl stop the transfer
// with a write error.
size_t toFile(char *data, size_t size, size_t n, void *user)
{
    return size_t(static_cast<QFile *>(user)->write(data, qint64(size * n)));
}

// The upload body and how much of it curl has already read.
struct Source
{
    QByteArray bytes;
    qsizetype at = 0;
};

// Copies at most size*n bytes from the current position. For example, with 10 bytes and a 4-byte
// buffer the calls return 4, 4, 2, then 0, and the 0 ends the upload.
size_t fromBytes(char *buffer, size_t size, size_t n, void *user)
{
    auto *s = static_cast<Source *>(user);
    const size_t left = size_t(s->bytes.size() - s->at);
    const size_t take = std::min(left, size * n);
    memcpy(buffer, s->bytes.constData() + s->at, take);
    s->at += qsizetype(take);
    return take;
}

// The function-local static runs curl_global_init once per process. Its result is not checked.
void curlInit()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// A handle set up for the account: passive, binary, TLS when offered, time-outs.
CurlPtr handle(const Account &a, const QByteArray &url)
{
    curlInit();
    CurlPtr c(curl_easy_init());
    if (!c)
        return c;
    curl_easy_setopt(c.get(), CURLOPT_URL, url.constData());
    // curl copies string options, so the temporaries from toUtf8 may end with the statement.
    curl_easy_setopt(c.get(), CURLOPT_USERNAME, a.user.toUtf8().constData());
    curl_easy_setopt(c.get(), CURLOPT_PASSWORD, a.password.toUtf8().constData());
    // CURLUSESSL_ALL fails when the server offers no TLS, while CURLUSESSL_TRY falls back to plain
    // FTP.
    curl_easy_setopt(c.get(), CURLOPT_USE_SSL, long(a.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c.get(), CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(c.get(), CURLOPT_TRANSFERTEXT, 0L);
    // Uploads create a member folder that does not exist yet. download and remove switch this off
    // again.
    curl_easy_setopt(c.get(), CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, a.timeoutSeconds);
    // Time-outs work without signals, which curl needs when it runs outside the main thread.
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    return c;
}

// On success the text is empty. On failure the curl code, the server's last reply and the OS errno
// are turned into the program's message.
Result perform(CURL *c)
{
    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK)
        return {true, {}};
    // Said in the program's words (curl's own texts are English), with the server's reply.
    long reply = 0, osError = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osError);
    return {false, curlErrorText(code, reply, osError)};
}

// Builds a raw FTP command line. The path goes in unencoded, since it is part of a command and not
// of a URL.
QByteArray quoted(const QString &command, const QString &path)
{
    return (command + QLatin1Char(' ') + path).toUtf8();
}

} // namespace

// Keeps ASCII letters and digits, writes '/' as '_' and drops everything else. "EA8/DL1ABC"
// becomes "EA8_DL1ABC" and "DL1ABC-1" becomes "DL1ABC1". An empty result makes list, upload,
// download and remove refuse.
QString memberFolder(const QString &call)
{
    QString out;
    for (const QChar c : call) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out += c;
        else if (u == '/')
            out += QLatin1Char('_');
    }
    return out;
}

// Eight digits, '_', four digits and '_': the 14 characters that isStoredName checks and localName
// cuts off.
QString uploadPrefix(const QDateTime &localNow)
{
    return localNow.toString(QStringLiteral("yyyyMMdd_HHmm_"));
}

bool isStoredName(const QString &remote)
{
    // At least one character must follow the 14-character prefix.
    if (remote.size() < 15)
        return false;
    for (int i = 0; i < 14; ++i) {
        const QChar c = remote.at(i);
        // Positions 8 and 13 must be '_' and every other prefix position a digit.
        if ((i == 8 || i == 13) ? c != QLatin1Char('_') : !c.isDigit())
            return false;
    }
    return remote.endsWith(QLatin1String(".zde")) && backup::isLogBookFileName(localName(remote));
}

QString localName(const QString &remote)
{
    return remote.mid(14);
}

QString Store::folderUrl(const QString &member) const
{
    // Trailing slashes are dropped so the path joins with exactly one '/'. The trailing '/' makes
    // curl treat the URL as a folder.
    QString host = m_account.host;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // "%2F": the path starts at the server's root, not at the account's home folder.
    return host + QStringLiteral("/%2Fweb/logs/") + QString::fromLatin1(QUrl::toPercentEncoding(memberFolder(member)))
        + QLatin1Char('/');
}

namespace {
// The unencoded path from the server's root, used by the RNFR, RNTO and DELE commands.
QString absolute(const QString &member, const QString &name)
{
    return QStringLiteral("/web/logs/") + memberFolder(member) + QLatin1Char('/') + name;
}
} // namespace

Result Store::list(const QString &member, QStringList *names) const
{
    if (memberFolder(member).isEmpty())
        return {false, QStringLiteral("sin indicativo de miembro")};
    QByteArray listing;
    CurlPtr c = handle(m_account, folderUrl(member).toUtf8());
    if (!c)
        return {false, curlErrorText(CURLE_FAILED_INIT)};
    curl_easy_setopt(c.get(), CURLOPT_DIRLISTONLY, 1L);
    // With CURLOPT_DIRLISTONLY the listing holds bare names. Some servers prefix a path, which is
    // cut at the last '/' below.
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, toBytes);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &listing);
    const Result r = perform(c.get());
    if (!r.ok)
        return r;
    QStringList out;
    for (QString line : QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        const qsizetype slash = line.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            line = line.mid(slash + 1);
        if (isStoredName(line))
            out.append(line);
    }
    // The fixed-width time prefix makes sorted order the order of upload. names may be null when
    // only success matters.
    out.sort();
    if (names)
        *names = out;
    return r;
}

Result Store::upload(const QString &member, const QString &zvdPath, const QString &prefix) const
{
    if (memberFolder(member).isEmpty())
        return {false, QStringLiteral("sin indicativo de miembro")};
    // Takes the last three characters of zvdPath as its "zvd" extension and swaps them for "zde".
    // The .zvd file is sent first, so a failure on the .zde returns with the .zvd already stored.
    const QString zdePath = zvdPath.left(zvdPath.size() - 3) + QStringLiteral("zde");
    for (const QString &local : {zvdPath, zdePath}) {
        const QString name = prefix + QFileInfo(local).fileName();
        QString why;
        // Files larger than maxFileBytes, or that cannot be read, stop the upload before any
        // transfer of that file.
        auto bytes = textfile::readRegularFile(local, m_account.maxFileBytes, &why);
        if (!bytes)
            return {false, QStringLiteral("no se puede leer %1: %2").arg(QFileInfo(local).fileName(), why)};
        Source src{std::move(*bytes)};
        // Sent under a temporary name and renamed once whole: a cut transfer never
        // replaces a stored file.
        const QString partial = name + QStringLiteral(".part");
        CurlPtr c = handle(m_account, (folderUrl(member) + QString::fromLatin1(QUrl::toPercentEncoding(partial))).toUtf8());
        if (!c)
            return {false, curlErrorText(CURLE_FAILED_INIT)};
        ListPtr post;
        // release hands the list head to curl_slist_append, and its returned head is taken back.
        // curl sends the POSTQUOTE commands only after the transfer succeeds.
        post.reset(curl_slist_append(post.release(), quoted(QStringLiteral("RNFR"), absolute(member, partial)).constData()));
        post.reset(curl_slist_append(post.release(), quoted(QStringLiteral("RNTO"), absolute(member, name)).constData()));
        curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c.get(), CURLOPT_READFUNCTION, fromBytes);
        curl_easy_setopt(c.get(), CURLOPT_READDATA, &src);
        curl_easy_setopt(c.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(src.bytes.size()));
        curl_easy_setopt(c.get(), CURLOPT_POSTQUOTE, post.get());
        const Result r = perform(c.get());
        if (!r.ok)
            return r;
    }
    return {true, {}};
}

Result Store::download(const QString &member, const QString &remoteZde, const QString &logsDir,
                       QStringList *localNames) const
{
    if (!isStoredName(remoteZde))
        return {false, QStringLiteral("nombre no válido")};
    if (memberFolder(member).isEmpty())
        return {false, QStringLiteral("sin indicativo de miembro")};
    if (!QDir().mkpath(logsDir))
        return {false, QStringLiteral("no se puede crear %1").arg(logsDir)};
    // The staging folder sits inside logsDir and is deleted with its contents when staging goes
    // out of scope on any return.
    QTemporaryDir staging(QDir(logsDir).filePath(QStringLiteral(".download-XXXXXX")));
    if (!staging.isValid())
        return {false, QStringLiteral("no se puede escribir en %1").arg(logsDir)};
    const QString remoteZvd = remoteZde.left(remoteZde.size() - 3) + QStringLiteral("zvd");
    QStringList names;
    for (const QString &remote : {remoteZde, remoteZvd}) {
        const QString local = localName(remote);
        QFile out(staging.filePath(local));
        if (!out.open(QIODevice::WriteOnly))
            return {false, QStringLiteral("no se puede escribir en %1").arg(logsDir)};
        CurlPtr c = handle(m_account, (folderUrl(member) + QString::fromLatin1(QUrl::toPercentEncoding(remote))).toUtf8());
        if (!c)
            return {false, curlErrorText(CURLE_FAILED_INIT)};
        // A missing member folder is a failure here, not something to create.
        curl_easy_setopt(c.get(), CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
        // curl stops a transfer larger than the account's limit.
        curl_easy_setopt(c.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_account.maxFileBytes));
        curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, toFile);
        curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &out);
        const Result r = perform(c.get());
        if (!r.ok)
            return r; // the staging folder goes with everything fetched so far
        // Unflushed bytes would otherwise be lost unnoticed when the file is moved into logsDir.
        if (!out.flush())
            return {false, QStringLiteral("no se puede escribir en %1").arg(logsDir)};
        out.close();
        names.append(local);
    }
    return placeFetched(staging.path(), names, logsDir, localNames);
}

// Moves the named files with backup::moveLogBookFiles. Any name that fails to move makes the whole
// call fail with those names listed, and localNames is set only on success.
Result placeFetched(const QString &stagingDir, const QStringList &names, const QString &logsDir,
                    QStringList *localNames)
{
    QStringList failed;
    const QStringList moved = backup::moveLogBookFiles(stagingDir, names, logsDir, &failed);
    if (!failed.isEmpty())
        return {false, QStringLiteral("no se pudo colocar %1").arg(failed.join(QStringLiteral(", ")))};
    if (localNames)
        *localNames = moved;
    return {true, {}};
}

Result Store::remove(const QString &member, const QString &remoteZde) const
{
    if (!isStoredName(remoteZde))
        return {false, QStringLiteral("nombre no válido")};
    if (memberFolder(member).isEmpty())
        return {false, QStringLiteral("sin indicativo de miembro")};
    const QString remoteZvd = remoteZde.left(remoteZde.size() - 3) + QStringLiteral("zvd");
    CurlPtr c = handle(m_account, folderUrl(member).toUtf8());
    if (!c)
        return {false, curlErrorText(CURLE_FAILED_INIT)};
    ListPtr cmds;
    // A failing DELE of the .zde fails the whole request.
    cmds.reset(curl_slist_append(cmds.release(), quoted(QStringLiteral("DELE"), absolute(member, remoteZde)).constData()));
    // A pair whose grid file is already gone still loses its configuration file.
    cmds.reset(curl_slist_append(cmds.release(), quoted(QStringLiteral("*DELE"), absolute(member, remoteZvd)).constData()));
    // No transfer takes place, only the quote commands. curl's '*' prefix ignores a failure of the
    // second DELE.
    curl_easy_setopt(c.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c.get(), CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    curl_easy_setopt(c.get(), CURLOPT_QUOTE, cmds.get());
    return perform(c.get());
}

} // namespace zvk::ftpstore
