// Memory taken by hostile grid files, measured on the developer's driver loading them: a
// 200 MB file of bare line ends must not take gigabytes, nor a log book whose grid file is
// 20 MB of blank cells.
#include "support/temp_folder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>

// A log book whose grid file declares 2 columns of 10 million rows, every cell blank: it
// cannot be a log (its first contact has no number) and is refused before a grid is built.
// (First in the file: the children's peak is the largest of every child waited for.)
TEST(GridFileMemory, ALogOfTenMillionBlankRowsIsRefusedWithoutBuildingIt)
{
    const QString tool = qEnvironmentVariable("ZVK_TOOL");
    ASSERT_FALSE(tool.isEmpty());
    zvktest::TempFolder t;
    t.write("BLANCO.zde", "BLANCO\r\n\r\n\r\n0\r\n");
    {
        QFile f(t.file("BLANCO.zvd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2\r\n10000000\r\n1\r\n64\r\n64\r\n");
        const QByteArray block(1'000'000, '\n');
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(f.write(block), block.size());
    }
    QProcess p;
    p.start(tool, {QStringLiteral("rescore"), t.file("BLANCO.zde")});
    ASSERT_TRUE(p.waitForStarted(30000));
    ASSERT_TRUE(p.waitForFinished(240000));
    rusage ru{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &ru), 0);
    const long peakMb = ru.ru_maxrss / 1024;
    std::printf("peak resident size %ld MB\n", peakMb);
    EXPECT_LT(peakMb, 256);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_NE(p.readAllStandardError().indexOf("fila 1 no es un n"), -1);
}

TEST(GridFileMemory, TwoHundredMegabytesOfLineEndsTakeLessThanAGigabyte)
{
    const QString tool = qEnvironmentVariable("ZVK_TOOL");
    ASSERT_FALSE(tool.isEmpty());
    zvktest::TempFolder t;
    {
        QFile f(t.file("hostile.zvd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, '\n');
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(f.write(block), block.size());
    }
    QProcess p;
    p.start(tool, {QStringLiteral("grid-roundtrip"), t.file("hostile.zvd"), t.file("out.zvd")});
    ASSERT_TRUE(p.waitForStarted(30000));
    ASSERT_TRUE(p.waitForFinished(240000));
    // The driver's largest resident size (the only child this test waits for).
    rusage ru{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &ru), 0);
    const long peakMb = ru.ru_maxrss / 1024;
    std::printf("peak resident size %ld MB\n", peakMb);
    EXPECT_LT(peakMb, 1024);
    // It loaded as what it is: a file with no column or row.
    EXPECT_NE(p.readAllStandardError().indexOf("Este log contiene errores"), -1);
}
