#pragma once
// Where a window goes the first time it is shown, when it has no place of its own stored:
// whole on the screen, over none of the parts of the main window the operator works with
// (its title bar and buttons, the entry panel, the log's first columns: the main window
// names them) where there is room for that, and over as little as can be of the main
// window and of the other windows kept on top.
#include <QList>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace zvk::firstplace {

// A rectangle to stay off, and how much a pixel over it costs.
struct Avoided
{
    QRect rect;
    int weight = 1;
};

// The frame rectangle of size `frame` inside `available` that covers the least weighted
// area of `keep` (none where there is room), then the least weighted area of `avoid`; of
// places that cost the same, the one nearest the `preferred` corner of `available`. A
// frame larger than `available` is put at its top left.
QRect choose(const QSize &frame, const QRect &available, const QList<Avoided> &keep, const QList<Avoided> &avoid,
             Qt::Corner preferred);

// The main window says which of its parts (in screen coordinates) the operator works
// with; asked each time a window is placed. One main window at a time.
void setWorkAreas(QWidget *main, std::function<QList<QRect>()> areas);

// Fits the window (not shown yet, or shown without a place of its own) to the screen of
// the main window and places it by choose(): what it keeps in sight is the main window's
// work areas and, four times as much, the windows of `inSight` that are shown (a preview
// beside the window that drives it); what it avoids the main window's frame and, four
// times as much, the frames of the program's other stay-on-top windows that are shown.
// Where its size would cover a work area, it is made smaller (not below its minimum) if
// that leaves them all in sight.
void place(QWidget *w, Qt::Corner preferred, const QList<QWidget *> &inSight = {});

} // namespace zvk::firstplace
