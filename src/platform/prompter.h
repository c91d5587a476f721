#pragma once
// Messages, questions and file dialogs behind one small interface, so that logic and
// windows ask through it and tests answer headless (ScriptedPrompter).
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace zvk {

class Prompter
{
public:
    virtual ~Prompter() = default;

    // A plain message with an OK button.
    virtual void message(const QString &text) = 0;
    // A message with its own caption and an error or information icon; a prompter
    // without captions shows it as a plain message.
    enum class Icon { Error, Information };
    virtual void notice(const QString &caption, Icon icon, const QString &text)
    {
        (void)caption;
        (void)icon;
        message(text);
    }
    // A question with Yes and No; true on Yes.
    virtual bool askYesNo(const QString &text) = 0;
    // The same where a Yes loses something: No is the default answer (Enter, Escape and
    // closing the box keep what is there).
    virtual bool askYesNoDefaultNo(const QString &text) { return askYesNo(text); }
    // A confirmation with only an OK button; true when it was answered OK (false when closed).
    virtual bool confirmOk(const QString &text) = 0;
    // A one-line input box; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString &title, const QString &prompt,
                                             const QString &initial) = 0;
    // File dialogs; nullopt when cancelled. `filter` is in "Name (*.ext)|*.ext" form.
    virtual std::optional<QString> openFileName(const QString &title, const QString &filter,
                                                const QString &dir) = 0;
    virtual std::optional<QString> saveFileName(const QString &title, const QString &filter,
                                                const QString &dir) = 0;
};

// A prompter for tests and headless runs: records everything asked and answers from
// queues (defaults when a queue is empty: Yes, OK, cancel).
class ScriptedPrompter : public Prompter
{
public:
    void message(const QString &text) override;
    void notice(const QString &caption, Icon icon, const QString &text) override;
    bool askYesNo(const QString &text) override;
    bool askYesNoDefaultNo(const QString &text) override;
    bool confirmOk(const QString &text) override;
    std::optional<QString> inputText(const QString &title, const QString &prompt,
                                     const QString &initial) override;
    std::optional<QString> openFileName(const QString &title, const QString &filter,
                                        const QString &dir) override;
    std::optional<QString> saveFileName(const QString &title, const QString &filter,
                                        const QString &dir) override;

    QStringList defaultNo; // the questions asked with No as their default, in order
    QStringList captions;  // the caption of every notice, in order
    QStringList messages;  // every text shown or asked, in order
    std::deque<bool> yesNoAnswers;
    std::deque<bool> okAnswers;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> files;
    bool defaultYes = true;
};

// Turns a "Name (*.ext)|*.ext|Other|*.x" filter into Qt's "Name (*.ext);;Other (*.x)".
QString toQtFilter(const QString &filter);

} // namespace zvk
