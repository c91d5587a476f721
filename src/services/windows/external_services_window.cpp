/*
 * Builds the external-services dialog and checks the HamQTH log-in through a hidden text buffer,
 * Memo1. Every change to Memo1 runs decodifica. Button1Click writes either the upper-cased reply
 * or "Imposible" into Memo1, and decodifica evaluates it. After a good reply decodifica writes
 * "CONECTADO" back, and the textChanged this fires returns early. Both connected handlers catch
 * and drop any exception, so nothing leaves the slot.
 */
#include "services/windows/external_services_window.h"

#include "core/main_view.h"
#include "core/service_status.h"
#include "core/windows/forms.h"
#include "platform/widgets.h"
#include "services/windows/callbook_link.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using zvk::app;

namespace {

// Creates a named line edit. Password fields echo masked.
QLineEdit *field(const char *name, bool password = false)
{
    auto *e = zvk::named<QLineEdit>(name);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// Builds a named group box with a form layout, adding one labelled row per pair in the order
// given.
QGroupBox *group(const char *name, const QString &title, std::initializer_list<std::pair<QString, QLineEdit *>> rows)
{
    auto *g = zvk::named<QGroupBox>(name, title);
    auto *f = new QFormLayout(g);
    for (const auto &[label, edit] : rows)
        f->addRow(label, edit);
    return g;
}

} // namespace

TForm42::TForm42(zvk::callbook::CallbookLink *link, QWidget *parent) : FormWindow(parent), m_link(link)
{
    setObjectName(QStringLiteral("Form42"));
    // The window registers itself in the application's form table as it is built.
    app().forms.Form42 = this;
    setWindowTitle(QStringLiteral("Servicios Externos"));
    const QString user = QStringLiteral("Usuario:");
    const QString pass = QString::fromUtf8("Contraseña:");

    Edit1 = field("Edit1");
    zvk::makeUpperCase(Edit1);
    Edit2 = field("Edit2", true);
    Edit7 = field("Edit7");
    Edit8 = field("Edit8", true);
    Edit10 = field("Edit10");
    // The default eQSL comment is limited to 31 characters. The same limit applies to Edit9 below.
    Edit10->setMaxLength(31);
    Edit10->setText(QStringLiteral("Gracias por el QSO, 73..."));
    Edit3 = field("Edit3");
    Edit4 = field("Edit4", true);
    // The QRZ fields are filled from the callbook client's settings only when a link was given.
    if (m_link) {
        Edit3->setText(m_link->client().settings().user);
        Edit4->setText(m_link->client().settings().password);
    }
    Edit5 = field("Edit5");
    Edit6 = field("Edit6", true);
    Edit9 = field("Edit9");
    Edit9->setMaxLength(31);
    Edit9->setText(QStringLiteral("Gracias por el QSO, 73..."));

    GroupBox1 = group("GroupBox1", QStringLiteral("Acceso a ZVK"), {{user, Edit1}, {pass, Edit2}});
    GroupBox2 = group("GroupBox2", QStringLiteral("Acceso a eQSL"),
                      {{user, Edit7}, {pass, Edit8}, {QStringLiteral("Comentario por defecto eQSL"), Edit10}});
    GroupBox3 = group("GroupBox3", QStringLiteral("Acceso a QRZ.com"), {{user, Edit3}, {pass, Edit4}});
    GroupBox4 = group("GroupBox4", QStringLiteral("Acceso a MyeQSL"),
                      {{user, Edit5}, {pass, Edit6}, {QStringLiteral("Comentario por defecto MyeQSL"), Edit9}});
    GroupBox3->hide();
    GroupBox4->hide();

    Button1 = zvk::named<QPushButton>("Button1", QStringLiteral("Aceptar"));
    Memo1 = zvk::named<QPlainTextEdit>("Memo1");
    Memo1->setPlainText(QStringLiteral("Memo1"));
    Memo1->hide();

    auto *l = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{GroupBox1, GroupBox2, GroupBox3, GroupBox4, Memo1})
        l->addWidget(w);
    l->addWidget(Button1, 0, Qt::AlignRight);

    connect(Button1, &QPushButton::clicked, this, [this] {
        try {
            Button1Click();
        } catch (...) {
        }
    });
    // This also fires for setPlainText and clear from Button1Click and from decodifica itself, so
    // decodifica is re-entered and relies on its early returns.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        try {
            decodifica();
        } catch (...) {
        }
    });
}

void TForm42::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The button is enabled again on every show.
    Button1->setEnabled(true);
}

void TForm42::Button1Click()
{
    // Without a link no request is made.
    if (!m_link)
        return;
    zvk::callbook::Client &client = m_link->client();
    // The QPointer drops the reply if the window was destroyed before it arrived.
    QPointer<TForm42> self(this);
    client.get(client.loginUrl(zvk::callbook::Service::HamQth), zvk::callbook::Client::Phase::LogIn, [self](bool ok, const QByteArray &body) {
        if (!self)
            return;
        if (ok) {
            // The reply is evaluated as text, upper-cased; it never reaches a cell.
            self->Memo1->setPlainText(QString::fromUtf8(body).toUpper());
            return;
        }
        // setPlainText runs decodifica at once. It clears the buffer and sets both connection
        // flags to 0 before the next two lines run.
        self->Memo1->setPlainText(QStringLiteral("Imposible"));
        app().mainView().setStatusText(1, QStringLiteral("Desconectado de BD"));
        app().status().setConexionQrz(1);
    });
}

void TForm42::muestraEqsl(const QString &user, const QString &password, const QString &comment)
{
    Edit7->setText(user);
    Edit8->setText(password);
    Edit10->setText(comment);
}

void TForm42::decodifica()
{
    const QString text = Memo1->toPlainText();
    // "Imposible" resets the buffer and the QRZ and ZVK flags, and nothing else is evaluated.
    if (text == QLatin1String("Imposible")) {
        Memo1->clear();
        app().status().setConexionQrz(0);
        app().status().setConexionZvk(0);
        return;
    }
    // An empty buffer comes from the clear above, and "CONECTADO" is this method's own mark. Both
    // are ignored, which ends the re-entrant calls.
    if (text.isEmpty() || text == QLatin1String("CONECTADO"))
        return;
    // Any real reply stops the link's monitor, before it is judged to be an error or a success.
    if (m_link)
        m_link->stopMonitor();
    // The error tag is matched regardless of case.
    if (text.toUpper().contains(QLatin1String("<ERROR>"))) {
        app().mainView().setStatusText(1, QStringLiteral("Error en DB"));
        app().status().setEstadoBd(QString::fromLatin1(zvk::ServiceStatus::kBdError));
        return;
    }
    app().mainView().setStatusText(1, QStringLiteral("Conectado a DB"));
    // The status reads "QRZ: " plus the upper-cased Edit1 user, so "user" becomes "QRZ: USER".
    app().status().setEstadoBd(QStringLiteral("QRZ: ") + Edit1->text().toUpper());
    Memo1->setPlainText(QStringLiteral("CONECTADO"));
}
