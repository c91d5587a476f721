// Memory taken by hostile grid files, measured on the developer's driver loading them: a
// 200 MB file of bare line ends must not take gigabytes, nor a log book whose grid file is
// 20 MB of blank cells.
#include "support/temp_folder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Runs the developer's driver to its end; its standard error, and in `peakMb` the largest
// resident size of the children waited for so far (this one the largest of this file's so
// far: the tests run in the order written, the smaller first).
QByteArray runTool(const QStringList &args, long &peakMb)
{
    const QString tool = qEnvironmentVariable("ZVK_TOOL");
    EXPECT_FALSE(tool.isEmpty());
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForStarted(30000));
    EXPECT_TRUE(p.waitForFinished(240000));
    rusage ru{};
    EXPECT_EQ(getrusage(RUSAGE_CHILDREN, &ru), 0);
    peakMb = ru.ru_maxrss / 1024;
    std::printf("peak resident size %ld MB\n", peakMb);
    return p.exitCode() == 0 ? p.readAllStandardError() : "exit " + QByteArray::number(p.exitCode()) + ": " + p.readAllStandardError();
}

} // namespace

// A log book whose grid file declares 2 columns of 10 million rows, every cell blank: it
// cannot be a log (its first contact has no number) and is refused before a grid is built.
TEST(GridFileMemory, ALogOfTenMillionBlankRowsIsRefusedWithoutBuildingIt)
{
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
    long peakMb = 0;
    const QByteArray err = runTool({QStringLiteral("rescore"), t.file("BLANCO.zde")}, peakMb);
    EXPECT_LT(peakMb, 256);
    EXPECT_TRUE(err.startsWith("exit 1: ")) << err.constData();
    EXPECT_NE(err.indexOf("fila 1 no es un n"), -1);
}

TEST(GridFileMemory, TwoHundredMegabytesOfLineEndsTakeLessThanAGigabyte)
{
    zvktest::TempFolder t;
    {
        QFile f(t.file("hostile.zvd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, '\n');
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(f.write(block), block.size());
    }
    long peakMb = 0;
    const QByteArray err = runTool({QStringLiteral("grid-roundtrip"), t.file("hostile.zvd"), t.file("out.zvd")}, peakMb);
    EXPECT_LT(peakMb, 1024);
    // It loaded as what it is: a file with no column or row.
    EXPECT_NE(err.indexOf("Este log contiene errores"), -1);
}
