/*
 * Holds the member-service windows. runFtpJob runs an FTP store job on its own thread and hands
 * the result back on a context object's thread. TForm21 logs a member in; it keeps the last reply
 * in m_memo. setMemo1 stores a changed reply and queues entrada, which sets status panel 0, the
 * ZVK connection flag and zvkkey, then accepts or rejects if the window is visible. TForm22 lists,
 * downloads and deletes backups on the store. Its m_busy flag keeps to one job at a time, and its
 * popup actions are enabled only after a listing succeeds.
 */
#include "services/windows/members_windows.h"

#include "core/main_view.h"
#include "core/service_status.h"
#include "core/windows/forms.h"
#include "core/windows/messages.h"
#include "platform/prompter.h"
#include "platform/widgets.h"

#include <QAction>
#include <QEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

using namespace zvk;

using zvk::say;

namespace zvk::services {

// The job runs on a new QThread and writes its result through a shared_ptr that the finished
// handler also holds. done runs on context's thread after the thread ends, and not at all if
// context is destroyed first.
void runFtpJob(QObject *context, std::function<ftpstore::Result()> job,
               std::function<void(const ftpstore::Result &)> done)
{
    auto result = std::make_shared<ftpstore::Result>();
    QThread *worker = QThread::create([job = std::move(job), result] { *result = job(); });
    QObject::connect(worker, &QThread::finished, context, [worker, result, done = std::move(done)] {
        // deleteLater is used because the thread object is still delivering its finished signal.
        worker->deleteLater();
        done(*result);
    });
    worker->start();
}

} // namespace zvk::services

// ---- TForm21 ------------------------------------------------------------------------------

