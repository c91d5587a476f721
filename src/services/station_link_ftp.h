#pragma once
// The slave's FTP client: fetches a log book (NAME.zvd and NAME.zde) from the master's FTP
// server (port 52011) through libcurl: passive, binary, the account of the settings. The
// files are named in the folder the server puts the account in after log-in (the master's
// logs folder). Both arrive in a staging folder inside logs/ and are checked (a grid file
// that reads, a size limit) before they replace files of those names, the two together:
// a cut transfer never leaves a half-written log book. The call blocks: run it off the
// user-interface thread.
//
// Also the place where the master's FTP server plugs in: the link starts it when the
// operator chooses "Master" and stops it on "Desactivado" or when the station becomes a
// slave (LinkFtpServer).
#include "core/grid_file.h"
#include "exchange/ftp_store.h"
#include "services/station_ftp_settings.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace zvk::services {

struct MasterFtpAccount
{
    QString host;                  // the master's address
    // The account and port of the station link's FTP settings (their defaults until set).
    quint16 port = StationFtpSettings::DefaultPort;
    QString user = StationFtpSettings::defaults().user;
    QString password = StationFtpSettings::defaults().password;
    long timeoutSeconds = 120;     // whole-transfer limit per file
    qint64 maxFileBytes = gridfile::kMaxFileBytes; // the larger of a log book's two files
};

// Fetches log book `name` (a bare log-book name) into `logsDir`. `localNames` receives the
// file names written. The error never holds the password.
ftpstore::Result fetchLogBook(const MasterFtpAccount &account, const QString &name, const QString &logsDir,
                              QStringList *localNames = nullptr);

// The master's FTP server as the link drives it.
class LinkFtpServer
{
public:
    virtual ~LinkFtpServer() = default;
    // Starts serving the logs folder on `address` (every interface, or 127.0.0.1 when the
    // operator keeps the link to this machine); false with `error` when it cannot.
    virtual bool start(const QHostAddress &address, QString *error) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

} // namespace zvk::services
