/*
 * Loads Qt's Spanish base translation from Qt's translations folder and installs it on the
 * application, which owns the translator.
 */
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zvk {

bool installQtTranslations(QCoreApplication &app)
{
    auto *t = new QTranslator(&app);
    if (!t->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    return QCoreApplication::installTranslator(t);
}

} // namespace zvk
