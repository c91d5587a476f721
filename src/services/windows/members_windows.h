#pragma once
// The members' service windows: the log-in TForm21 ("Acceso Remoto ZVK") and the backup
// browser TForm22 ("Copias de Seguridad"), which lists, downloads and deletes the member's
// log books in the FTP store. FTP work runs on a worker thread; its outcome comes back to
// this thread.
#include "core/windows/form_window.h"
#include "exchange/ftp_store.h"
#include "services/members.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;

namespace zvk::services {
// Runs `job` on a worker thread and `done` with its result on `context`'s thread.
void runFtpJob(QObject *context, std::function<ftpstore::Result()> job,
               std::function<void(const ftpstore::Result &)> done);
} // namespace zvk::services

class TForm21 : public zvk::FormWindow<QDialog, &zvk::Forms::Form21>
{
    Q_OBJECT
public:
    explicit TForm21(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // member's call sign (capitals)
    QLineEdit *Edit2 = nullptr; // password (masked)
    QLabel *Label6 = nullptr;   // "Ya estás conectado..."
    QPushButton *SpeedButton1 = nullptr; // "&Conectar"
    QPushButton *SpeedButton2 = nullptr; // "&Cancelar"

    zvk::members::Login login;
    // The reply buffer (Memo1): setting it runs the evaluation once this thread is free.
    QString Memo1() const { return m_memo; }
    void setMemo1(const QString &text);
    QString zvkkey; // the last successful reply

    std::function<QString(const QString &)> leekey;
    std::function<bool(const QString &, const QString &)> grabakey;

    void FormCreate();
    void SpeedButton1Click();
    // The evaluation of the buffer (entrada).
    void entrada();
    // The same request for other windows: `done` gets true when logged in.
    void compruebaAcceso(std::function<void(bool ok)> done);
    // The connection monitor's log-in, once per connection, with this window's call sign
    // and password; the evaluation of the reply follows.
    void entraDesdeMonitor();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *e) override; // a click into Edit1

private:
    QString m_memo;
};

class TForm22 : public zvk::FormWindow<QDialog, &zvk::Forms::Form22, zvk::OnShow::FormShowQueued>
{
    Q_OBJECT
public:
    explicit TForm22(QWidget *parent = nullptr);

    QListWidget *ListBox1 = nullptr; // stored .zde names
    QListWidget *ListBox2 = nullptr; // hidden
    QPushButton *SpeedButton1 = nullptr; // "&Ver Libros de Guardia"
    QLabel *Label1 = nullptr;            // "Descargando..."
    QMenu *PopupMenu1 = nullptr;
    QAction *DescargarLibrodeGuardia1 = nullptr, *borrarLibrodeGuardia1 = nullptr;

    std::function<zvk::ftpstore::Account()> account;
    std::function<QString()> member;   // TForm21.Edit1
    std::function<QString()> logsDir;

    // Returns after at least `ms` milliseconds, letting this thread's events run meanwhile.
    static void Wait(int ms);

    void FormShow();
    void SpeedButton1Click();
    void ListBox1DblClick();
    void borrarLibrodeGuardia1Click();
    bool busy() const { return m_busy; }

signals:
    // Files arrived in logs/ (their names).
    void llegaron(const QStringList &names);
    // The browser closed.
    void cerrado();

protected:
    void done(int r) override;

private:
    bool m_busy = false;
    void lista();
    void setConnected(bool on);
};
