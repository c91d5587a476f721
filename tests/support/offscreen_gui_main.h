#pragma once
// Test main for logic tests that draw (fonts, pictures, printing): a GUI application on the
// offscreen platform, no widgets.
#include <QGuiApplication>
#include <gtest/gtest.h>

#define ZVK_OFFSCREEN_GUI_TEST_MAIN()                   \
    int main(int argc, char **argv)                     \
    {                                                   \
        qputenv("QT_QPA_PLATFORM", "offscreen");        \
        QGuiApplication app(argc, argv);                \
        ::testing::InitGoogleTest(&argc, argv);         \
        return RUN_ALL_TESTS();                         \
    }
