#pragma once
// The plain pieces of the station link's FTP server: reading one control line, and the
// jail that maps a client's path onto the logs folder.
//
// Clients see the logs folder as "/logs" (where they start after logging in); nothing
// above it exists for them. A path is taken from the current folder, or from "/" when it
// starts with "/" or "\" (both separate folders); "." stays, ".." goes up one folder.
// A path that reaches above "/logs" at any step ("..", "/", "/etc/../logs") is refused as
// a whole, as is any name with a control character.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zvk::services {

struct FtpCommand
{
    QByteArray verb;     // upper-cased ASCII letters; empty when the line is no command
    QByteArray argument; // the bytes after the first blank, as sent
};

// One control line (its CR LF already cut off). The verb is 3 or 4 letters in any case;
// a line with a NUL, CR or LF inside, or a verb of any other form, gives an empty verb.
FtpCommand parseFtpCommand(QByteArrayView line);

struct JailedPath
{
    QString virtualPath; // as the client sees it: "/logs" or "/logs/..." with no "." or ".."
    QString localPath;   // root + the part below "/logs"
};

inline constexpr const char *kFtpJailName = "/logs";

// The client's path `arg` taken from the current folder `cwd` (a virtualPath), mapped into
// the folder `root`. Decided on the text alone; nullopt when the path leaves the jail.
std::optional<JailedPath> resolveInJail(const QString &root, const QString &cwd, const QString &arg);

// Whether the file system agrees: a file a client may fetch is a regular file named
// *.zde or *.zvd (any case), not hidden, whose real path (symbolic links followed) is in
// `root`'s real folder; a folder a client may enter or list is `root` or one below it in
// the same way. Neither the name asked for nor the real path holds a control character
// (such names are left out of listings). The real path, or nullopt.
std::optional<QString> servableFile(const QString &root, const QString &localPath);
std::optional<QString> servableFolder(const QString &root, const QString &localPath);

// Whether a file name is a log book's (*.zde / *.zvd, any case).
bool isLogBookName(const QString &name);

// One line of a long listing as Unix "ls -l" writes it (what FTP clients parse), without
// the line end: a read-only file or folder, its size (0 for a folder), its modification time (time of day
// within half a year of `now`, else the year) and its name.
QByteArray listingLine(const QString &name, bool folder, qint64 size, const QDateTime &modified, const QDateTime &now);

// A path as a 257 reply quotes it (every '"' doubled).
QByteArray quotedPath(const QString &virtualPath);

} // namespace zvk::services
