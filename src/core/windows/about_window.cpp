/*
 * Builds the about dialog. The constructor registers it in the application's forms table, builds a
 * fixed layout (logo, maker and name labels, a version label, a read-only centred description and
 * the link labels) and connects each link label to its click method. Every show refreshes the
 * version text through FormShow and centres the dialog on its parent. A link goes to the `abre`
 * hook when one is set, and otherwise to the desktop's URL handler.
 */
#include "core/windows/about_window.h"

#include "core/windows/forms.h"
#include "core/windows/program_logo.h"
#include "core/windows/main_window.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A rich-text label whose whole text is one link to the placeholder target "#". The target is
// never read: each label's linkActivated is connected to a click method that opens its own URL.
// The text is HTML-escaped so that characters such as "&" or "<" show as typed.
QLabel *linkLabel(const char *name, const QString &text)
{
    auto *l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::RichText);
    l->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return l;
}

} // namespace

QUrl TForm16::sitio()
{
    return QUrl(QStringLiteral("https://www.zvk.es"));
}

QUrl TForm16::correo()
{
    return QUrl(QStringLiteral("mailto:info@zvk.es"));
}

TForm16::TForm16(QWidget *parent) : FormWindow(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form16"));
    zvk::app().forms.Form16 = this;
    setWindowTitle(QStringLiteral("ZVK Desktop"));
    auto *v = new QVBoxLayout(this);
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(zvk::programLogo(96));
    auto *maker = new QLabel(QStringLiteral("Velkor"));
    auto *name = new QLabel(QStringLiteral("ZVK Desktop"));
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    Label3 = new QLabel;
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setTextFormat(Qt::PlainText);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QString::fromUtf8(
        "ZVK Desktop es un libro de guardia para radioaficionados y operadores de 27 MHz: "
        "registra contactos, calcula distancias y estadísticas, gestiona QSL y eQSL y se "
        "comunica con otros programas y estaciones.\n\n"
        "Se distribuye tal cual, sin garantía de ningún tipo. Su uso implica la aceptación "
        "de estas condiciones."));
    Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    auto *credits = new QLabel(QString::fromUtf8("Desarrollo: el equipo de ZVK Desktop"));
    LinkLabel1 = linkLabel("LinkLabel1", sitio().toString());
    // The path of a mailto URL is the address without the "mailto:" scheme, so the label shows
    // just the address.
    LinkLabel2 = linkLabel("LinkLabel2", correo().path());
    LinkLabel3 = linkLabel("LinkLabel3", correo().path());
    // Stays hidden, but its click still opens the mail address through LinkLabel2Click.
    LinkLabel3->hide();
    Button1 = new QPushButton(QStringLiteral("OK"));
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QWidget *w : {static_cast<QWidget *>(logo), static_cast<QWidget *>(maker),
                       static_cast<QWidget *>(name), static_cast<QWidget *>(Label3)})
        v->addWidget(w, 0, Qt::AlignHCenter);
    v->addWidget(Memo1, 1);
    v->addWidget(credits, 0, Qt::AlignHCenter);
    v->addWidget(LinkLabel1, 0, Qt::AlignHCenter);
    v->addWidget(LinkLabel2, 0, Qt::AlignHCenter);
    v->addWidget(LinkLabel3, 0, Qt::AlignHCenter);
    v->addWidget(Button1, 0, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, &TForm16::Button1Click);
    connect(LinkLabel1, &QLabel::linkActivated, this, [this] { LinkLabel1Click(); });
    connect(LinkLabel2, &QLabel::linkActivated, this, [this] { LinkLabel2Click(); });
    connect(LinkLabel3, &QLabel::linkActivated, this, [this] { LinkLabel3Click(); });
    setFixedSize(420, 460);
}

void TForm16::showEvent(QShowEvent *e)
{
    // The base show comes first, so the fixed size is in place before the dialog is centred on the
    // parent's geometry.
    QDialog::showEvent(e);
    FormShow();
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
}

void TForm16::FormShow()
{
    // Rebuilt at every show, so the label always reflects what GetAppVersion returns at that
    // moment.
    Label3->setText(QString::fromUtf8("Versión") + TForm1::GetAppVersion()
                    + QStringLiteral(" (Beta) - Tarvo"));
}

void TForm16::Button1Click()
{
    close();
}

void TForm16::LinkLabel1Click()
{
    // The void() cast gives both branches of the conditional the same type, since openUrl returns
    // a bool that is dropped here.
    abre ? abre(sitio()) : void(QDesktopServices::openUrl(sitio()));
}

void TForm16::LinkLabel2Click()
{
    abre ? abre(correo()) : void(QDesktopServices::openUrl(correo()));
}

void TForm16::LinkLabel3Click()
{
    // Opens the same address as the visible mail link.
    LinkLabel2Click();
}
