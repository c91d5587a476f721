#pragma once
// Qt's own texts (standard buttons such as Yes/No and Cancel, the file and input dialogs)
// in Spanish, like the rest of the program.
class QCoreApplication;

namespace zvk {

// Installs Qt's Spanish translations ("qtbase_es") from Qt's translations folder. False
// when they cannot be found (the program then runs with Qt's English texts).
bool installQtTranslations(QCoreApplication &app);

} // namespace zvk
