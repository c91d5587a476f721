#include "platform/prompter.h"

namespace zvk {

void ScriptedPrompter::message(const QString &text)
{
    messages.append(text);
}

void ScriptedPrompter::notice(const QString &caption, Icon, const QString &text)
{
    captions.append(caption);
    messages.append(text);
}

bool ScriptedPrompter::askYesNo(const QString &text)
{
    messages.append(text);
    if (yesNoAnswers.empty())
        return defaultYes;
    const bool a = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return a;
}

bool ScriptedPrompter::askYesNoDefaultNo(const QString &text)
{
    defaultNo.append(text);
    return askYesNo(text);
}

bool ScriptedPrompter::confirmOk(const QString &text)
{
    messages.append(text);
    if (okAnswers.empty())
        return true;
    const bool a = okAnswers.front();
    okAnswers.pop_front();
    return a;
}

namespace {
// The next scripted answer; cancelled when none is left.
std::optional<QString> takeAnswer(std::deque<std::optional<QString>> &queue)
{
    if (queue.empty())
        return std::nullopt;
    const bool chosen = queue.front().has_value();
    const QString text = chosen ? *queue.front() : QString();
    queue.pop_front();
    if (!chosen)
        return std::nullopt;
    return text;
}
} // namespace

std::optional<QString> ScriptedPrompter::inputText(const QString &title, const QString &prompt,
                                                   const QString &)
{
    messages.append(title + QStringLiteral(": ") + prompt);
    return takeAnswer(inputs);
}

std::optional<QString> ScriptedPrompter::openFileName(const QString &title, const QString &, const QString &)
{
    messages.append(title);
    return takeAnswer(files);
}

std::optional<QString> ScriptedPrompter::saveFileName(const QString &title, const QString &filter,
                                                      const QString &dir)
{
    return openFileName(title, filter, dir);
}

QString toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(u';', u' ');
        if (!name.contains(u'('))
            name += QStringLiteral(" (") + pattern + u')';
        out.append(name);
    }
    if (out.isEmpty())
        return filter;
    return out.join(QStringLiteral(";;"));
}

} // namespace zvk
