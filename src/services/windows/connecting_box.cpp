/*
 * Builds the connecting box: a frameless, always-on-top notice with a reload icon and two lines of
 * text, centred on the primary screen. The constructor registers the box in the application's form
 * table, where callers find it to show it before a request and close it afterwards.
 */
#include "services/windows/connecting_box.h"

#include "core/windows/forms.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TForm43::TForm43(QWidget *parent)
    : FormWindow(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form43"));
    // Registers the box in the application's form table, so it is reached there rather than
    // through a pointer held by each caller.
    zvk::app().forms.Form43 = this;
    setFixedSize(271, 60);
    // The wait cursor shows that work is under way whenever the pointer is over the box.
    setCursor(Qt::WaitCursor);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE3, 0xE3, 0xE3));
    setPalette(p);

    Image1 = zvk::named<QLabel>("Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));
    Label1 = zvk::plainLabel(QStringLiteral("Conectando con servidores..."), "Label1");
    Label2 = zvk::plainLabel(QStringLiteral("Esto puede durar unos minutos"), "Label2");
    Label2->setAlignment(Qt::AlignCenter);
    QPalette white = Label2->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(white);

    auto *texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    auto *row = new QHBoxLayout(this);
    row->addWidget(Image1);
    row->addLayout(texts, 1);

    // Centring relies on the fixed size set above: rect() is 271×60, with its centre at (135, 29),
    // so the top-left corner lands that far up and left of the screen's centre. With no primary
    // screen the box keeps its default position.
    if (const QScreen *s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

