#include "services/windows/backup_menus.h"

#include "core/logbook.h"
#include "core/main_view.h"
#include "core/navigation.h"
#include "core/program_events.h"
#include "core/service_status.h"
#include "core/windows/messages.h"
#include "exchange/backup_archive.h"
#include "platform/prompter.h"
#include "services/windows/services_hub.h"

#include <QDateTime>
#include <QDir>

namespace zvk::services {

// The lists of log books read the folder again.
void refreshBrowser()
{
    emit app().program().logFilesChanged();
}

// Files arrived in logs/: the open log book is read again when they replaced it, the
// browser's list is refreshed.
void arrived(const QStringList &names)
{
    QString error;
    backup::reopenIfReplaced(app().logBook(), logsDir(), names, &error);
    if (!error.isEmpty())
        say(QStringLiteral("No se ha podido volver a abrir el log: ") + error);
    refreshBrowser();
}

ftpstore::Account storeAccount()
{
    ftpstore::Account a;
    a.host = serviceSetting(ftpstore::kHostKey, ftpstore::kDefaultHost);
    a.user = serviceSetting(ftpstore::kUserKey, ftpstore::kDefaultUser);
    a.password = serviceSetting(ftpstore::kPassKey, ftpstore::kDefaultPass);
    return a;
}


void creaCopiaDisco()
{
    Prompter *p = app().prompter;
    if (!p)
        return;
    auto file = p->saveFileName(QStringLiteral("Guardar Copia de Seguridad"),
                                QStringLiteral("Copia de Seguridad ZVK Desktop (*.csz)|*.csz"),
                                backup::defaultArchiveName(QDateTime::currentDateTime()));
    if (!file)
        return;
    QString path = *file;
    if (!path.endsWith(QLatin1String(".csz"), Qt::CaseInsensitive))
        path += QStringLiteral(".csz");
    const auto r = backup::createArchive(logsDir(), path);
    if (!r.ok) {
        p->message(QStringLiteral("No se ha podido crear la Copia de Seguridad: ") + r.errorText);
        return;
    }
    p->message(QStringLiteral("Creada Copia de Seguridad de todos los libros de guardia"));
}

void recuperaCopiaDisco()
{
    Prompter *p = app().prompter;
    if (!p)
        return;
    const auto file = p->openFileName(QStringLiteral("Abrir Copia de Seguridad Guardada en Disco"),
                                      QStringLiteral("Copia de Seguridad ZVK Desktop (*.csz)|*.csz"), QString());
    if (!file || file->isEmpty())
        return;
    if (!p->askYesNo(QStringLiteral("¿Estas seguro de PISAR todos los datos actuales con los que se encuentran en la copia de seguridad?")))
        return;
    const QString logs = logsDir();
    const auto r = backup::restoreArchive(*file, logs);
    if (r.folderFailed) {
        p->message(QStringLiteral("No se puede escribir en la carpeta %1, no se ha recuperado nada.")
                       .arg(QDir::toNativeSeparators(QDir(logs).absolutePath())));
        return;
    }
    if (!r.error.isEmpty()) {
        p->message(QStringLiteral("No se ha podido leer la Copia de Seguridad: ") + r.errorText);
        return;
    }
    arrived(r.restored);
    app().mainView().setLinkMasterEnabled(true);
    if (r.refused.isEmpty()) {
        p->message(QStringLiteral("Recuperados todos los libros de guardia de la Copia de Seguridad"));
        return;
    }
    QStringList refused;
    for (const auto &f : r.refused)
        refused << f.name + QStringLiteral(" (") + f.text() + QLatin1Char(')');
    p->message(QStringLiteral("Recuperados %1 ficheros; no se han recuperado: %2")
                   .arg(r.restored.size())
                   .arg(refused.join(QStringLiteral(", "))));
}

void guardaCopiaServidor()
{
    Hub *h = currentHub();
    TForm21 *login = h ? h->login.data() : nullptr;
    if (!login)
        return;
    if (app().logBook().grid().rowCount() <= 2) {
        say(QStringLiteral("No hay nada que guardar..."));
        return;
    }
    if (app().status().conexionZvk() != 1)
        return;
    const QString zvd = app().logBook().rutazvd;
    const QString member = login->Edit1->text();
    QPointer<Hub> self(h);
    login->compruebaAcceso([self, zvd, member](bool ok) {
        if (!self)
            return;
        if (!ok) {
            say(QStringLiteral("Sin conexión al ZVK..."));
            return;
        }
        const QString prefix = ftpstore::uploadPrefix(QDateTime::currentDateTime());
        const ftpstore::Account a = storeAccount();
        runFtpJob(self, [a, member, zvd, prefix] { return ftpstore::Store(a).upload(member, zvd, prefix); },
                  [](const ftpstore::Result &r) {
                      say(r.ok ? QStringLiteral("Copia de Seguridad Creada correctamente...")
                               : QStringLiteral("Error: ") + r.error);
                  });
    });
}

void descargaCopiaServidor()
{
    Hub *h = currentHub();
    TForm21 *login = h ? h->login.data() : nullptr;
    if (!login)
        return;
    if (app().status().conexionZvk() != 1) {
        say(QStringLiteral("Sin conexión al ZVK..."));
        return;
    }
    login->compruebaAcceso([](bool ok) {
        if (ok)
            zvk::app().navigation().show(QStringLiteral("TForm22"), zvk::Navigation::Modality::Exec);
    });
}

} // namespace zvk::services
