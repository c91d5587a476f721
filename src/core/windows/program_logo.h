#pragma once
// The program's own picture: the window and tray icon, the splash and the about box.
#include <QIcon>
#include <QPixmap>

namespace zvk {

// The logo drawn at `size` x `size` pixels; a null pixmap only if the resource is missing.
QPixmap programLogo(int size);
// The program's icon, at the usual icon sizes.
QIcon programIcon();

} // namespace zvk
