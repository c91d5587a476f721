#pragma once
// The online services in the program: the eQSL access window TForm25, panel TForm26 and
// card view TForm27; the members' log-in TForm21 and backup browser TForm22; the eQSL
// upload as the add road's step and the grid menu's entries; the backup menus (disk
// archive, members' store) and the log-book browser's "Importa Nube" / "Importa PC".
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

// The backup menus' handlers (also run by the log-book browser).
void creaCopiaDisco();
void recuperaCopiaDisco();
void guardaCopiaServidor();
void descargaCopiaServidor();
} // namespace services

} // namespace zvk
