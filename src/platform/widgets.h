#pragma once
// Small widget helpers shared by the windows.
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QStatusBar>
#include <QString>
#include <vector>

class QComboBox;
class QListView;

namespace zvk {

// Makes a line edit turn typed letters to capitals (CharCase upper).
void makeUpperCase(QLineEdit *edit);
void makeUpperCase(QComboBox *combo);

// Sets the line edit's placeholder and makes the field at least as wide as the
// placeholder needs, so the hint shows whole.
void setWholePlaceholder(QLineEdit *edit, const QString &text);
// Makes a field at least wide enough to show `text` whole.
void keepTextWhole(QLineEdit *edit, const QString &text);

// A list of one-line texts laid out with uniform item sizes makes every item as wide as its
// first: this keeps the items as wide as the widest text listed, as the list's texts
// change, without measuring every text (a list of thousands of calls per keystroke).
void keepListItemsWhole(QListView *list);

// Sets a widget's background to red or back to the normal window colour.
void setRed(QWidget *w, bool red);
bool isRed(const QWidget *w);

// Creates a child widget of type T with its objectName set.
template <typename T, typename... Args>
T *named(const char *name, Args &&...args)
{
    T *w = new T(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A window's client rectangle moved (and shrunk if need be) into the available area of
// the screen it overlaps most (the first one when it overlaps none), leaving `frameTop`
// pixels above it for the title bar. With no screens the rectangle comes back as given.
QRect keepOnScreens(const QRect &client, const QList<QRect> &available, int frameTop = 32);
// The same over the screens of the running desktop.
QRect keepOnScreens(const QRect &client);
// The available area of the desktop's screen that a client rectangle overlaps most (the
// primary screen's when it overlaps none); null with no screens.
QRect availableAreaFor(const QRect &client);
// The frame a window's client area needs around it on the screen: the window manager's
// title bar and borders once the window was shown, else those of another shown window of
// the program, else room for them (32 pixels above, 2 on the other edges).
QMargins frameAround(const QWidget *window);
// A window's client size brought within an available area that also holds its frame.
// Sizes that fit come back as given.
QSize fitWithinArea(const QSize &client, const QRect &available, const QMargins &frame = QMargins(2, 32, 2, 2));
// The window is shown on the screen (its native window is up; a window only being shown
// is not yet): the window manager has placed it.
bool isOnScreen(const QWidget *window);
// Places a window's client area at `topLeft`, moved where need be so that the window and
// its frame stay on the desktop's screens, and keeps its size. The position is that of
// the client area, as QWidget::geometry() reads it, so a place read with geometry() and
// given back here never moves the window.
void placeClient(QWidget *window, const QPoint &topLeft);

// A label that shows texts as plain text (texts come from files, peers and operators).
QLabel *plainLabel(const QString &text, const char *name = nullptr);

// A one-line plain label whose text never changes the layout around it: it asks for no
// width of its own, takes what the layout gives it and shows what does not fit cut with
// "…" (line breaks as blanks). text() is the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // What is shown at the label's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *e) override;
};
ElidedLabel *elidedLabel(const QString &text, const char *name = nullptr);

// A status bar of text panels addressed by index, each as wide as its text when there
// is room.
class PanelStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    PanelStatusBar(int panels, int width, QWidget *parent = nullptr);
    QString panelText(int i) const;
    void setPanelText(int i, const QString &text);
    int panelCount() const { return int(m_panels.size()); }

private:
    std::vector<QLabel *> m_panels;
};

} // namespace zvk
