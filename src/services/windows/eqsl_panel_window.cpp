/*
 * Runs the eQSL panel. It fetches a mailbox (Entrada, Salida or Confirmadas) for a date range and
 * lists the downloaded contacts newest first. For confirmed contacts it can download a card
 * picture into the visor window, or mark the matching log contacts confirmed and save the log.
 * Each fetch takes two steps: a page, then the file or picture that page points to, through the
 * m_mailbox and m_card clients. A generation counter ties each reply to its request: every new
 * request, every non-spontaneous hide and the watchdog Timer1 bump it, and replies carrying an
 * older number are dropped.
 */
#include "services/windows/eqsl_panel_window.h"

#include "core/navigation.h"
#include "services/windows/eqsl_card_window.h"

#include "platform/front_window.h"
#include "core/log_columns.h"
#include "core/log_index.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "core/windows/messages.h"
#include "platform/prompter.h"
#include "platform/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace zvk;

using zvk::say;

TForm26::TForm26(QWidget *parent) : FormWindow(parent), m_mailbox(this), m_card(this)
{
    setObjectName(QStringLiteral("Form26"));
    setWindowTitle(QStringLiteral("Panel de eQSL"));
    setModal(true);
    ComboBox2 = named<QComboBox>("ComboBox2");
    ComboBox2->addItems({QStringLiteral("Entrada"), QStringLiteral("Salida"), QStringLiteral("Confirmadas")});
    DateTimePicker1Check = named<QCheckBox>("DateTimePicker1Check", QStringLiteral("Desde"));
    DateTimePicker1 = named<QDateEdit>("DateTimePicker1");
    DateTimePicker1->setDateRange(QDate(2000, 1, 1), QDate(2100, 12, 30));
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DateTimePicker2 = named<QDateEdit>("DateTimePicker2");
    DateTimePicker2->setDateRange(QDate(2000, 12, 30), QDate(2100, 12, 30));
    DateTimePicker2->setDate(QDate(2040, 12, 31));
    DateTimePicker2->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Button1 = named<QPushButton>("Button1", QStringLiteral("Marcar Todas las Recibidas"));
    Button1->setToolTip(QStringLiteral("Comprueba y marca todas las confirmadas...."));
    // ComboBox2Change enables Button1 only on the Confirmadas mailbox, and FormShow disables it
    // again.
    Button1->setEnabled(false);
    // fillGrid always leaves one more row than there are records, so the last row stays empty.
    // Every row < m_records.size() check is there to keep that row out.
    StringGrid1 = named<QTableWidget>("StringGrid1", 1, 6);
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Distintivo"), QStringLiteral("Fecha/Hora"),
                                            QStringLiteral("Banda"), QStringLiteral("Modo"),
                                            QStringLiteral("RST Rc./En."), QStringLiteral("Comentarios")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    const int widths[] = {78, 106, 62, 56, 81, 393};
    for (int c = 0; c < 6; ++c)
        StringGrid1->setColumnWidth(c, widths[c]);
    Label2 = plainLabel(QString(), "Label2");
    Label14 = plainLabel(QString(), "Label14");
    Label14->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 is the single-shot watchdog: each request restarts it, and if it fires first,
    // Timer1Timer drops and aborts the replies. It starts at 20 s and is raised to 120 s as
    // described in requestMailbox.
    Timer1->setSingleShot(true);
    Timer1->setInterval(20000);
    PopupMenu1 = new QMenu(this);
    DescargarTarjeta1 = PopupMenu1->addAction(QStringLiteral("&Descargar Tarjeta"));
    DescargarTarjeta1->setObjectName(QStringLiteral("DescargarTarjeta1"));
    MarcarRecibida1 = PopupMenu1->addAction(QStringLiteral("Marcar Recibida"));
    MarcarRecibida1->setObjectName(QStringLiteral("MarcarRecibida1"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Buzón")));
    top->addWidget(ComboBox2);
    top->addWidget(DateTimePicker1Check);
    top->addWidget(DateTimePicker1);
    top->addWidget(new QLabel(QStringLiteral("Hasta")));
    top->addWidget(DateTimePicker2);
    top->addWidget(Button1);
    auto *who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("Logueado como: ")));
    who->addWidget(Label2);
    who->addStretch(1);
    who->addWidget(Label14);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(who);
    v->addWidget(StringGrid1, 1);
    v->addWidget(plainLabel(QStringLiteral("Puede descargar la QSL o marcar como confirmado con el botón derecho del ratón...")));
    resize(820, 480);

    connect(ComboBox2, &QComboBox::activated, this, &TForm26::ComboBox2Change);
    connect(Button1, &QPushButton::clicked, this, &TForm26::Button1Click);
    connect(Timer1, &QTimer::timeout, this, &TForm26::Timer1Timer);
    connect(DescargarTarjeta1, &QAction::triggered, this, &TForm26::DescargarTarjeta1Click);
    connect(MarcarRecibida1, &QAction::triggered, this, &TForm26::MarcarRecibida1Click);
    connect(StringGrid1, &QTableWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Card download and marking are offered only in the Confirmadas mailbox; anywhere else, a
        // right-click does nothing.
        if (ComboBox2->currentIndex() == int(eqsl::Mailbox::Confirmadas))
            PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(pos));
    });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // A double-click on a real Confirmadas record shows the box and asks for its card at
        // attempt 0. The empty last row is ignored.
        if (ComboBox2->currentIndex() == int(eqsl::Mailbox::Confirmadas) && row < int(m_records.size())) {
            muestraCaja();
            requestCard(row, 0);
        }
    });
}

