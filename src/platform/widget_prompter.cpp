#include "platform/widget_prompter.h"

#include "platform/front_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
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
// The kinds of the file dialog's entries. Qt names them in English whatever translator is
// loaded ("Folder", "Drive", and the MIME database's comments in the system's language):
// here they are said in Spanish, a file by its extension.
class SpanishFileKinds : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QStringLiteral("Unidad");
        if (info.isDir())
            return QStringLiteral("Carpeta");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Fichero") : QStringLiteral("Fichero %1").arg(suffix.toUpper());
    }
};

// The open or save dialog, shown by the program's rule for dialogs.
std::optional<QString> chooseFile(QWidget *parent, const QString &title, const QString &filter,
                                  const QString &dir, QFileDialog::AcceptMode mode)
{
    SpanishFileKinds kinds;
    QFileDialog d(parent, title, dir, toQtFilter(filter));
    d.setIconProvider(&kinds);
    d.setAcceptMode(mode);
    d.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (front::exec(&d) != QDialog::Accepted || d.selectedFiles().isEmpty() || d.selectedFiles().first().isEmpty())
        return std::nullopt;
    return d.selectedFiles().first();
}
} // namespace

void WidgetPrompter::message(const QString &text)
{
    std::unique_ptr<QMessageBox> b(box(owner(m_parent), QMessageBox::NoIcon, text));
    b->setStandardButtons(QMessageBox::Ok);
    front::exec(b.get());
}

void WidgetPrompter::notice(const QString &caption, Icon icon, const QString &text)
{
    std::unique_ptr<QMessageBox> b(
        box(owner(m_parent), icon == Icon::Error ? QMessageBox::Critical : QMessageBox::Information, text));
    b->setWindowTitle(caption);
    b->setStandardButtons(QMessageBox::Ok);
    front::exec(b.get());
}

bool WidgetPrompter::askYesNo(const QString &text)
{
    std::unique_ptr<QMessageBox> b(box(owner(m_parent), QMessageBox::Question, text));
    b->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return front::exec(b.get()) == QMessageBox::Yes;
}

bool WidgetPrompter::askYesNoDefaultNo(const QString &text)
{
    std::unique_ptr<QMessageBox> b(box(owner(m_parent), QMessageBox::Warning, text));
    b->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    b->setDefaultButton(QMessageBox::No);
    b->setEscapeButton(QMessageBox::No);
    return front::exec(b.get()) == QMessageBox::Yes;
}

bool WidgetPrompter::confirmOk(const QString &text)
{
    std::unique_ptr<QMessageBox> b(box(owner(m_parent), QMessageBox::Question, text));
    b->setStandardButtons(QMessageBox::Ok);
    return front::exec(b.get()) == QMessageBox::Ok;
}

std::optional<QString> WidgetPrompter::inputText(const QString &title, const QString &prompt,
                                                 const QString &initial)
{
    QInputDialog d(owner(m_parent));
    d.setWindowTitle(title);
    d.setLabelText(prompt);
    d.setTextValue(initial);
    d.setInputMode(QInputDialog::TextInput);
    if (front::exec(&d) != QDialog::Accepted)
        return std::nullopt;
    return d.textValue();
}

std::optional<QString> WidgetPrompter::openFileName(const QString &title, const QString &filter,
                                                    const QString &dir)
{
    return chooseFile(owner(m_parent), title, filter, dir, QFileDialog::AcceptOpen);
}

std::optional<QString> WidgetPrompter::saveFileName(const QString &title, const QString &filter,
                                                    const QString &dir)
{
    return chooseFile(owner(m_parent), title, filter, dir, QFileDialog::AcceptSave);
}

} // namespace zvk
