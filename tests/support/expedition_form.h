#pragma once
// Types a new log book into the expedition window: name, municipality, call, one
// operator, and in contest mode the worked example's scoring settings.
#include "core/windows/expedition_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace zvktest {

inline void typeLogBook(TForm4 *f4, const QString &name, bool contestMode)
{
    f4->show();
    f4->Edit1->setText(name);
    f4->Edit2->setText(QStringLiteral("33044"));
    f4->Edit3->setText(QStringLiteral("EA1ABC"));
    f4->ListBox1->addItem(QStringLiteral("EA1ABC"));
    if (!contestMode)
        return;
    f4->ComboBox1->setCurrentText(QStringLiteral("Si"));
    f4->ComboBox1Change();
    f4->ComboBox2->setCurrentText(QStringLiteral("1"));
    f4->ComboBox3->setCurrentText(QStringLiteral("3"));
    f4->ComboBox4->setCurrentText(QStringLiteral("1"));
    f4->ComboBox5->setCurrentText(QStringLiteral("1"));
    f4->Edit5->setText(QStringLiteral("MU"));
}

} // namespace zvktest
