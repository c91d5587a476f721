#include "platform/tray_icon.h"

#include "platform/front_window.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

namespace zvk {

TrayIcon::TrayIcon(QObject *parent) : QObject(parent)
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_icon = new QSystemTrayIcon(this);
        m_icon->setIcon(QApplication::windowIcon());
        connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::click);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            if (why == QSystemTrayIcon::Trigger)
                click();
            else if (why == QSystemTrayIcon::DoubleClick)
                emit doubleClicked();
        });
    }
}

QWidget *TrayIcon::target() const
{
    if (m_target)
        return m_target;
    const auto *owner = qobject_cast<QWidget *>(parent());
    return owner ? owner->window() : nullptr;
}

void TrayIcon::click()
{
    if (QWidget *w = target())
        front::show(w);
    emit clicked();
}

void TrayIcon::setVisible(bool on)
{
    m_visible = on;
    if (m_icon)
        m_icon->setVisible(on);
}

void TrayIcon::setBalloon(const QString &title, const QString &text)
{
    m_title = title;
    m_text = text;
}

void TrayIcon::showBalloon()
{
    ++m_shown;
    if (m_icon && m_visible)
        m_icon->showMessage(m_title, m_text);
}

} // namespace zvk