TForm21::TForm21(QWidget *parent) : FormWindow(parent), login(this)
{
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral("Acceso Remoto ZVK"));
    Edit1 = named<QLineEdit>("Edit1");
    makeUpperCase(Edit1);
    Edit2 = named<QLineEdit>("Edit2");
    Edit2->setEchoMode(QLineEdit::Password);
    Label6 = plainLabel(QStringLiteral("Ya estás conectado..."), "Label6");
    Label6->setStyleSheet(QStringLiteral("color: green"));
    Label6->hide();
    SpeedButton1 = named<QPushButton>("SpeedButton1", QStringLiteral("&Conectar"));
    SpeedButton2 = named<QPushButton>("SpeedButton2", QStringLiteral("&Cancelar"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nombre de Usuario"), Edit1);
    form->addRow(QStringLiteral("Contraseña"), Edit2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label6, 1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm21::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    // Typing a password, or clicking into the call-sign field (see the event filter), re-enables
    // "&Conectar" after a request has disabled it.
    connect(Edit2, &QLineEdit::textEdited, this, [this] { SpeedButton1->setEnabled(true); });
    Edit1->installEventFilter(this);
}

bool TForm21::eventFilter(QObject *watched, QEvent *e)
{
    // A click into the call-sign field enables "&Conectar" (Edit1Click).
    if (watched == Edit1 && e->type() == QEvent::MouseButtonRelease)
        SpeedButton1->setEnabled(true);
    // The event is passed on, not consumed.
    return QDialog::eventFilter(watched, e);
}

void TForm21::FormCreate()
{
    // Without a key reader, the fields keep what they hold.
    if (!leekey)
        return;
    Edit2->setText(leekey(QStringLiteral("ZVKPass")));
    Edit1->setText(leekey(QStringLiteral("ZVKUser")));
}

void TForm21::showEvent(QShowEvent *e)
{
    // Each show reloads the saved account into the fields. Label6 is shown only when the last
    // evaluated reply was a connection.
    FormCreate();
    Label6->setVisible(m_memo == QLatin1String("CONECTADO"));
    SpeedButton1->setEnabled(true);
    QDialog::showEvent(e);
}

// Every close, whether accepted or rejected, saves the user and password when a key writer is set.
void TForm21::done(int r)
{
    if (grabakey) {
        grabakey(QStringLiteral("ZVKUser"), Edit1->text());
        grabakey(QStringLiteral("ZVKPass"), Edit2->text());
    }
    QDialog::done(r);
}

void TForm21::setMemo1(const QString &text)
{
    // An unchanged reply is not evaluated again. entrada is queued, so it runs after the current
    // event and reads m_memo as it is then.
    if (text == m_memo)
        return;
    m_memo = text;
    QTimer::singleShot(0, this, &TForm21::entrada);
}

void TForm21::SpeedButton1Click()
{
    // The button stays disabled until the reply's evaluation, or a click or keystroke in the
    // fields, enables it again.
    SpeedButton1->setEnabled(false);
    QPointer<TForm21> self(this);
    login.request(Edit1->text(), Edit2->text(), [self](const QString &reply) {
        if (self)
            self->setMemo1(reply);
    });
}

void TForm21::entrada()
{
    const QString text = m_memo;
    auto panel = [](const char *t) { zvk::app().mainView().setStatusText(0, QString::fromUtf8(t)); };
    switch (members::evaluate(text)) {
    case members::Reply::Connected:
        // The whole reply is kept as zvkkey, and the buffer becomes "CONECTADO", which the show
        // and the Nothing case test for.
        zvkkey = text;
        zvk::app().status().setConexionZvk(1);
        m_memo = QStringLiteral("CONECTADO");
        panel("Conectado al ZVK");
        // The window is accepted only if it is shown, because entraDesdeMonitor also feeds replies
        // while it is hidden.
        if (isVisible())
            accept();
        break;
    case members::Reply::Imposible:
        panel("Desconectado de ZVK");
        say(QStringLiteral("No se puede conectar a ZVK, compruebe su conexión a Internet..."));
        // Clearing the buffer lets the next reply through setMemo1 even if it matches this one.
        m_memo.clear();
        zvk::app().status().setConexionZvk(0);
        if (isVisible())
            reject();
        break;
    case members::Reply::Error:
        panel("Desconectado de ZVK");
        m_memo.clear();
        // An error leaves the window open with "&Conectar" enabled so the member can try again.
        SpeedButton1->setEnabled(true);
        break;
    case members::Reply::NoRights:
        panel("Desconectado de ZVK");
        say(QStringLiteral("Miembro Simpatizante sin permiso para utilizar esta opción..."));
        m_memo.clear();
        if (isVisible())
            reject();
        break;
    case members::Reply::Nothing:
        // A reply to the operator's own "&Conectar" that says nothing known is told, so a
        // log-in never ends without a word (the buffer's own texts are no replies).
        if (isVisible() && !text.isEmpty() && text != QLatin1String("CONECTADO")) {
            // The message is built from the reply's own text.
            say(members::notUnderstoodMessage(text));
            m_memo.clear();
        }
        break;
    }
}

// A silent check: done receives true only for a successful reply, and is called even if the window
// has been destroyed. It does not queue entrada or change the connection flag.
void TForm21::compruebaAcceso(std::function<void(bool)> done)
{
    QPointer<TForm21> self(this);
    login.request(Edit1->text(), Edit2->text(), [self, done = std::move(done)](const QString &reply) {
        const bool ok = members::isSuccess(reply);
        if (self && ok) {
            self->zvkkey = reply;
            self->m_memo = QStringLiteral("CONECTADO");
            zvk::app().mainView().setStatusText(0, QStringLiteral("Conectado al ZVK"));
        }
        done(ok);
    });
}

void TForm21::entraDesdeMonitor()
{
    // The flag is set before any request, even when no call sign is set and nothing is sent.
    zvk::app().status().setConexionZvk(1); // tried once for this connection
    // Without a member's call there is nobody to log in: no request is sent.
    if (Edit1->text().trimmed().isEmpty())
        return;
    QPointer<TForm21> self(this);
    login.request(Edit1->text(), Edit2->text(), [self](const QString &reply) {
        if (!self)
            return;
        // A request that failed leaves the member logged out until the connection returns.
        if (reply == QLatin1String(zvk::members::kImposible)) {
            zvk::app().mainView().setStatusText(0, QStringLiteral("Desconectado de ZVK"));
            return;
        }
        // Any answer counts as connected; the reply's evaluation corrects panel 0 for a
        // refused call sign or a member without rights.
        zvk::app().status().setConexionZvk(1);
        zvk::app().mainView().setStatusText(0, QStringLiteral("Conectado al ZVK"));
        // setMemo1 queues entrada, which may overwrite panel 0 for a refused call sign or a member
        // without rights.
        self->setMemo1(reply);
    });
}

// ---- TForm22 ------------------------------------------------------------------------------

TForm22::TForm22(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral("Copias de Seguridad"));
    ListBox1 = named<QListWidget>("ListBox1");
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListBox2 = named<QListWidget>("ListBox2");
    // ListBox2 is never shown.
    ListBox2->hide();
    SpeedButton1 = named<QPushButton>("SpeedButton1", QStringLiteral("&Ver Libros de Guardia"));
    Label1 = plainLabel(QStringLiteral("Descargando..."), "Label1");
    Label1->hide();
    PopupMenu1 = new QMenu(this);
    DescargarLibrodeGuardia1 = PopupMenu1->addAction(QStringLiteral("&Descargar Libro de Guardia"));
    DescargarLibrodeGuardia1->setObjectName(QStringLiteral("DescargarLibrodeGuardia1"));
    borrarLibrodeGuardia1 = PopupMenu1->addAction(QStringLiteral("&Borrar Libro de Guardia"));
    borrarLibrodeGuardia1->setObjectName(QStringLiteral("borrarLibrodeGuardia1"));
    // The popup actions stay disabled until a listing succeeds.
    setConnected(false);

    auto *titles = new QHBoxLayout;
    for (const char *t : {"Fecha", "Hora", "Nombre"})
        titles->addWidget(new QLabel(QString::fromLatin1(t)));
    auto *v = new QVBoxLayout(this);
    v->addWidget(plainLabel(QStringLiteral("Click con el botón derecho del ratón para descargar o borrar...")));
    v->addLayout(titles);
    v->addWidget(ListBox1, 1);
    v->addWidget(ListBox2);
    v->addWidget(Label1);
    v->addWidget(plainLabel(QStringLiteral("Después de la descarga puede abrirlo desde 'GENERAL->ABRIR/CREAR LOG'.")));
    v->addWidget(SpeedButton1);

    connect(SpeedButton1, &QPushButton::clicked, this, &TForm22::SpeedButton1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm22::ListBox1DblClick);
    connect(DescargarLibrodeGuardia1, &QAction::triggered, this, &TForm22::ListBox1DblClick);
    connect(borrarLibrodeGuardia1, &QAction::triggered, this, &TForm22::borrarLibrodeGuardia1Click);
    // The menu opens at the click, mapped from viewport coordinates to the screen.
    connect(ListBox1, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(pos)); });
}

