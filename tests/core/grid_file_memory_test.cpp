// Memory taken by hostile grid files, measured on the developer's driver loading them: a
// 200 MB file of bare line ends must not take gigabytes.
#include "support/temp_folder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>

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
