#pragma once
// A map of the program's visible windows for the acceptance walk that drives the real
// program through the X server: when the environment names a file in ZVK_WIDGET_MAP, the
// program rewrites it a few times a second with one line per visible window, named
// widget, menu-bar entry and menu entry and its place on the screen, so the walk knows
// where to click; for each widget also the part of it its parents let show (a scroll area
// clips it) and, for views and scroll areas, whether something is out of sight or a text
// is cut. It only reports; it presses nothing.
class QObject;

namespace zvk {

// Starts the map when ZVK_WIDGET_MAP is set; otherwise does nothing.
void startWidgetMap(QObject *owner);

} // namespace zvk
