#include "platform/widget_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace zvk {
namespace {
// A question belongs to the window the operator is working in: parented to the main
// window it would open behind a stay-on-top or modal window and seem to hang it.
QWidget *owner(QWidget *fallback)
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    return fallback;
}

QMessageBox *box(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    auto *b = new QMessageBox(icon, QApplication::applicationName(), text, QMessageBox::NoButton, parent);
    b->setTextFormat(Qt::PlainText);
    b->setAttribute(Qt::WA_DeleteOnClose, false);
    return b;
}
} // namespace

void WidgetPrompter::message(const QString &text)
{
    std::unique_ptr<QMessageBox> b(box(owner(m_parent), QMessageBox::NoIcon, text));
    b->setStandardButtons(QMessageBox::Ok);
    b->exec();
}

bool WidgetPrompter::askYesNo(const QString &text)
{
    std::unique_ptr<QMessageBox> b(box(owner(m_parent), QMessageBox::Question, text));
    b->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return b->exec() == QMessageBox::Yes;
}

bool WidgetPrompter::confirmOk(const QString &text)
{
    std::unique_ptr<QMessageBox> b(box(owner(m_parent), QMessageBox::Question, text));
    b->setStandardButtons(QMessageBox::Ok);
    return b->exec() == QMessageBox::Ok;
}

std::optional<QString> WidgetPrompter::inputText(const QString &title, const QString &prompt,
                                                 const QString &initial)
{
    bool ok = false;
    const QString t = QInputDialog::getText(owner(m_parent), title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return t;
}

std::optional<QString> WidgetPrompter::openFileName(const QString &title, const QString &filter,
                                                    const QString &dir)
{
    const QString f = QFileDialog::getOpenFileName(owner(m_parent), title, dir, toQtFilter(filter));
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<QString> WidgetPrompter::saveFileName(const QString &title, const QString &filter,
                                                    const QString &dir)
{
    const QString f = QFileDialog::getSaveFileName(owner(m_parent), title, dir, toQtFilter(filter));
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

} // namespace zvk
