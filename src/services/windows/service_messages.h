#pragma once
// Messages and questions of the services' windows go through the program's prompter.
#include "core/windows/forms.h"
#include "platform/prompter.h"

namespace zvk::services {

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

} // namespace zvk::services
