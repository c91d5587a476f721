#pragma once
// The one rule for every window and dialog the program opens: it appears above every
// window of the program, stay-on-top ones (digital modes, cluster, CAT panel) included,
// and takes the focus. A dialog parented to the main window would otherwise open under a
// stay-on-top window, and a hidden modal box blocks the whole program.
//
// The window is marked stay-on-top before it is shown (a window the operator can only
// reach while it is shown, so the mark changes nothing once it is hidden), belongs for the
// window manager to the stay-on-top window that had the focus last (whichever window is
// active when it opens), and is raised and activated as soon as it appears.
#include <QDialog>
#include <QWidget>

namespace zvk::front {

// Marks the window for the rule (once; it must be hidden for the mark to be set).
void prepare(QWidget *w);

// Marks a window the operator keeps open beside the main window (digital modes, CAT panel,
// cluster): it belongs to its parent alone, never to another stay-on-top window, so a click
// brings any of them above the others; what opens while it had the focus last belongs to it.
void keepBeside(QWidget *w);

// Shows a non-modal window (or brings it forward when already shown).
void show(QWidget *w);

// Shows a dialog modal to its parent window and returns at once.
void open(QDialog *d);

// Shows a dialog modally and returns its result.
int exec(QDialog *d);

} // namespace zvk::front
