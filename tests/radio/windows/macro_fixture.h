#pragma once
// The digital-modes window over the loopback engine with the macro editor the program
// creates beside it (through the radio windows' own factory, so its wiring is the
// program's), and the shipped default macro set in the program's folder.
#include "core/windows/window_factories.h"
#include "radio/modem/loopback_engine.h"
#include "radio/modem/modem_control.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/macro_editor_window.h"
#include "radio/windows/radio_windows.h"
#include "support/radio_window_support.h"
#include "support/source_paths.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace zvktest {

class MacroWindowTest : public RadioWindowTest
{
protected:
    void SetUp() override
    {
        RadioWindowTest::SetUp();
        defaultSet = folder->file(QStringLiteral("pordefecto.zvm"));
        if (copyDefaultSet) {
            ASSERT_TRUE(QFile::copy(zvktest::sourceData("/pordefecto.zvm"), defaultSet));
        }
        digi = new TForm11(std::make_unique<zvk::modem::LoopbackEngine>(), main.get());
        digi->macroFile = defaultSet;
        ctx.forms.Form11 = digi;
        zvk::WindowFactories factories;
        zvk::radio::registerWindows(factories);
        const zvk::WindowFactory *make = factories.find(QStringLiteral("TForm14"));
        ASSERT_TRUE(make);
        (*make)(ctx.forms, {});
        editor = ctx.forms.Form14;
        ASSERT_TRUE(editor);
    }
    void TearDown() override
    {
        delete editor;
        delete digi;
        RadioWindowTest::TearDown();
    }

    void showDigi()
    {
        digi->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(digi));
        digi->BtnActive->setChecked(true);
        digi->BtnActiveClick();
    }

    // Types a multi-line text into a text field, lines separated by Enter.
    static void retypeLines(QWidget *field, const QStringList &lines)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(field, Qt::Key_Return);
            typeText(field, lines[i]);
        }
    }

    static void retype(QWidget *field, const QString &text) { retypeLines(field, {text}); }

    // Chooses tab n (1..12) of the editor by clicking its tab.
    void chooseTab(int n)
    {
        QTabBar *bar = editor->TabbedNotebook1->tabBar();
        clickThroughWindowSystem(bar, bar->tabRect(n - 1).center());
        ASSERT_EQ(editor->TabbedNotebook1->currentIndex(), n - 1);
    }

    // A field of the window's contact group by name, made here when the window has none.
    QLineEdit *contactField(const char *name)
    {
        auto *e = digi->findChild<QLineEdit *>(QString::fromLatin1(name));
        if (!e) {
            e = new QLineEdit(digi);
            e->setObjectName(QString::fromLatin1(name));
        }
        return e;
    }

    bool copyDefaultSet = true;
    QString defaultSet;
    TForm11 *digi = nullptr;
    TForm14 *editor = nullptr;
};

} // namespace zvktest