void TForm26::closeEvent(QCloseEvent *e)
{
    // closeEvent only stops the watchdog and closes the box. Dropping the replies still under way
    // is left to hideEvent.
    Timer1->stop();
    cierraCaja();
    QDialog::closeEvent(e);
}

// However the panel goes (close box, Escape, a reply that closes it), its watchdog stops
// and the replies still under way are dropped.
void TForm26::hideEvent(QHideEvent *e)
{
    // A spontaneous hide comes from the window system, such as minimising, so the requests keep
    // running.
    if (!e->spontaneous()) { // not when the desktop only minimises it
        Timer1->stop();
        ++m_generation;
        cierraCaja(); // the connecting box of a request dropped goes with it
    }
    QDialog::hideEvent(e);
}

void TForm26::FormShow()
{
    // setCurrentIndex does not emit activated, which fires only on user choice, so the Inbox
    // request is made explicitly below.
    ComboBox2->setCurrentIndex(int(eqsl::Mailbox::Entrada));
    Button1->setEnabled(false);
    requestMailbox(eqsl::Mailbox::Entrada);
}

void TForm26::ComboBox2Change()
{
    // The combo index is cast straight to eqsl::Mailbox, so the item order must match the enum's
    // order.
    const auto box = eqsl::Mailbox(ComboBox2->currentIndex());
    Button1->setEnabled(box == eqsl::Mailbox::Confirmadas);
    requestMailbox(box);
    // requestMailbox has just put the credentials' user into Label2. An empty label means no
    // access call sign, so the access window opens modally for Entrada and Confirmadas, while the
    // request already sent goes on with empty credentials.
    if (box != eqsl::Mailbox::Salida && Label2->text().isEmpty())
        zvk::app().navigation().show(QStringLiteral("TForm25"), zvk::Navigation::Modality::Exec);
}

void TForm26::requestMailbox(eqsl::Mailbox box)
{
    muestraCaja();
    // With no credentials provider, both user and password are empty.
    const eqsl::Credentials c = credentials ? credentials() : eqsl::Credentials{};
    Label2->setText(c.user);
    Label14->setText(box == eqsl::Mailbox::Salida ? QStringLiteral("Descargando OutBox...")
                                                  : QStringLiteral("Descargando Inbox..."));
    Label14->show();
    // Only the panel's first Inbox request keeps the 20 s interval. Outbox requests and every
    // later request get 120 s, and nothing ever sets the interval back to 20 s.
    if (box == eqsl::Mailbox::Salida || !m_firstInbox)
        Timer1->setInterval(120000);
    Timer1->start();
    // Taking a new generation here drops the reply of any earlier request still under way.
    const int generation = ++m_generation;
    // The start date is sent only when Desde is ticked, and an empty QDate otherwise. The end date
    // is always sent.
    const QUrl url = eqsl::mailboxUrl(host, c, box, DateTimePicker1Check->isChecked() ? DateTimePicker1->date() : QDate(),
                                      DateTimePicker2->date());
    // The request waits pauseMs before sending, then checks the generation again, because a newer
    // request or a hide may have come during the pause.
    QTimer::singleShot(pauseMs, this, [this, url, generation, box] {
        if (generation != m_generation)
            return;
        m_mailbox.get(url, 0, [this, generation, box](const services::HttpReply &r) {
            // The first-Inbox flag is cleared on any reply, even a stale or failed one, before the
            // generation check.
            if (box != eqsl::Mailbox::Salida && m_firstInbox) {
                m_firstInbox = false;
                Timer1->setInterval(120000);
            }
            // A failed reply is not reported here. The watchdog keeps running and reports the
            // error when it expires.
            if (generation != m_generation || !r.ok)
                return; // the watchdog reports it
            mailboxPage(QString::fromUtf8(r.body), generation);
        });
    });
}

