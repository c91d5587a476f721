#pragma once
// Messages of the QSL card windows go through the program's prompter.
#include "core/windows/forms.h"
#include "platform/prompter.h"

namespace zvk::qsl {

inline Prompter *prompter()
{
    return app().prompter;
}

inline void say(const QString &text)
{
    if (Prompter *p = prompter())
        p->message(text);
}

} // namespace zvk::qsl
