/*
 * Registers the eQSL windows TForm25, TForm26 and TForm27 and the members' TForm21 and TForm22
 * under their class names; each factory ignores the WindowCreation and hands Forms to its creaForm
 * function, which builds and wires the window.
 */
#include "services/windows/services_wiring.h"

#include "core/windows/window_factories.h"

namespace zvk::services {

void registerEqslAndBackupWindows(WindowFactories &factories)
{
    factories.add(QStringLiteral("TForm21"), [](Forms &f, const WindowCreation &) { creaForm21(f); });
    factories.add(QStringLiteral("TForm22"), [](Forms &f, const WindowCreation &) { creaForm22(f); });
    factories.add(QStringLiteral("TForm25"), [](Forms &f, const WindowCreation &) { creaForm25(f); });
    factories.add(QStringLiteral("TForm26"), [](Forms &f, const WindowCreation &) { creaForm26(f); });
    factories.add(QStringLiteral("TForm27"), [](Forms &f, const WindowCreation &) { creaForm27(f); });
}

} // namespace zvk::services
