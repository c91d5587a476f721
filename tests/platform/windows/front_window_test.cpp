// The program's rule for the windows it opens, and the tray icons' clicks.
#include "platform/front_window.h"
#include "platform/tray_icon.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(FrontWindow, OpenedWindowsAreMarkedOnTopAndTheMainWindowIsNot)
{
    QMainWindow main;
    main.show();
    QDialog dialog(&main);
    QWidget loose;
    zvk::front::show(&dialog);
    zvk::front::show(&loose);
    zvk::front::show(&main);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(loose.isVisible());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(loose.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(main.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(FrontWindow, ShownAgainWhereItsFrameWas)
{
    QDialog dialog;
    dialog.resize(300, 200);
    dialog.move(140, 297);
    zvk::front::show(&dialog);
    const QPoint first = dialog.pos();
    for (int i = 0; i < 3; ++i) {
        dialog.hide();
        zvk::front::show(&dialog);
        EXPECT_EQ(dialog.pos(), first) << "show " << i + 2;
    }
}

TEST(FrontWindow, ExecReturnsTheDialogsResult)
{
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    EXPECT_EQ(zvk::front::exec(&dialog), QDialog::Accepted);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The window manager keeps a window above the one it belongs to: a dialog first opened from
// a stay-on-top window belongs to that window, whatever its own parent, so it does not open
// under it. (Marking a window stay-on-top gives it its parent's window again.)
TEST(FrontWindow, FirstOpenedFromAStayOnTopWindowBelongsToIt)
{
    QMainWindow main;
    main.show();
    QWidget digital(&main, Qt::Window | Qt::WindowStaysOnTopHint);
    digital.show();
    digital.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &digital);

    QDialog fresh(&main);
    zvk::front::open(&fresh);
    ASSERT_TRUE(fresh.windowHandle());
    EXPECT_EQ(fresh.windowHandle()->transientParent(), digital.windowHandle());
    EXPECT_TRUE(fresh.windowFlags() & Qt::WindowStaysOnTopHint);
    fresh.reject();

    // Opened from the main window, it stays the main window's.
    QDialog other(&main);
    main.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    zvk::front::open(&other);
    ASSERT_TRUE(other.windowHandle());
    EXPECT_EQ(other.windowHandle()->transientParent(), main.windowHandle());
    other.reject();
}

TEST(TrayIconClicks, ClickShowsTheWindowTheIconBelongsTo)
{
    QMainWindow main;
    QDialog cluster(&main);
    zvk::TrayIcon own(&cluster);
    zvk::TrayIcon other(&cluster);
    other.setTarget(&main);
    QSignalSpy clicked(&own, &zvk::TrayIcon::clicked);
    own.click();
    EXPECT_TRUE(cluster.isVisible());
    EXPECT_EQ(clicked.count(), 1);
    other.click();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.windowFlags() & Qt::WindowStaysOnTopHint);
}
