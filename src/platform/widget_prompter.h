#pragma once
// The prompter of the running program: Qt message boxes and file dialogs, each over the
// window in use (the active modal window, else the active window, else the given parent).
#include "platform/prompter.h"

class QWidget;

namespace zvk {

class WidgetPrompter : public Prompter
{
public:
    explicit WidgetPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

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

private:
    QWidget *m_parent;
};

} // namespace zvk
