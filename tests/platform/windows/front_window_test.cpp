// The program's rule for the windows it opens, and the tray icons' clicks.
#include "platform/front_window.h"
#include "platform/tray_icon.h"

#include <QDialog>
#include <QMainWindow>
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
