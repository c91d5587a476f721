#pragma once
// The program's start-up: creates every window in its fixed order behind the splash,
// with the splash's progress texts and positions, and hands back the main window. The
// windows come from each subsystem's registerWindows(...); a new subsystem adds its call
// to zvk::registerWindows (startup_sequence.cpp).
#include <QStringList>
#include <functional>

class TForm1;
class TForm36;
class QDialog;

namespace zvk {

struct StartupOptions
{
    // The pause before the splash closes (a plain sleep; tests pass their own).
    std::function<void(int ms)> sleep;
    // Keeps the splash's history after it is closed (tests read it).
    std::function<void(const TForm36 *splash)> beforeSplashCloses;
    // Shows a window modally during start-up (the station window when its data is
    // incomplete); exec() when unset.
    std::function<void(QDialog *)> showModal;
};

class WindowFactories;

// Every subsystem's windows.
void registerWindows(WindowFactories &factories);

TForm1 *runStartup(const StartupOptions &options = {});

// The windows the last start-up created, in the order created.
const QStringList &startupCreated();

} // namespace zvk
