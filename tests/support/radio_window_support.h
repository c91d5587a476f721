#pragma once
// What the radio window tests share: the main window and the program context, waiting for
// a condition while events run, and clicking a shown window's button by its text.
#include "core/windows/main_window.h"
#include "support/qt_printers.h"
#include "support/typing.h"
#include "support/window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <functional>

namespace zvktest {

// waitFor() with a verdict and a margin wide enough for a loaded machine.
inline bool waitUntil(const std::function<bool()> &done, int ms = 10000)
{
    waitFor(done, ms);
    return done();
}

// The button of `w` whose text is exactly `text`.
inline QAbstractButton *buttonWithText(QWidget *w, const QString &text)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

inline void click(QWidget *w)
{
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton);
}

class RadioWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        main = std::make_unique<TForm1>();
        ctx.forms.Form1 = main.get();
        main->Panel3->setEnabled(true);
    }
    void TearDown() override
    {
        ctx.forms.Form1 = nullptr;
        main.reset();
        WindowTest::TearDown();
    }
    std::unique_ptr<TForm1> main;
};

} // namespace zvktest
