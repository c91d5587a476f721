#pragma once
// The members' FTP store: "/web/logs/<member>/" holds each uploaded log book as a pair
// yyyymmdd_hhnn_NAME.zvd and yyyymmdd_hhnn_NAME.zde. Reached through libcurl: passive
// (extended passive allowed), binary, explicit TLS whenever the server offers it, with
// certificate verification. Host and account are settings (the defaults below).
//
// The calls block: run them off the user-interface thread (see FtpStoreJobs). Every
// transfer is whole or nothing: an upload goes to a temporary remote name and is renamed
// when complete; a download goes into a temporary folder inside logs/, is checked (size,
// name) and only then moved into logs/ by rename, the two files of a log book together.
#include "core/grid_file.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zvk::ftpstore {

inline constexpr const char *kHostKey = "ZVKFtpHost";
inline constexpr const char *kUserKey = "ZVKFtpUser";
inline constexpr const char *kPassKey = "ZVKFtpPass";
inline constexpr const char *kDefaultHost = "ftp://ftp.zvkdesktop.es";
inline constexpr const char *kDefaultUser = "zvkdesktop";
inline constexpr const char *kDefaultPass = "";

struct Account
{
    QString host = QString::fromLatin1(kDefaultHost); // ftp://host[:port]
    QString user = QString::fromLatin1(kDefaultUser);
    QString password = QString::fromLatin1(kDefaultPass);
    bool requireTls = false;     // true: refuse a server that offers no TLS
    long timeoutSeconds = 60;    // whole-operation limit
    qint64 maxFileBytes = gridfile::kMaxFileBytes; // the larger of a log book's two files
};

// yyyymmdd_hhnn_ of a local date and time.
QString uploadPrefix(const QDateTime &localNow);
// The member's folder: letters (in the case they were typed) and digits of the call, "/"
// turned into "_", every other character dropped (so one member's typing never forms ".."
// or another path).
QString memberFolder(const QString &call);
// A stored log book's .zde name as listed: the 14-character prefix and a bare log-book
// name. Anything else in the folder is ignored.
bool isStoredName(const QString &remote);
// The local name of a stored file (without its prefix).
QString localName(const QString &remote);

struct Result
{
    bool ok = false;
    QString error; // fit for a message: never the password
};

// Moves log-book files fetched into `stagingDir` into `logsDir`, each pair together
// (backup::moveLogBookFiles); `localNames` receives the names placed.
Result placeFetched(const QString &stagingDir, const QStringList &names, const QString &logsDir,
                    QStringList *localNames);

class Store
{
public:
    explicit Store(Account account) : m_account(std::move(account)) {}

    // The stored .zde names of the member's folder (created when missing), sorted.
    Result list(const QString &member, QStringList *names) const;
    // Uploads `zvdPath` and its .zde (same path, "zde" for the last three characters)
    // as prefix + their file names into the member's folder (created when missing).
    Result upload(const QString &member, const QString &zvdPath, const QString &prefix) const;
    // Downloads the stored pair of `remoteZde` into `logsDir` (without the prefix),
    // replacing files of those names only when both arrived whole. `localNames` receives
    // the names written.
    Result download(const QString &member, const QString &remoteZde, const QString &logsDir,
                    QStringList *localNames = nullptr) const;
    // Deletes the stored pair of `remoteZde`.
    Result remove(const QString &member, const QString &remoteZde) const;

private:
    Account m_account;
    QString folderUrl(const QString &member) const;
};

} // namespace zvk::ftpstore
