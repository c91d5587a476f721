#pragma once
// Messages and yes/no questions of the windows, through the program's prompter. Without
// one (a test that installs none) a message goes nowhere and a question is answered no.
// Notices that can come again and again (a failed save, the station link's connections)
// go through NoticeBoxes, one box at a time.
#include "core/windows/forms.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

namespace zvk {

inline void say(const QString &text)
{
    if (Prompter *p = app().prompter)
        p->message(text);
}

// Notices of one kind, one box at a time: those that come while its box is open (from a
// socket, a timer, the next failed save) are folded into one box after it, with the
// latest text and, when `counted` is given, how many came. Something that goes wrong
// again and again never stacks boxes.
class NoticeBoxes
{
public:
    // The text of the box after the open one: the latest notice and how many came.
    using Folded = QString (*)(const QString &latest, int count);
    explicit NoticeBoxes(Folded counted = nullptr) : m_counted(counted) {}

    // Shows the notice now, or folds it into the box after the open one.
    void show(const QString &text)
    {
        if (fold(text))
            return;
        run(text);
    }
    // The same, the box shown once the caller has returned (a socket's handler never waits
    // for the operator).
    void post(const QString &text)
    {
        if (fold(text))
            return;
        QTimer::singleShot(0, QCoreApplication::instance(), [this, text] { run(text); });
    }
    bool open() const { return m_busy; }

private:
    bool fold(const QString &text)
    {
        if (!m_busy) {
            m_busy = true;
            return false;
        }
        m_next = text;
        ++m_count;
        return true;
    }
    void run(QString shown)
    {
        const auto done = qScopeGuard([this] {
            m_busy = false;
            m_next.clear();
            m_count = 0;
        });
        for (;;) {
            say(shown);
            if (m_count == 0)
                break;
            shown = m_counted ? m_counted(m_next, m_count) : m_next;
            m_next.clear();
            m_count = 0;
        }
    }

    Folded m_counted;
    bool m_busy = false; // a box is open or about to open
    QString m_next;      // the latest notice that came meanwhile
    int m_count = 0;     // how many came meanwhile
};

// A save of the log that failed: the file written before is still there. While its box is
// open, later failures are folded into one box after it.
inline QString logNotSavedText(const QString &path, const QString &error)
{
    return QString::fromUtf8("No se ha podido guardar el log en ") + path
        + QString::fromUtf8(". El fichero anterior se conserva.\n") + error;
}
inline NoticeBoxes &logNotSavedBoxes()
{
    static NoticeBoxes boxes([](const QString &latest, int count) {
        return latest
            + (count == 1 ? QString::fromUtf8("\n\nMientras se mostraba el aviso anterior, otro guardado tampoco se ha podido hacer.")
                          : QString::fromUtf8("\n\nMientras se mostraba el aviso anterior, otros %1 guardados tampoco se han podido hacer.")
                                .arg(count));
    });
    return boxes;
}
inline void sayLogNotSaved(const QString &path, const QString &error)
{
    logNotSavedBoxes().show(logNotSavedText(path, error));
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
