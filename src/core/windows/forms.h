#pragma once
// The program's windows: every window class has one program-wide instance, created at
// start-up in a fixed order and kept until the program ends (shown and hidden, never
// created on demand). The start-up and each subsystem's registration fill this
// registry; other parts show a window through the navigation (AppContext::navigation)
// and share what they need through the objects below the windows. A pointer stays null
// until its window is created (and for windows this build does not have), so every
// caller checks it.
#include <QString>
#include <memory>

class TForm1;  class TForm2;  class TForm3;  class TForm4;  class TForm5;  class TForm6;
class TForm7;  class TForm8;  class TForm9;  class TForm10; class TForm11; class TForm12;
class TForm13; class TForm14; class TForm16; class TForm17; class TForm18; class TForm19;
class TForm21; class TForm22; class TForm24; class TForm25; class TForm26; class TForm27;
class TForm28; class TForm29; class TForm33; class TForm34; class TForm35; class TForm36;
class TForm37; class TForm38; class TForm39; class TForm40; class TForm42; class TForm43;
class TForm44; class TForm45; class TForm47; class TForm48; class TForm49; class TForm50;
class TForm52; class TForm54; class TForm55;

namespace zvk {
class ConfigStore;
class DataFolder;
class EntryPanel;
class LogBook;
class LogBookServices;
class MainView;
class Navigation;
class ProgramEvents;
class Prompter;
class ServiceStatus;

struct Forms
{
    TForm1 *Form1 = nullptr;   TForm2 *Form2 = nullptr;   TForm3 *Form3 = nullptr;
    TForm4 *Form4 = nullptr;   TForm5 *Form5 = nullptr;   TForm6 *Form6 = nullptr;
    TForm7 *Form7 = nullptr;   TForm8 *Form8 = nullptr;   TForm9 *Form9 = nullptr;
    TForm10 *Form10 = nullptr; TForm11 *Form11 = nullptr; TForm12 *Form12 = nullptr;
    TForm13 *Form13 = nullptr; TForm14 *Form14 = nullptr; TForm16 *Form16 = nullptr;
    TForm17 *Form17 = nullptr; TForm18 *Form18 = nullptr; TForm19 *Form19 = nullptr;
    TForm21 *Form21 = nullptr; TForm22 *Form22 = nullptr; TForm24 *Form24 = nullptr;
    TForm25 *Form25 = nullptr; TForm26 *Form26 = nullptr; TForm27 *Form27 = nullptr;
    TForm28 *Form28 = nullptr; TForm29 *Form29 = nullptr; TForm33 *Form33 = nullptr;
    TForm34 *Form34 = nullptr; TForm35 *Form35 = nullptr; TForm36 *Form36 = nullptr;
    TForm37 *Form37 = nullptr; TForm38 *Form38 = nullptr; TForm39 *Form39 = nullptr;
    TForm40 *Form40 = nullptr; TForm42 *Form42 = nullptr; TForm43 *Form43 = nullptr;
    TForm44 *Form44 = nullptr; TForm45 *Form45 = nullptr; TForm47 *Form47 = nullptr;
    TForm48 *Form48 = nullptr; TForm49 *Form49 = nullptr; TForm50 *Form50 = nullptr;
    TForm52 *Form52 = nullptr; TForm54 *Form54 = nullptr; TForm55 *Form55 = nullptr;
};

// What every window needs: the program's folder, the prompter for messages and dialogs,
// the configuration store (open from the main window's creation to its close), the open
// log book, and what windows share without reaching each other: the services' status and
// the navigation that shows a window by its class name.
struct AppContext
{
    AppContext();
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    DataFolder *folder = nullptr;
    Prompter *prompter = nullptr;
    ConfigStore *config = nullptr;
    LogBook *book = nullptr; // the open log book, owned by whoever installs it
    // The services the log-book windows call (members, backups, station link, external
    // programs), installed by the services; null: none (logBookServices() does nothing).
    LogBookServices *services = nullptr;
    Forms forms;

    // The open log book: `book`, or one of the context's own when none was installed.
    LogBook &logBook();
    // The links to the outside services (callbooks, members, internet).
    ServiceStatus &status() { return *m_status; }
    // Shows a window by its class name ("TForm9"); the one place that looks windows up
    // in the registry.
    Navigation &navigation() { return *m_navigation; }
    // The program's close and end, and the kept comment's switch.
    ProgramEvents &program() { return *m_program; }
    // The entry panel's contact, which the main window's entry widgets mirror.
    EntryPanel &entryPanel() { return *m_entryPanel; }
    // What the main window shows of the open log and the program's links.
    MainView &mainView() { return *m_mainView; }

private:
    std::unique_ptr<LogBook> m_ownBook;
    std::unique_ptr<ServiceStatus> m_status;
    std::unique_ptr<Navigation> m_navigation;
    std::unique_ptr<ProgramEvents> m_program;
    std::unique_ptr<EntryPanel> m_entryPanel;
    std::unique_ptr<MainView> m_mainView;
};

// The program-wide context. Tests and the program's main install their own.
AppContext &app();
void setApp(AppContext *ctx);

// Empties a window's place in the registry when it still names that window, so nobody
// is left holding a freed window. Windows deriving from FormWindow (form_window.h) have
// it done when they go; a window that does not calls it from its destructor.
template <class T>
void forgetForm(T *Forms::*slot, const T *window)
{
    Forms &f = app().forms;
    if (f.*slot == window)
        f.*slot = nullptr;
}

} // namespace zvk
