#include "core/windows/locator_calculator_window.h"

#include "core/geodesy.h"
#include "core/windows/forms.h"
#include "core/windows/typed_length.h"
#include "platform/numbers.h"
#include "platform/prompter.h"
#include "platform/widgets.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

namespace {

const QString kDegree = QString(QChar(0x00BA)); // "º"

void tell(const char *text)
{
    if (zvk::Prompter *p = zvk::app().prompter)
        p->message(QString::fromUtf8(text));
}

} // namespace

TForm54::TForm54(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form54"));
    setWindowTitle(QStringLiteral("Locator Calculator 1.0"));
    setModal(true);

    Edit1 = zvk::named<QLineEdit>("Edit1");
    Edit2 = zvk::named<QLineEdit>("Edit2");
    Edit3 = zvk::named<QLineEdit>("Edit3");
    Edit4 = zvk::named<QLineEdit>("Edit4");
    Edit5 = zvk::named<QLineEdit>("Edit5");
    Edit6 = zvk::named<QLineEdit>("Edit6");
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        zvk::limitTypedLength(e, 6);
    Button1 = zvk::named<QPushButton>("Button1", QStringLiteral("Locator"));
    Button2 = zvk::named<QPushButton>("Button2", QStringLiteral("Coordenadas"));
    Button4 = zvk::named<QPushButton>("Button4", QStringLiteral("Locator"));
    Button5 = zvk::named<QPushButton>("Button5", QStringLiteral("Coordenadas"));
    Button3 = zvk::named<QPushButton>("Button3", QStringLiteral("Cerrar"));
    for (QPushButton *b : {Button1, Button2, Button4, Button5, Button3})
        b->setAutoDefault(false);
    Label8 = zvk::plainLabel(QStringLiteral("0 Km"), "Label8");
    Label9 = zvk::plainLabel(QStringLiteral("0") + kDegree, "Label9");

    auto *points = new QHBoxLayout;
    const auto column = [&](const QString &n, QLineEdit *la, QLineEdit *lo, QLineEdit *loc,
                            QPushButton *b1, QPushButton *b2) {
        auto *g = new QGridLayout;
        g->addWidget(new QLabel(QStringLiteral("Latitud %1:").arg(n)), 0, 0);
        g->addWidget(la, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Longitud %1:").arg(n)), 1, 0);
        g->addWidget(lo, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Locator:")), 2, 0);
        g->addWidget(loc, 2, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(b1);
        buttons->addWidget(b2);
        g->addLayout(buttons, 3, 0, 1, 2);
        points->addLayout(g);
    };
    column(QStringLiteral("1"), Edit1, Edit2, Edit3, Button1, Button2);
    column(QStringLiteral("2"), Edit4, Edit5, Edit6, Button4, Button5);

    GroupBox1 = zvk::named<QGroupBox>("GroupBox1", QString::fromUtf8("Cálculos 1<-->2"));
    auto *results = new QGridLayout(GroupBox1);
    results->addWidget(new QLabel(QStringLiteral("Distancia:")), 0, 0);
    results->addWidget(Label8, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("Azimut:")), 1, 0);
    results->addWidget(Label9, 1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(points);
    layout->addWidget(GroupBox1);
    layout->addWidget(Button3, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TForm54::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm54::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TForm54::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm54::Button5Click);
    connect(Button3, &QPushButton::clicked, this, &TForm54::Button3Click);
}

void TForm54::showEvent(QShowEvent *e)
{
    FormShow();
    QDialog::showEvent(e);
    // Centred on the screen, not on the main window.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm54::FormShow()
{
    for (QLineEdit *ed : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        ed->clear();
    Label8->setText(QStringLiteral("0 Km"));
    Label9->setText(QStringLiteral("0") + kDegree);
}

void TForm54::Button1Click()
{
    toLocator(Edit1, Edit2, Edit3, Edit4, Edit5);
}

void TForm54::Button2Click()
{
    toCoordinates(Edit1, Edit2, Edit3, Edit4, Edit5);
}

void TForm54::Button4Click()
{
    toLocator(Edit4, Edit5, Edit6, Edit1, Edit2);
}

void TForm54::Button5Click()
{
    toCoordinates(Edit4, Edit5, Edit6, Edit1, Edit2);
}

void TForm54::Button3Click()
{
    close();
}

void TForm54::toLocator(QLineEdit *lat, QLineEdit *lon, QLineEdit *loc, QLineEdit *otherLat,
                        QLineEdit *otherLon)
{
    if (lat->text().isEmpty() || lon->text().isEmpty()) {
        tell(kBadCoordinates);
        return;
    }
    const auto la = zvk::toReal(lat->text());
    const auto lo = zvk::toReal(lon->text());
    if (!la || !lo || !zvk::onEarth(*la, *lo)) {
        tell(kBadCoordinates);
        return;
    }
    loc->setText(zvk::latlong_to_maidenhead(*la, *lo));
    refreshResult(otherLat, otherLon);
}

void TForm54::toCoordinates(QLineEdit *lat, QLineEdit *lon, QLineEdit *loc, QLineEdit *otherLat,
                            QLineEdit *otherLon)
{
    if (loc->text().size() < 4) {
        tell(kBadLocator);
        return;
    }
    // A text that names no position changes nothing (no made-up point at 0, 0).
    const auto p = zvk::maidenhead_to_latlong(loc->text());
    if (!p) {
        tell(kBadLocator);
        return;
    }
    lat->setText(zvk::formatCoordFixed3(p->lat));
    lon->setText(zvk::formatCoordFixed3(p->lon));
    refreshResult(otherLat, otherLon);
}

void TForm54::refreshResult(QLineEdit *otherLat, QLineEdit *otherLon)
{
    if (otherLat->text().isEmpty() || otherLon->text().isEmpty()) {
        Label8->setText(QStringLiteral("0 Km"));
        Label9->setText(QStringLiteral("0") + kDegree);
        return;
    }
    const auto la1 = zvk::toReal(Edit1->text());
    const auto lo1 = zvk::toReal(Edit2->text());
    const auto la2 = zvk::toReal(Edit4->text());
    const auto lo2 = zvk::toReal(Edit5->text());
    if (!la1 || !lo1 || !la2 || !lo2 || !zvk::onEarth(*la1, *lo1) || !zvk::onEarth(*la2, *lo2))
        return; // the result keeps its texts
    double azim = 0;
    const double d = zvk::distVincenty(*la1, *lo1, *la2, *lo2, &azim);
    double deg = std::isfinite(azim) ? azim * 180.0 / M_PI : 0.0;
    deg = std::fmod(deg, 360.0);
    if (deg < 0)
        deg += 360.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", deg);
    QString az = QString::fromLatin1(buf);
    if (az == QLatin1String("360.00"))
        az = QStringLiteral("0.00");
    Label8->setText(zvk::kilometresText(d));
    Label9->setText(az + kDegree);
}
