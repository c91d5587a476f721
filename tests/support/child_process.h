#pragma once
// Peers a test starts (rigctld, socat, Python servers) die with the test: a test that
// crashes or aborts must not leave a daemon behind holding the test runner's output open.
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace zvktest {

inline void dieWithTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace zvktest
