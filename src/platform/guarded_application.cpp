#include "platform/guarded_application.h"

namespace zvk {
namespace {
GuardedApplication::Handler g_handler;
int g_dropped = 0;
} // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ++g_dropped;
        if (g_handler)
            g_handler(&e);
    } catch (...) {
        ++g_dropped;
        if (g_handler)
            g_handler(nullptr);
    }
    return false;
}

void GuardedApplication::setExceptionHandler(Handler h)
{
    g_handler = std::move(h);
}

int GuardedApplication::droppedExceptions()
{
    return g_dropped;
}

} // namespace zvk
