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

TEST(FrontWindow, ShownAgainWhereItWas)
{
    QDialog dialog;
    dialog.resize(300, 200);
    dialog.move(140, 297);
    zvk::front::show(&dialog);
    const QRect first = dialog.geometry();
    for (int i = 0; i < 3; ++i) {
        dialog.hide();
        zvk::front::show(&dialog);
        EXPECT_EQ(dialog.geometry(), first) << "show " << i + 2;
    }
}

TEST(FrontWindow, ExecReturnsTheDialogsResult)
{
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    EXPECT_EQ(zvk::front::exec(&dialog), QDialog::Accepted);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The window manager keeps a window above the one it belongs to: a window opened while a
// stay-on-top window is shown belongs to the one that had the focus last, whatever its own
// parent and whichever window is active when it opens (the operator typed in the digital-
// modes window, then went to the main window's menu), so it does not open under it. With
// no stay-on-top window shown, it is its parent's. (Marking a window stay-on-top gives it
// its parent's window again.)
TEST(FrontWindow, OpenedWindowsBelongToTheStayOnTopWindowFocusedLast)
{
    QMainWindow main;
    main.show();
    QWidget digital(&main, Qt::Window | Qt::WindowStaysOnTopHint);
    QDialog cluster(&main, Qt::Dialog | Qt::WindowStaysOnTopHint);
    // (asked again while a raise queued by an earlier show takes the focus back)
    const auto focus = [](QWidget *w) {
        return QTest::qWaitFor([w] {
            if (QApplication::activeWindow() != w)
                w->activateWindow();
            return QApplication::activeWindow() == w;
        });
    };
    {
        QDialog alone(&main);
        zvk::front::open(&alone);
        ASSERT_TRUE(alone.windowHandle());
        EXPECT_EQ(alone.windowHandle()->transientParent(), main.windowHandle()) << "no stay-on-top window shown";
        alone.reject();
    }
    zvk::front::keepBeside(&digital);
    zvk::front::keepBeside(&cluster);
    zvk::front::show(&cluster);
    zvk::front::show(&digital);
    ASSERT_TRUE(focus(&cluster));
    ASSERT_TRUE(focus(&digital));
    // The windows kept beside the main window are the main window's alone.
    EXPECT_EQ(digital.windowHandle()->transientParent(), main.windowHandle());
    cluster.hide();
    zvk::front::show(&cluster);
    EXPECT_EQ(cluster.windowHandle()->transientParent(), main.windowHandle());
    ASSERT_TRUE(focus(&cluster)); // (its raise, queued by the show, has run)
    ASSERT_TRUE(focus(&digital));

    QDialog fresh(&main);
    zvk::front::open(&fresh);
    ASSERT_TRUE(fresh.windowHandle());
    EXPECT_EQ(fresh.windowHandle()->transientParent(), digital.windowHandle());
    EXPECT_TRUE(fresh.windowFlags() & Qt::WindowStaysOnTopHint);
    fresh.reject();

    // The main window active again: still the digital-modes window's, opened again too.
    ASSERT_TRUE(focus(&main));
    QDialog question(&main);
    QTimer::singleShot(0, &question, &QDialog::reject);
    EXPECT_EQ(zvk::front::exec(&question), QDialog::Rejected);
    EXPECT_EQ(question.windowHandle()->transientParent(), digital.windowHandle());

    // The cluster focused last: the cluster's; the digital-modes window gone: its own parent's.
    ASSERT_TRUE(focus(&cluster));
    ASSERT_TRUE(focus(&main));
    zvk::front::open(&fresh);
    EXPECT_EQ(fresh.windowHandle()->transientParent(), cluster.windowHandle());
    fresh.reject();
    cluster.hide();
    digital.hide();
    zvk::front::open(&fresh);
    EXPECT_EQ(fresh.windowHandle()->transientParent(), main.windowHandle());
    fresh.reject();

    // Never its own window's owner: a window shown again while a window of its own had the focus.
    QDialog memories(&main, Qt::Dialog | Qt::WindowStaysOnTopHint);
    zvk::front::show(&memories);
    ASSERT_TRUE(focus(&memories));
    QDialog own(&memories);
    zvk::front::show(&own);
    ASSERT_TRUE(focus(&own));
    EXPECT_EQ(own.windowHandle()->transientParent(), memories.windowHandle());
    memories.hide();
    zvk::front::show(&memories);
    EXPECT_NE(memories.windowHandle()->transientParent(), own.windowHandle());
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
