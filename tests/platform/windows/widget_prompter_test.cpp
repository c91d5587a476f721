// The program's prompter in real windows: questions open over the window in use, with
// Qt's standard buttons in Spanish, and are answered by clicking those buttons.
#include "platform/qt_translations.h"
#include "platform/widget_prompter.h"
#include "support/spanish_text.h"
#include "support/temp_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the first message box that comes up (polled from the event loop the box
// runs, so however slow the machine is).
void whenBoxShows(std::function<void(QMessageBox *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(box);
    });
    poll->start();
}

QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text().remove(u'&') == text)
            return b;
    return nullptr;
}

class Prompter : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(zvk::installQtTranslations(*qApp)); }
};

} // namespace

TEST_F(Prompter, StandardButtonsAreInSpanish)
{
    QWidget main;
    main.show();
    zvk::WidgetPrompter p(&main);
    struct Case
    {
        std::function<bool()> ask;
        QStringList buttons;
        QString press;
        bool expected;
    };
    const Case cases[] = {
        {[&] { return p.askYesNo(QStringLiteral("¿Seguro?")); }, {"Sí", "No"}, "No", false},
        {[&] { return p.askYesNo(QStringLiteral("¿Seguro?")); }, {"Sí", "No"}, "Sí", true},
        {[&] { return p.confirmOk(QStringLiteral("Falta algo...")); }, {"Aceptar"}, "Aceptar", true},
    };
    for (const Case &c : cases) {
        QStringList shown;
        whenBoxShows([&](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                shown << b->text().remove(u'&');
            QAbstractButton *target = buttonWithText(box, c.press);
            ASSERT_TRUE(target);
            QTest::mouseClick(target, Qt::LeftButton);
        });
        EXPECT_EQ(c.ask(), c.expected) << c.press.toStdString();
        shown.sort();
        QStringList wanted = c.buttons;
        wanted.sort();
        EXPECT_EQ(shown, wanted);
    }
}

// A question whose Yes loses something answers No to Enter and to Escape; the plain
// question answers Yes to Enter.
TEST_F(Prompter, AQuestionThatLosesSomethingDefaultsToNo)
{
    QWidget main;
    main.show();
    zvk::WidgetPrompter p(&main);
    struct Case
    {
        bool defaultNo;
        Qt::Key key;
        bool expected;
    };
    const Case cases[] = {{true, Qt::Key_Return, false}, {true, Qt::Key_Escape, false}, {false, Qt::Key_Return, true}};
    for (const Case &c : cases) {
        whenBoxShows([&](QMessageBox *box) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            QTest::keyClick(box, c.key);
        });
        const QString q = QStringLiteral("¿Salir sin guardar?");
        EXPECT_EQ(c.defaultNo ? p.askYesNoDefaultNo(q) : p.askYesNo(q), c.expected) << c.defaultNo << " " << c.key;
    }
}

// A question asked from a stay-on-top modal window opens over that window, not behind it
// over the main window; one asked from a plain active window opens over that window.
TEST_F(Prompter, QuestionsOpenOverTheWindowInUse)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    zvk::WidgetPrompter p(&main);

    QDialog onTop(&main, Qt::Dialog | Qt::WindowStaysOnTopHint);
    onTop.setWindowModality(Qt::WindowModal);
    auto *ask = new QPushButton(QStringLiteral("Añadir Operador"), &onTop);
    bool answer = true;
    QPointer<QWidget> parentSeen;
    QObject::connect(ask, &QPushButton::clicked, &onTop, [&] {
        whenBoxShows([&](QMessageBox *box) {
            parentSeen = box->parentWidget();
            QTest::mouseClick(buttonWithText(box, QStringLiteral("No")), Qt::LeftButton);
        });
        answer = p.askYesNo(QStringLiteral("Tienes que darle un nombre..."));
    });
    onTop.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&onTop));
    QTest::mouseClick(ask, Qt::LeftButton);
    EXPECT_EQ(parentSeen, &onTop);
    EXPECT_FALSE(answer);
    onTop.close();

    // No modal window: the active window.
    QWidget tool;
    tool.setWindowTitle(QStringLiteral("tool"));
    tool.show();
    tool.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    parentSeen = nullptr;
    whenBoxShows([&](QMessageBox *box) {
        parentSeen = box->parentWidget();
        QTest::mouseClick(buttonWithText(box, QStringLiteral("Aceptar")), Qt::LeftButton);
    });
    p.message(QStringLiteral("Hecho"));
    EXPECT_EQ(parentSeen, &tool);
}

// The open and save dialogs speak Spanish: their labels, buttons and column titles, and the
// kinds of the entries they list (Qt's "Folder" among them).
TEST_F(Prompter, FileDialogsAreInSpanish)
{
    QWidget main;
    main.show();
    zvk::WidgetPrompter p(&main);
    zvktest::TempFolder dir;
    QDir(dir.path()).mkdir(QStringLiteral("copias"));
    dir.write(QStringLiteral("uno.csz"), "PK");
    for (const bool save : {false, true}) {
        QStringList english;
        QStringList kinds;
        auto *poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            d->setViewMode(QFileDialog::Detail);
            auto *model = d->findChild<QFileSystemModel *>();
            if (!model)
                return;
            const QModelIndex folder = model->index(dir.file(QStringLiteral("copias")), 2);
            const QModelIndex file = model->index(dir.file(QStringLiteral("uno.csz")), 2);
            // (the model lists the folder on a thread of its own)
            if (!folder.isValid() || !file.isValid() || model->data(folder).toString().isEmpty()
                || model->data(file).toString().isEmpty())
                return;
            poll->stop();
            poll->deleteLater();
            kinds << model->data(folder).toString() << model->data(file).toString();
            QStringList texts = kinds;
            for (int c = 0; c < model->columnCount(); ++c)
                texts << model->headerData(c, Qt::Horizontal).toString();
            for (QLabel *l : d->findChildren<QLabel *>())
                if (l->isVisible())
                    texts << l->text();
            for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
                if (b->isVisible())
                    texts << b->text() << b->toolTip();
            for (const QString &t : texts)
                for (const QString &w : zvktest::englishWords(QString(t).remove(u'&')))
                    english << QStringLiteral("%1 (in \"%2\")").arg(w, t);
            d->reject();
        });
        poll->start();
        if (save)
            p.saveFileName(QStringLiteral("Guardar Copia de Seguridad"), QStringLiteral("Copia (*.csz)|*.csz"), dir.file("x.csz"));
        else
            p.openFileName(QStringLiteral("Abrir Copia"), QStringLiteral("Copia (*.csz)|*.csz"), dir.path());
        EXPECT_EQ(kinds, QStringList({QStringLiteral("Carpeta"), QStringLiteral("Fichero CSZ")}));
        EXPECT_TRUE(english.isEmpty()) << (save ? "save: " : "open: ") << english.join(QStringLiteral(", ")).toStdString();
    }
}
