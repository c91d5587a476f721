#pragma once
// Messages and yes/no questions of the windows, through the program's prompter. Without
// one (a test that installs none) a message goes nowhere and a question is answered no.
#include "core/windows/forms.h"
#include "platform/prompter.h"

namespace zvk {

inline void say(const QString &text)
{
    if (Prompter *p = app().prompter)
        p->message(text);
}

// A save of the log that failed: the file written before is still there.
inline void sayLogNotSaved(const QString &path, const QString &error)
{
    say(QString::fromUtf8("No se ha podido guardar el log en ") + path
        + QString::fromUtf8(". El fichero anterior se conserva.\n") + error);
}

// A setting that could not be written to the configuration file.
inline void saySettingNotSaved(const QString &key, const QString &error)
{
    say(QStringLiteral("No se ha podido guardar la configuración (") + key + QStringLiteral("): ") + error);
}

inline bool askYes(const QString &text)
{
    Prompter *p = app().prompter;
    return p && p->askYesNo(text);
}

} // namespace zvk
