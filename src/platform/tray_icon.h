#pragma once
// A tray icon with a balloon. Where the desktop has no tray (offscreen, some window
// managers) the icon keeps its state (visible, title, text) and shows nothing.
#include <QObject>
#include <QString>

class QSystemTrayIcon;
class QWidget;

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

    // The window a click on the icon or on its balloon shows (by default the window the
    // icon belongs to); nothing is shown when there is none.
    void setTarget(QWidget *window) { m_target = window; }
    QWidget *target() const;
    // What a click or a balloon click does: shows the target, over every other window.
    void click();

signals:
    void clicked();       // the icon or its balloon, after the target is shown
    void doubleClicked();

private:
    QWidget *m_target = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    bool m_visible = false;
    QString m_title, m_text;
    int m_shown = 0;
};

} // namespace zvk
