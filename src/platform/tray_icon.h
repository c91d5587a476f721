#pragma once
// A tray icon with a balloon. Where the desktop has no tray (offscreen, some window
// managers) the icon keeps its state (visible, title, text) and shows nothing.
#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace zvk {

class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    void setVisible(bool on);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    const QString &balloonTitle() const { return m_title; }
    const QString &balloonText() const { return m_text; }
    void setBalloon(const QString &title, const QString &text);
    void showBalloon();

    int balloonsShown() const { return m_shown; }

private:
    QSystemTrayIcon *m_icon = nullptr;
    bool m_visible = false;
    QString m_title, m_text;
    int m_shown = 0;
};

} // namespace zvk
