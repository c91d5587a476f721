#include "core/windows/forms.h"

#include "core/entry_panel_model.h"
#include "core/logbook.h"
#include "core/main_view.h"
#include "core/navigation.h"
#include "core/program_events.h"
#include "core/service_status.h"
#include "platform/front_window.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace zvk {
namespace {
AppContext g_default;
AppContext *g_app = &g_default;

// The registry's entry of a class name, as an address (the classes need not be complete
// here); null for a name the registry does not have.
const void *registered(const Forms &f, const QString &className)
{
#define ZVK_FORM(n)                                                                                \
    if (className == QLatin1String("TForm" #n))                                                    \
        return f.Form##n;
    ZVK_FORM(1) ZVK_FORM(2) ZVK_FORM(3) ZVK_FORM(4) ZVK_FORM(5) ZVK_FORM(6) ZVK_FORM(7)
    ZVK_FORM(8) ZVK_FORM(9) ZVK_FORM(10) ZVK_FORM(11) ZVK_FORM(12) ZVK_FORM(13) ZVK_FORM(14)
    ZVK_FORM(16) ZVK_FORM(17) ZVK_FORM(18) ZVK_FORM(19) ZVK_FORM(21) ZVK_FORM(22) ZVK_FORM(24)
    ZVK_FORM(25) ZVK_FORM(26) ZVK_FORM(27) ZVK_FORM(28) ZVK_FORM(29) ZVK_FORM(33) ZVK_FORM(34)
    ZVK_FORM(35) ZVK_FORM(36) ZVK_FORM(37) ZVK_FORM(38) ZVK_FORM(39) ZVK_FORM(40) ZVK_FORM(42)
    ZVK_FORM(43) ZVK_FORM(44) ZVK_FORM(45) ZVK_FORM(47) ZVK_FORM(48) ZVK_FORM(49) ZVK_FORM(50)
    ZVK_FORM(52) ZVK_FORM(54) ZVK_FORM(55)
#undef ZVK_FORM
    return nullptr;
}

// The window the registry names for `className`: the top-level widget of that class at
// that address.
QObject *findWindow(const QString &className)
{
    const void *entry = registered(app().forms, className);
    if (!entry)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (static_cast<const void *>(w) == entry && className == QLatin1String(w->metaObject()->className()))
            return w;
    return nullptr;
}

void showWindow(QObject *window, Navigation::Modality modality)
{
    auto *w = qobject_cast<QWidget *>(window);
    if (!w)
        return;
    auto *dialog = qobject_cast<QDialog *>(w);
    switch (modality) {
    case Navigation::Modality::Open:
        if (dialog) {
            front::open(dialog);
            return;
        }
        break;
    case Navigation::Modality::Exec:
        if (dialog) {
            front::exec(dialog);
            return;
        }
        break;
    case Navigation::Modality::Application:
        w->setWindowModality(Qt::ApplicationModal);
        break;
    case Navigation::Modality::None:
        break;
    }
    front::show(w);
}

} // namespace

AppContext::AppContext()
    : m_status(std::make_unique<ServiceStatus>()), m_navigation(std::make_unique<Navigation>()),
      m_program(std::make_unique<ProgramEvents>()), m_entryPanel(std::make_unique<EntryPanel>()),
      m_mainView(std::make_unique<MainView>())
{
    m_navigation->setFinder(findWindow);
    m_navigation->setShower(showWindow);
}

AppContext::~AppContext() = default;

LogBook &AppContext::logBook()
{
    if (book)
        return *book;
    if (!m_ownBook)
        m_ownBook = std::make_unique<LogBook>();
    return *m_ownBook;
}

AppContext &app()
{
    return *g_app;
}

void setApp(AppContext *ctx)
{
    g_app = ctx ? ctx : &g_default;
}

} // namespace zvk
