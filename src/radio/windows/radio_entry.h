#pragma once
// Small helpers the radio windows share. (The entry panel's call, band, frequency and mode
// are the program's EntryPanel model: app().entryPanel().)
#include "platform/widget_helpers.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zvk::radio {

class KeyingChoiceState;

// Sets a combo's text from code: the item that matches in any case when there is one,
// else the edit text; the combo's change handlers (which run on the operator's choices)
// do not run.
inline void setComboText(QComboBox *combo, const QString &text)
{
    zvk::setComboText(combo, text, ComboSignals::Emitted, Qt::CaseInsensitive);
}

// The log's mode for a rig mode bit ("SSB" for USB and LSB, "CW", "AM", "FM"); empty for
// the digital and other modes, whose log mode the rig cannot tell.
QString logModeOf(quint32 bits);

// Moves a top-level window back onto an available screen when its stored position has
// put its title bar off every screen.
void keepOnScreen(QWidget *w);

// A window's stored place (Left/Top keys) is its client area's top-left corner, both when
// stored and when put back: the frame is not known before the window system has mapped
// the window, so a frame place put back before the show lands as a client place, and a
// round trip would move the window by its title bar each time.
QPoint storedPlace(const QWidget *w);
// Puts the window's client area at the stored left and top (either may be missing: that
// coordinate stays).
void placeAt(QWidget *w, std::optional<int> left, std::optional<int> top);

// True while the CAT panel's link is up.
bool catConectado();

// The keying link the operator chose (the program's one, kept with its context).
KeyingChoiceState &keyingChoice();

} // namespace zvk::radio