// Blocks the caller in a nested event loop for ms milliseconds while events, user input included,
// keep being handled. A zero or negative value returns at once.
void TForm22::Wait(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TForm22::setConnected(bool on)
{
    DescargarLibrodeGuardia1->setEnabled(on);
    borrarLibrodeGuardia1->setEnabled(on);
}

void TForm22::FormShow()
{
    lista();
}

void TForm22::SpeedButton1Click()
{
    lista();
}

void TForm22::lista()
{
    // Nothing happens while another job runs, or when no account provider is set.
    if (m_busy || !account)
        return;
    m_busy = true;
    SpeedButton1->setEnabled(false);
    // The account and member are read on the GUI thread, and copies go to the worker.
    const ftpstore::Account a = account();
    const QString m = member ? member() : QString();
    // The worker fills the names, and the done handler reads them only after the thread has
    // finished.
    auto names = std::make_shared<QStringList>();
    services::runFtpJob(this, [a, m, names] { return ftpstore::Store(a).list(m, names.get()); },
                        [this, names](const ftpstore::Result &r) {
                            m_busy = false;
                            // A failed listing disables the actions and re-enables the button.
                            // After a success the button stays disabled until done.
                            if (!r.ok) {
                                setConnected(false);
                                SpeedButton1->setEnabled(true);
                                say(QStringLiteral("Error: ") + r.error);
                                return;
                            }
                            setConnected(true);
                            ListBox1->clear();
                            ListBox1->addItems(*names);
                        });
}

void TForm22::ListBox1DblClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    // A download needs a selected item, no job running and a listing that succeeded.
    if (!item || m_busy || !DescargarLibrodeGuardia1->isEnabled())
        return;
    const QString remote = item->text();
    if (!askYes(QStringLiteral("¿Quieres descargar este fichero? Se sustituirá en caso de existir uno con el mismo nombre...")))
        return;
    m_busy = true;
    Label1->setText(QStringLiteral("Descargando..."));
    Label1->show();
    const ftpstore::Account a = account();
    const QString m = member ? member() : QString();
    // The local folder is empty when no provider is set.
    const QString logs = logsDir ? logsDir() : QString();
    auto written = std::make_shared<QStringList>();
    services::runFtpJob(this, [a, m, remote, logs, written] { return ftpstore::Store(a).download(m, remote, logs, written.get()); },
                        [this, written](const ftpstore::Result &r) {
                            m_busy = false;
                            Label1->hide();
                            if (!r.ok) {
                                say(QStringLiteral("Error: ") + r.error);
                                return;
                            }
                            // Listeners get the files written locally, then the window closes.
                            emit llegaron(*written);
                            say(QStringLiteral("Archivo descargado correctamente..."));
                            accept();
                        });
}

void TForm22::borrarLibrodeGuardia1Click()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || m_busy || !borrarLibrodeGuardia1->isEnabled())
        return;
    if (!askYes(QStringLiteral("¿De verdad quieres borrar esta copia de seguridad?")))
        return;
    m_busy = true;
    const QString remote = item->text();
    const ftpstore::Account a = account();
    const QString m = member ? member() : QString();
    services::runFtpJob(this, [a, m, remote] { return ftpstore::Store(a).remove(m, remote); },
                        [this](const ftpstore::Result &r) {
                            m_busy = false;
                            if (!r.ok)
                                say(QStringLiteral("Error: ") + r.error);
                            // m_busy is already false, so the list is fetched again whether or not
                            // the delete succeeded.
                            lista();
                        });
}

void TForm22::done(int r)
{
    // Every close emits cerrado and re-enables the list button for the next show.
    emit cerrado();
    SpeedButton1->setEnabled(true);
    QDialog::done(r);
}
