#pragma once
// The online services' windows in the program: the eQSL access window TForm25, panel
// TForm26 and card view TForm27 (eqsl_wiring.cpp); the members' log-in TForm21 and backup
// browser TForm22 (members_wiring.cpp). What they hook into the main window lives in
// services_hub.h, the backup menus in backup_menus.h.
#include <QString>

namespace zvk {
struct Forms;
class WindowFactories;

namespace services {
void creaForm21(Forms &f);
void creaForm22(Forms &f);
void creaForm25(Forms &f);
void creaForm26(Forms &f);
void creaForm27(Forms &f);
// Adds the five to the program's windows (part of registerWindows).
void registerEqslAndBackupWindows(WindowFactories &factories);
} // namespace services

} // namespace zvk
