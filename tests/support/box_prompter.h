#pragma once
// A scripted prompter whose messages are real boxes, shown as the running program shows
// them (a QMessageBox through the program's rule for dialogs): questions and files are
// answered from its queues, each message box stays until the test closes it. A box runs
// its own event loop, so a test watches and closes boxes from a timer.
#include "platform/prompter.h"
#include "platform/widget_prompter.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>

namespace zvktest {

class BoxPrompter : public zvk::ScriptedPrompter
{
public:
    void message(const QString &text) override
    {
        ScriptedPrompter::message(text);
        zvk::WidgetPrompter(nullptr).message(text);
    }
};

// The message boxes shown now.
inline QList<QMessageBox *> shownBoxes()
{
    QList<QMessageBox *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            out << box;
    return out;
}

} // namespace zvktest
