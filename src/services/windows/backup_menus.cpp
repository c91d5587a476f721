/*
 * Runs the backup menus: a disk archive of the logs folder is written or restored, and the open
 * log book is uploaded to the members' store or the server's download form is opened. A restore
 * stages the archive on a worker thread behind a modal progress box, then finishes on the window's
 * thread, where restoreDone reports and arrived reopens the log book if it was replaced and
 * refreshes the browser lists. The server actions first check the members' connection state and
 * then ask the login form for access asynchronously, acting only when it answers yes. g_restoring
 * keeps a second restore from starting while one runs.
 */
#include "services/windows/backup_menus.h"

#include "core/logbook.h"
#include "core/main_view.h"
#include "core/navigation.h"
#include "core/program_events.h"
#include "core/service_status.h"
#include "core/windows/messages.h"
#include "exchange/backup_archive.h"
#include "platform/prompter.h"
#include "core/windows/handler_guard.h"
#include "platform/front_window.h"
#include "services/windows/restore_progress_box.h"
#include "services/windows/services_hub.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QThread>
#include <memory>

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
    // A failed reopen is told, but the browser is refreshed either way, since the files did
    // arrive.
    QString error;
    backup::reopenIfReplaced(app().logBook(), logsDir(), names, &error);
    if (!error.isEmpty())
        say(QStringLiteral("No se ha podido volver a abrir el log: ") + error);
    refreshBrowser();
}

// Each field is read from the service settings, with ftpstore's default as the fallback value.
ftpstore::Account storeAccount()
{
    ftpstore::Account a;
    a.host = serviceSetting(ftpstore::kHostKey, ftpstore::kDefaultHost);
    a.user = serviceSetting(ftpstore::kUserKey, ftpstore::kDefaultUser);
    a.password = serviceSetting(ftpstore::kPassKey, ftpstore::kDefaultPass);
    return a;
}


// Nothing happens without a prompter or when the save dialog is cancelled.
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
    // The extension is added unless already there in any case: "copia" becomes "copia.csz",
    // "copia.CSZ" stays as it is.
    if (!path.endsWith(QLatin1String(".csz"), Qt::CaseInsensitive))
        path += QStringLiteral(".csz");
    const auto r = backup::createArchive(logsDir(), path);
    if (!r.ok) {
        p->message(QStringLiteral("No se ha podido crear la Copia de Seguridad: ") + r.errorText);
        return;
    }
    p->message(QStringLiteral("Creada Copia de Seguridad de todos los libros de guardia"));
}

namespace {

// Set and cleared only on the window's thread: set before the worker starts, cleared in the
// worker's finished handler, which runs through qApp.
bool g_restoring = false; // a restore is running beside the window

// What the operator is told once a restore is done, and what follows from it.
void restoreDone(const backup::RestoreResult &r, const QString &logs)
{
    Prompter *p = app().prompter;
    if (r.folderFailed) {
        say(QStringLiteral("No se puede escribir en la carpeta %1, no se ha recuperado nada.")
                .arg(QDir::toNativeSeparators(QDir(logs).absolutePath())));
        return;
    }
    if (!r.error.isEmpty()) {
        say(QStringLiteral("No se ha podido leer la Copia de Seguridad: ") + r.errorText);
        return;
    }
    arrived(r.restored);
    app().mainView().setLinkMasterEnabled(true);
    if (p)
        p->message(backup::restoreReport(r));
}

} // namespace

// The archive is checked and its log books written aside on a thread of its own, with a
// box telling how far it has gone, so the window goes on answering whatever the archive
// holds; the log books are then moved into logs/ on the window's thread, where the open
// log book is saved, and the result is told.
void recuperaCopiaDisco()
{
    Prompter *p = app().prompter;
    if (!p)
        return;
    if (g_restoring) {
        p->message(QStringLiteral("Ya se está recuperando una Copia de Seguridad..."));
        return;
    }
    const auto file = p->openFileName(QStringLiteral("Abrir Copia de Seguridad Guardada en Disco"),
                                      QStringLiteral("Copia de Seguridad ZVK Desktop (*.csz)|*.csz"), QString());
    // An empty path counts as a cancel.
    if (!file || file->isEmpty())
        return;
    if (!p->askYesNo(QStringLiteral("¿Estas seguro de PISAR todos los datos actuales con los que se encuentran en la copia de seguridad?")))
        return;
    const QString logs = logsDir();
    const QString archive = *file;
    // Shared by the worker, the progress box and the finished handler, so each outlives whichever
    // of them ends first.
    auto progress = std::make_shared<backup::RestoreProgress>();
    auto staged = std::make_shared<backup::StagedRestore>();
    // The box is placed over the modal dialog when one is open, otherwise over the active window.
    QWidget *owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    // The box deletes itself when closed, so the QPointer lets the finished handler see whether it
    // is still there.
    QPointer<RestoreProgressBox> box = new RestoreProgressBox(progress, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    front::show(box);
    g_restoring = true;
    // Captures copies only; any exception becomes an error in the staged result, so the finished
    // handler still runs and the operator is told.
    QThread *worker = QThread::create([archive, logs, progress, staged] {
        try {
            *staged = backup::stageArchive(archive, logs, {}, progress.get());
        } catch (...) {
            staged->result.error = QStringLiteral("restore failed");
            staged->result.errorText = QStringLiteral("error inesperado");
        }
    });
    // With qApp as context this handler runs on the window's thread, where finishRestore moves the
    // log books into logs/ and the open log book is saved.
    QObject::connect(worker, &QThread::finished, qApp, [worker, staged, logs, box] {
        worker->deleteLater();
        g_restoring = false;
        if (box)
            box->finish();
        // staged is moved because nothing reads it after finishRestore.
        guarded([&] { restoreDone(backup::finishRestore(std::move(*staged), logs), logs); });
    });
    worker->start();
}

// Needs a hub with its login form; two rows or fewer count as nothing to save, and without a
// members' connection (state other than 1) it returns without a word.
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
    // The file path and member name are copied now, so the asynchronous access check works on the
    // values of the moment of the click.
    const QString zvd = app().logBook().rutazvd;
    const QString member = login->Edit1->text();
    // The access answer may come after the hub is gone; the QPointer makes it do nothing then.
    QPointer<Hub> self(h);
    login->compruebaAcceso([self, zvd, member](bool ok) {
        if (!self)
            return;
        if (!ok) {
            say(QStringLiteral("Sin conexión al ZVK..."));
            return;
        }
        // The upload prefix takes the time at which access was confirmed.
        const QString prefix = ftpstore::uploadPrefix(QDateTime::currentDateTime());
        const ftpstore::Account a = storeAccount();
        // The upload runs through runFtpJob with copied values; its result is told with say either
        // way.
        runFtpJob(self, [a, member, zvd, prefix] { return ftpstore::Store(a).upload(member, zvd, prefix); },
                  [](const ftpstore::Result &r) {
                      say(r.ok ? QStringLiteral("Copia de Seguridad Creada correctamente...")
                               : QStringLiteral("Error: ") + r.error);
                  });
    });
}

// Unlike the upload, a missing members' connection is told; a refused access opens nothing and
// says nothing.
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
