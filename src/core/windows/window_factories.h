#pragma once
// How the program's windows are created at start-up. Each subsystem adds the windows it
// has, by class name, in its own registerWindows(...) called from src/app; the start-up
// sequence (src/app) creates them in its fixed order and skips a name nobody added.
#include <QString>
#include <functional>
#include <map>

class QDialog;

namespace zvk {
struct Forms;

// What a window's creation may need of the start-up.
struct WindowCreation
{
    // Shows a window modally during start-up (the station window when its data is
    // incomplete); exec() when unset.
    std::function<void(QDialog *)> showModal;
};

using WindowFactory = std::function<void(Forms &, const WindowCreation &)>;

class WindowFactories
{
public:
    // Adds how window `className` ("TForm3") is created; a second add replaces the first.
    void add(const QString &className, WindowFactory factory) { m_factories[className] = std::move(factory); }
    // The factory of a window, or null when no subsystem has it.
    const WindowFactory *find(const QString &className) const
    {
        const auto it = m_factories.find(className);
        return it == m_factories.end() ? nullptr : &it->second;
    }

private:
    std::map<QString, WindowFactory> m_factories;
};

namespace core {
// The log book's windows: the main window, reference tables, station, expedition,
// log-book browser, contest pickers, locator calculator, about box, earlier contacts and
// column chooser.
void registerWindows(WindowFactories &factories);
} // namespace core

} // namespace zvk