void TForm26::mailboxPage(const QString &page, int generation)
{
    const QString link = eqsl::downloadLink(page);
    // A page with no download link is taken as a failed log-in: the watchdog stops, the message
    // appears, and the reject hides the panel, which also bumps the generation.
    if (link.isEmpty()) {
        Timer1->stop();
        Label14->hide();
        cierraCaja();
        say(QStringLiteral("Error recibiendo desde eQSL.\rComprueba usuario y contraseña..."));
        reject();
        return;
    }
    // The second step fetches the linked file under the same generation, so a later request or
    // hide still drops its reply.
    m_mailbox.get(eqsl::downloadUrl(host, link), 0, [this, generation](const services::HttpReply &r) {
        if (generation != m_generation || !r.ok)
            return;
        int skipped = 0;
        // readDownload counts unreadable records in skipped and returns the rest, which are then
        // shown.
        m_records = eqsl::readDownload(r.body, &skipped);
        eqsl::sortNewestFirst(m_records);
        fillGrid();
        Label14->hide();
        Timer1->stop();
        cierraCaja();
        if (skipped > 0)
            say(QStringLiteral("El fichero de eQSL tiene %1 registro(s) dañado(s) que no se muestran; "
                               "el resto se ha leído.")
                    .arg(skipped));
    });
}

