#include "radio/windows/radio_entry.h"
#include "radio/cat_rig_link.h"

#include "core/windows/forms.h"
#include "core/program_events.h"
#include "radio/keying_choice.h"
#include "radio/rig_modes.h"
#include "radio/windows/cat_panel.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>

namespace zvk::radio {

QString logModeOf(quint32 bits)
{
    switch (bits) {
    case rigmode::kUsb:
    case rigmode::kLsb:
        return QStringLiteral("SSB");
    case rigmode::kCw:
    case rigmode::kCwR:
        return QStringLiteral("CW");
    case rigmode::kAm:
        return QStringLiteral("AM");
    case rigmode::kFm:
        return QStringLiteral("FM");
    default:
        return {};
    }
}

void keepOnScreen(QWidget *w)
{
    // The whole window on a screen (a place stored on a wider screen would leave it partly off).
    const QRect fit = zvk::keepOnScreens(w->geometry());
    if (fit != w->geometry())
        w->setGeometry(fit);
}

QPoint storedPlace(const QWidget *w)
{
    return w->geometry().topLeft();
}

void placeAt(QWidget *w, std::optional<int> left, std::optional<int> top)
{
    const QRect g = w->geometry();
    w->setGeometry(QRect(QPoint(left.value_or(g.x()), top.value_or(g.y())), g.size()));
}

KeyingChoiceState &keyingChoice()
{
    // Kept with the program's events, which live as long as the program's context.
    QObject &holder = zvk::app().program();
    auto *state = holder.findChild<KeyingChoiceState *>(QString(), Qt::FindDirectChildrenOnly);
    return state ? *state : *new KeyingChoiceState(&holder);
}

bool catConectado()
{
    return connectedRig(zvk::app().logBook()) != nullptr;
}

} // namespace zvk::radio
