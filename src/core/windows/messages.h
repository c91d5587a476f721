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

inline bool askYes(const QString &text)
{
    Prompter *p = app().prompter;
    return p && p->askYesNo(text);
}

} // namespace zvk