void TForm26::fillGrid()
{
    StringGrid1->clearContents();
    // For example, 3 records give 4 rows: rows 0–2 are filled and row 3 stays blank. cells() must
    // return at least six strings for at(c).
    StringGrid1->setRowCount(int(m_records.size()) + 1);
    for (int r = 0; r < int(m_records.size()); ++r) {
        const QStringList cells = m_records[size_t(r)].cells();
        for (int c = 0; c < 6; ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

int TForm26::selectedRecord() const
{
    const int row = StringGrid1->currentRow();
    // Returns -1 when nothing is selected or the empty last row is current.
    return row >= 0 && row < int(m_records.size()) ? row : -1;
}

// The marks are saved at once, as every other change to a contact is: the operator has
// been told the contact is confirmed.
void TForm26::saveMarks()
{
    LogBook &book = app().logBook();
    // With no log open, nothing is saved and no message is shown.
    if (!book.isOpen())
        return;
    QString why;
    // The message names the log's path and passes on the reason save gave.
    if (!book.save(&why))
        say(QStringLiteral("No se ha podido guardar el log en ") + book.rutazvd
            + QStringLiteral(". El fichero anterior se conserva.\n") + why);
}

void TForm26::Button1Click()
{
    // Marking is done only while the Confirmadas mailbox is chosen; otherwise m_records holds
    // another mailbox's contacts.
    if (ComboBox2->currentIndex() != int(eqsl::Mailbox::Confirmadas))
        return;
    LogBook &book = app().logBook();
    // markAll matches the records against the log. Only a non-zero count of newly confirmed
    // contacts saves the log and emits the signal, but the count is reported even when it is 0.
    const auto result = eqsl::markAll(book, m_records);
    if (result.newlyConfirmed > 0) {
        saveMarks();
        emit confirmadosMarcados();
    }
    say(QStringLiteral("Se han marcado %1 nuevos QSOs confirmados.").arg(result.newlyConfirmed));
}

void TForm26::MarcarRecibida1Click()
{
    const int r = selectedRecord();
    if (r < 0)
        return;
    LogBook &book = app().logBook();
    const auto result = eqsl::markOne(book, m_records[size_t(r)]);
    // No rows means no matching contact in the log. Rows found with nothing newly confirmed means
    // the contact was already confirmed.
    if (result.rows.empty()) {
        say(QStringLiteral("No se ha podido localizar el QSO..."));
        return;
    }
    if (result.newlyConfirmed > 0) {
        saveMarks();
        emit confirmadosMarcados();
        say(QStringLiteral("El QSO ha sido marcado como confirmado mediante eQSL..."));
    } else {
        say(QStringLiteral("El QSO ya estaba confirmado..."));
    }
}

void TForm26::DescargarTarjeta1Click()
{
    const int r = selectedRecord();
    if (r >= 0)
        requestCard(r, 0);
}

void TForm26::requestCard(int row, int attempt)
{
    // The trailing empty row (or no row) sends nothing and starts no watchdog.
    if (row < 0 || row >= int(m_records.size()))
        return;
    Label14->setText(QStringLiteral("Descargando eQSL..."));
    Label14->show();
    // Card requests always get the 120 s watchdog.
    Timer1->setInterval(120000);
    Timer1->start();
    const int generation = ++m_generation;
    const QUrl url = eqsl::cardUrl(host, credentials ? credentials() : eqsl::Credentials{}, m_records[size_t(row)]);
    // The first attempt waits pauseMs and each retry waits retryMs, and the generation is
    // rechecked after the wait.
    QTimer::singleShot(attempt == 0 ? pauseMs : retryMs, this, [this, url, row, attempt, generation] {
        if (generation != m_generation)
            return;
        m_card.get(url, 0, [this, row, attempt, generation](const services::HttpReply &r) {
            if (generation != m_generation || !r.ok)
                return;
            cardPage(QString::fromUtf8(r.body), row, attempt, generation);
        });
    });
}

void TForm26::cardPage(const QString &page, int row, int attempt, int generation)
{
    // The page has answered, so the watchdog stops. It is restarted below for the picture, or by
    // requestCard for a retry.
    Timer1->stop();
    const eqsl::CardOutcome o = eqsl::evaluateCardPage(page);
    switch (o.page) {
    case eqsl::CardPage::Overload:
        // An overloaded server is retried while attempt < 6: attempts 0 to 6 make seven requests
        // in all, each with a new generation and a restarted watchdog. After that, the error is
        // shown.
        if (attempt < 6) {
            requestCard(row, attempt + 1);
            return;
        }
        error(QStringLiteral("Error recibiendo desde eQSL, sobrecarga del servidor remoto, inténtelo más tarde..."));
        return;
    case eqsl::CardPage::NotFound:
        error(QStringLiteral("Error desde eQSL, no se ha podido encontrar la entrada..."));
        return;
    case eqsl::CardPage::Rejected:
        Label14->hide();
        cierraCaja();
        // A rejected contact is shown as information, not as an error, and the visor is hidden so
        // no earlier card stays on screen.
        if (visor)
            visor->hide();
        if (Prompter *p = app().prompter)
            p->notice(QStringLiteral("INFO eQSL"), Prompter::Icon::Information,
                      QStringLiteral("Este QSO no ha sido aceptado por el destinatario..."));
        return;
    case eqsl::CardPage::NoPicture:
        error(QStringLiteral("Error recibiendo desde eQSL, compruebe su conexión a Internet o inténtelo más tarde..."));
        return;
    case eqsl::CardPage::Picture:
        break;
    }
    // The picture path is appended to the host with its trailing slash removed, so a path that
    // starts with a slash joins with a single one.
    const QUrl picture(host.toString(QUrl::StripTrailingSlash) + o.picturePath);
    Timer1->start();
    m_card.get(picture, 0, [this, generation, picture](const services::HttpReply &r) {
        if (generation != m_generation || !r.ok)
            return;
        Timer1->stop();
        Label14->hide();
        // A missing visor, or bytes that do not decode, give the same error as a failed download.
        // The URL's file name becomes the suggested save name.
        if (!visor || !visor->setPicture(r.body, picture.fileName())) {
            error(QStringLiteral("Error recibiendo desde eQSL, compruebe su conexión a Internet o inténtelo más tarde..."));
            return;
        }
        cierraCaja();
        zvk::front::open(visor);
    });
}

// Shared ending for every failure: stops the watchdog, hides the status, closes the box and the
// visor, then shows the error notice.
void TForm26::error(const QString &text)
{
    Timer1->stop();
    Label14->hide();
    cierraCaja();
    if (visor)
        visor->hide();
    if (Prompter *p = app().prompter)
        p->notice(QStringLiteral("ERROR eQSL"), Prompter::Icon::Error, text);
}

void TForm26::muestraCaja()
{
    // The box is shown only when hidden, so back-to-back requests do not re-show it. repaint
    // paints it at once instead of on the next event-loop pass.
    if (caja && !caja->isVisible()) {
        zvk::front::show(caja);
        caja->repaint();
    }
}

void TForm26::cierraCaja()
{
    if (caja)
        caja->close();
}

void TForm26::Timer1Timer()
{
    // The generation is bumped before aborting both clients, so any callbacks the aborts cause are
    // ignored as stale.
    ++m_generation; // the replies still under way are dropped
    m_mailbox.abortAll();
    m_card.abortAll();
    error(QStringLiteral("Error recibiendo desde eQSL, compruebe su conexión a Internet o inténtelo más tarde..."));
}
