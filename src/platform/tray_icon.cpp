#include "platform/tray_icon.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace zvk {

TrayIcon::TrayIcon(QObject *parent) : QObject(parent)
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_icon = new QSystemTrayIcon(this);
        m_icon->setIcon(QApplication::windowIcon());
    }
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
