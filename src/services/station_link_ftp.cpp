/*
 * Fetches a log book's grid and configuration files from the master over FTP with libcurl and puts
 * them in the logs folder only once both have arrived and passed checks. get() downloads one file
 * into an open QFile. Its write callback counts the bytes through a Sink and stops the transfer
 * past the account's size limit. fetchLogBook() checks the name, host and folder, fetches the .zvd
 * and then the .zde into a temporary staging folder, checks that the grid loads and the
 * configuration is not empty, then hands the staged pair to ftpstore::placeFetched.
 */
#include "services/station_link_ftp.h"

#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook_files.h"
#include "platform/error_texts.h"
#include "platform/string_grid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace zvk::services {

namespace {

// Lets CurlPtr release the easy handle on every return path of get().
struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;

// Passed to toFile through CURLOPT_WRITEDATA, so the byte count lasts across the callback's calls
// for one transfer.
struct Sink
{
    QFile *file = nullptr;
    qint64 written = 0;
    qint64 limit = 0;
};

// libcurl aborts the transfer when the callback returns anything but size*n. With limit 100 and
// written 90, a 20-byte chunk returns 0 and ends the transfer with a write error.
size_t toFile(char *data, size_t size, size_t n, void *user)
{
    auto *s = static_cast<Sink *>(user);
    const qint64 bytes = qint64(size * n);
    if (s->written + bytes > s->limit)
        return 0; // ends the transfer: the server sends more than a log book holds
    s->written += bytes;
    return size_t(s->file->write(data, bytes));
}

void curlInit()
{
    // A function-local static runs curl_global_init only once, however many fetches follow.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

ftpstore::Result get(const MasterFtpAccount &a, const QString &fileName, QFile &out)
{
    curlInit();
    CurlPtr c(curl_easy_init());
    if (!c)
        return {false, QStringLiteral("libcurl")};
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(a.host);
    url.setPort(a.port);
    // A path of one name: the file in the folder the server puts the account in.
    url.setPath(QLatin1Char('/') + fileName);
    const QByteArray u = url.toEncoded();
    const QByteArray user = a.user.toUtf8(), password = a.password.toUtf8();
    // The sink's limit also catches servers that announce no size; CURLOPT_MAXFILESIZE_LARGE only
    // refuses a file whose announced size is too big.
    Sink sink{&out, 0, a.maxFileBytes};
    curl_easy_setopt(c.get(), CURLOPT_URL, u.constData());
    curl_easy_setopt(c.get(), CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c.get(), CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c.get(), CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(c.get(), CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, a.timeoutSeconds);
    // Keeps libcurl from using signals for its timeouts, since this call runs on a worker thread.
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(a.maxFileBytes));
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, toFile);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(c.get());
    if (code == CURLE_OK)
        return {true, {}};
    // Said in the program's words (curl's own texts are English), with the server's reply.
    long reply = 0, osError = 0;
    // Both infos stay 0 when the server never replied or no OS error was recorded.
    curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &reply);
    curl_easy_getinfo(c.get(), CURLINFO_OS_ERRNO, &osError);
    return {false, fileName + QStringLiteral(": ") + curlErrorText(code, reply, osError)};
}

} // namespace

ftpstore::Result fetchLogBook(const MasterFtpAccount &account, const QString &name, const QString &logsDir,
                              QStringList *localNames)
{
    // An empty name is refused here as well as any name that nameProblem rejects.
    if (const std::optional<QString> problem = logbook::nameProblem(name); problem || name.isEmpty())
        return {false, QStringLiteral("nombre de log no válido")};
    if (account.host.isEmpty())
        return {false, QStringLiteral("sin dirección del Master")};
    if (!QDir().mkpath(logsDir))
        return {false, QStringLiteral("no se puede crear %1").arg(logsDir)};
    // QTemporaryDir deletes itself and its contents when it goes out of scope, so every early
    // return below leaves no partial files in logsDir.
    QTemporaryDir staging(QDir(logsDir).filePath(QStringLiteral(".master-XXXXXX")));
    if (!staging.isValid())
        return {false, QStringLiteral("no se puede escribir en %1").arg(logsDir)};
    // The grid comes first: names.at(0) is the .zvd and names.at(1) the .zde in the checks below.
    const QStringList names{name + QStringLiteral(".zvd"), name + QStringLiteral(".zde")};
    for (const QString &file : names) {
        QFile out(staging.filePath(file));
        if (!out.open(QIODevice::WriteOnly))
            return {false, QStringLiteral("no se puede escribir en %1").arg(logsDir)};
        const ftpstore::Result r = get(account, file, out);
        if (!r.ok)
            return r; // the staging folder goes with everything fetched so far
        if (!out.flush())
            return {false, QStringLiteral("no se puede escribir en %1").arg(logsDir)};
        out.close();
    }
    // The grid must read as a grid before it replaces anything.
    StringGrid check(logcol::kCount, 2);
    // The grid is loaded only to prove it parses; the loaded copy is discarded.
    if (const GridLoadResult g = gridfile::load(check, staging.filePath(names.at(0))); !g.ok())
        return {false, names.at(0) + QStringLiteral(": ") + g.error};
    if (QFile(staging.filePath(names.at(1))).size() == 0)
        return {false, names.at(1) + QStringLiteral(": vacío")};
    // A save of the open log still being written goes first: the fetched copy is the one left.
    gridfile::settleSaves();
    return ftpstore::placeFetched(staging.path(), names, logsDir, localNames);
}

} // namespace zvk::services
