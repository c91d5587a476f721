#include "platform/widget_helpers.h"

#include <QComboBox>
#include <QPalette>
#include <QSignalBlocker>
#include <QWidget>
#include <optional>

namespace zvk {

void setComboText(QComboBox *combo, const QString &text, ComboSignals announce, Qt::CaseSensitivity match)
{
    if (!combo)
        return;
    std::optional<QSignalBlocker> block;
    if (announce == ComboSignals::Blocked)
        block.emplace(combo);
    const Qt::MatchFlags flags = match == Qt::CaseSensitive ? Qt::MatchExactly | Qt::MatchCaseSensitive
                                                            : Qt::MatchFlags(Qt::MatchExactly);
    const int i = combo->findText(text, flags);
    if (i >= 0)
        combo->setCurrentIndex(i);
    else if (combo->isEditable())
        combo->setEditText(text);
}

void paintPath(QWidget *line, bool active)
{
    QPalette p = line->palette();
    p.setColor(QPalette::Window, active ? Qt::green : Qt::red);
    line->setPalette(p);
}

} // namespace zvk
