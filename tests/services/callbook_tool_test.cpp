// zvk-tool callbook: the output the checks read, against the local stand-ins.
#include "services/callbook_fixture.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace zvktest;

namespace {

struct ToolRun
{
    // Stays -1 when the process did not exit normally.
    int exitCode = -1;
    QString out, err;
};

// Runs the tool while this process keeps answering as the stand-in services.
ToolRun tool(const QStringList &args)
{
    QProcess p;
    // Starts the program named by ZVK_TOOL. The wait below pumps this process's event loop because
    // the CallbookServer answers from here.
    p.start(qEnvironmentVariable("ZVK_TOOL"), args);
    // Allows up to 30 seconds.
    spinUntil([&] { return p.state() == QProcess::NotRunning; }, 30000);
    // A crash reports -1 instead of an exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Builds the base, user and password options; any password other than the default makes the server
// refuse the log-in.
QStringList account(const CallbookServer &s, const char *password = CallbookServer::kPassword)
{
    return {QStringLiteral("--base"), s.base(), QStringLiteral("--user"), QString::fromLatin1(CallbookServer::kUser),
            QStringLiteral("--password"), QString::fromLatin1(password)};
}

} // namespace

TEST(CallbookTool, PrintsWhatTheLookUpFills)
{
    CallbookServer server;
    // The call is lower case here; the server upper-cases it, so the record is still found.
    const ToolRun h = tool(QStringList{"callbook", "hamqth", "ok7mt"} + account(server));
    EXPECT_EQ(h.exitCode, 0) << qPrintable(h.err);
    // The output has one label=value line per filled column, in column order, then the session
    // line.
    EXPECT_EQ(h.out, QString::fromUtf8("Nombre=PETR\nDirección 1=17. LISTOPADU 1065 & CO\nDirección 2=NERATOVICE\n"
                                       "C.P.=27711\nPaís=CZECH REPUBLIC\nLocator=JO70GG\nEmail=PETR@OK7MT.COM\n"
                                       "QSL info=LoTW+Bureau+eQSL\nsession=ok\n"));
    const ToolRun q = tool(QStringList{"callbook", "qrz", "AA7BQ"} + account(server));
    EXPECT_EQ(q.exitCode, 0) << qPrintable(q.err);
    // QRZ fills only four columns, so only four lines come before the session line.
    EXPECT_EQ(q.out, QString::fromUtf8("Nombre=FRED L\nDirección 1=8711 E PINNACLE PEAK RD 193\n"
                                       "Dirección 2=SCOTTSDALE\nPaís=UNITED STATES\nsession=ok\n"));
}

TEST(CallbookTool, ExitCodesAndNoPasswordInAnyOutput)
{
    CallbookServer server;
    struct Case
    {
        QStringList args;
        int exitCode;
        const char *lastLine;
    };
    // A working log-in with an unknown call exits 1. A refused log-in exits 2 and reports the
    // session as failed.
    const Case cases[] = {
        {QStringList{"callbook", "hamqth", "NOCALL"} + account(server), 1, "session=ok"},
        {QStringList{"callbook", "qrz", "NOCALL"} + account(server), 1, "session=ok"},
        {QStringList{"callbook", "hamqth", "OK7MT"} + account(server, "wrong-pass"), 2, "session=failed"},
        {QStringList{"callbook", "qrz", "AA7BQ"} + account(server, "wrong-pass"), 2, "session=failed"},
    };
    for (const Case &c : cases) {
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << qPrintable(c.args.join(' '));
        EXPECT_TRUE(r.out.endsWith(QString::fromLatin1(c.lastLine) + u'\n')) << qPrintable(r.out);
        // Neither password may appear in stdout or stderr in any case.
        for (const char *secret : {CallbookServer::kPassword, "wrong-pass"}) {
            EXPECT_FALSE(r.out.contains(QString::fromLatin1(secret)));
            EXPECT_FALSE(r.err.contains(QString::fromLatin1(secret)));
        }
    }
    // A server that is not there, and a plain-http remote host, are failures.
    const ToolRun gone = tool({"callbook", "hamqth", "OK7MT", "--base", "http://127.0.0.1:1", "--user", "U", "--password", "P"});
    EXPECT_EQ(gone.exitCode, 2);
    EXPECT_EQ(gone.out, QStringLiteral("session=failed\n"));
    // A plain-http base on a remote host fails with exit code 2.
    const ToolRun remote = tool({"callbook", "qrz", "OK7MT", "--base", "http://www.qrz.com", "--user", "U", "--password", "P"});
    EXPECT_EQ(remote.exitCode, 2);
}
