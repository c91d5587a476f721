#include "core/windows/splash_window.h"

#include "core/windows/main_window.h"
#include "core/windows/program_logo.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TForm36::TForm36(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form36"));
    setFixedSize(700, 300);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x10, 0x24, 0x48));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("ZVK Desktop"));
    QFont big = title->font();
    big.setPointSize(28);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(zvk::programLogo(150));
    logo->setAlignment(Qt::AlignCenter);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(logo);
    top->addSpacing(24);
    top->addWidget(title);
    top->addStretch(1);
    v->addStretch(1);
    v->addLayout(top);
    v->addStretch(1);
    Label1 = new QLabel(QStringLiteral("--"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setTextFormat(Qt::PlainText);
    v->addWidget(Label1);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 30);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    v->addWidget(ProgressBar1);
    Label2 = new QLabel;
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    v->addWidget(Label2);

    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TForm36::showEvent(QShowEvent *e)
{
    Label2->setText(QStringLiteral("Ver") + TForm1::GetAppVersion() + QStringLiteral(" (Beta) - Tarvo"));
    QWidget::showEvent(e);
}

void TForm36::setProgressText(const QString &text)
{
    Label1->setText(text);
    m_history.push_back({text, -1});
}

void TForm36::setPosition(int position)
{
    m_position = position;
    ProgressBar1->setValue(std::clamp(position, 0, 30));
    m_history.push_back({QString(), position});
}
