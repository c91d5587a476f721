// The acceptance walk: the real program under a window manager (Xvfb with openbox), driven
// through the X server with xdotool as an operator would. The program starts with the
// grid's font size 18 stored, which its log grid's title row must be drawn in, and no
// window's place stored: the first places are seen, and leave the main window's controls
// in sight. The walk opens a log book through the browser, shows the stay-on-top windows
// (digital modes, cluster, the CAT panel against a rigctld it starts), then presses every entry of the
// table below and checks that what the entry opens has its title, is on the screen, is the
// top of the window manager's stacking order and has the focus; then closes it. Then, in a
// contest log (opened after the first log was scrolled sideways and searched: nothing of it
// stays), it checks that what the operator needs is in sight (scrolled into sight on
// the smaller screen) and texts are whole, and opens the QSL designer a few times. It runs
// on a 1280x1024 screen and on a 1024x768 one. After it, on a screen of its own, a QSL card
// is mailed to a local SMTP server that holds its reply while the operator leaves by
// "Salir": the mark is made when the log book opens at the next start.
//
// The program tells where its windows, named widgets and menu entries are, what of each
// widget its parents let show and what its views show, through the map it writes when
// ZVK_WIDGET_MAP is set; every press goes through the X server.
#include "printing/qsl/smtp_peer.h"
#include "support/child_process.h"
#include "support/logbook_fixtures.h"
#include "support/temp_folder.h"

#include "core/grid_file.h"
#include "core/log_columns.h"
#include "printing/qsl/qsl_log.h"
#include "platform/ini_file.h"
#include "platform/string_grid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <span>

namespace {

// ---- what the program shows -------------------------------------------------------------

struct Win
{
    qulonglong id = 0;
    QString name, title;
    QRect frame, client;
    QSize minimum;
    bool onTop = false;
};

struct Item
{
    qulonglong window = 0;
    QString name, text;
    QRect rect;
    bool enabled = true;
    QRect visible;   // the part its parents let show
    QStringList view; // a view's or scroll area's flags: "scrolls", "hbar", "vbar", "cut", "rows=N",
                      // and a table's "header=H", "headerfont=P", "font=P", "rowheight=N"

    // A view's flag "name=value" as a number; -1 where it has none.
    double viewValue(QStringView flag) const
    {
        for (const QString &f : view)
            if (f.startsWith(flag) && f.size() > flag.size() && f[flag.size()] == u'=')
                return f.mid(flag.size() + 1).toDouble();
        return -1;
    }
};

struct Map
{
    QList<Win> windows;
    QList<Item> widgets, actions;

    const Win *window(qulonglong id) const
    {
        for (const Win &w : windows)
            if (w.id == id)
                return &w;
        return nullptr;
    }
    const Win *windowTitled(const QString &title, const QString &name = {}) const
    {
        for (const Win &w : windows)
            if (w.title == title && (name.isEmpty() || w.name == name))
                return &w;
        return nullptr;
    }
    const Win *windowNamed(const QString &name) const
    {
        for (const Win &w : windows)
            if (w.name == name)
                return &w;
        return nullptr;
    }
    const Item *widget(const QString &window, const QString &name) const
    {
        const Win *w = windowNamed(window);
        for (const Item &i : widgets)
            if (w && i.window == w->id && i.name == name)
                return &i;
        return nullptr;
    }
    // A menu entry on screen, by its object name or, for menu-bar and submenu entries that
    // have none, by its text.
    const Item *action(const QString &nameOrText) const
    {
        for (const Item &i : actions)
            if (i.name == nameOrText || i.text == nameOrText)
                return &i;
        return nullptr;
    }
    QString describe(bool places = false) const
    {
        QStringList s;
        for (const Win &w : windows)
            s << QStringLiteral("%1 \"%2\"").arg(w.name, w.title)
                     + (places ? QStringLiteral(" at %1,%2 %3x%4").arg(w.frame.x()).arg(w.frame.y()).arg(w.frame.width()).arg(w.frame.height())
                               : QString());
        return s.join(QStringLiteral(", "));
    }
};

QRect rectOf(const QString &t)
{
    const QStringList p = t.split(u',');
    return p.size() == 4 ? QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()) : QRect();
}

Map readMap(const QString &file)
{
    Map m;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QStringList c = QString::fromUtf8(raw).split(u'\t');
        if (c.value(0) == u"window" && c.size() >= 8) {
            Win w;
            w.id = c[1].toULongLong();
            w.name = c[2];
            w.title = c[3];
            w.frame = rectOf(c[4]);
            w.client = rectOf(c[5]);
            const QStringList min = c[6].split(u'x');
            w.minimum = QSize(min.value(0).toInt(), min.value(1).toInt());
            w.onTop = c[7] == u"ontop";
            m.windows << w;
        } else if (c.value(0) == u"widget" && c.size() >= 5) {
            m.widgets << Item{c[1].toULongLong(), c[2], c[4], rectOf(c[3]), true, rectOf(c.value(5)),
                              c.value(6).split(u' ', Qt::SkipEmptyParts)};
        } else if (c.value(0) == u"action" && c.size() >= 6) {
            m.actions << Item{c[1].toULongLong(), c[2], c[4], rectOf(c[3]), c[5] == u"1", {}, {}};
        }
    }
    return m;
}

// Whole in sight: on the screen and clipped by no parent, so no scrolling is needed.
bool wholeInSight(const Item &i, QSize screen)
{
    return i.visible == i.rect && QRect(QPoint(0, 0), screen).contains(i.rect);
}

QString describeItem(const Item *i)
{
    if (!i)
        return QStringLiteral("(not on screen)");
    const auto r = [](const QRect &r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    return QStringLiteral("at %1, in sight %2 [%3]").arg(r(i->rect), r(i->visible), i->view.join(u' '));
}

// ---- the X server -------------------------------------------------------------------------

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<qulonglong> rootIds(const char *property)
{
    const QString out = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(property)});
    QList<qulonglong> ids;
    const int hash = out.indexOf(u'#');
    if (hash < 0)
        return ids;
    // (an empty list reads "window id # " with nothing after it)
    for (const QString &part : out.mid(hash + 1).split(u',', Qt::SkipEmptyParts))
        if (const qulonglong id = part.trimmed().toULongLong(nullptr, 16))
            ids << id;
    return ids;
}

// Starts openbox on the walk's X server; true once it manages the screen.
bool startOpenbox(QProcess &wm)
{
    wm.start(QStringLiteral("openbox"), {});
    if (!wm.waitForStarted())
        return false;
    QElapsedTimer t;
    t.start();
    while (rootIds("_NET_SUPPORTING_WM_CHECK").isEmpty() && t.elapsed() < 20000)
        QThread::msleep(100);
    return !rootIds("_NET_SUPPORTING_WM_CHECK").isEmpty();
}

// The program's environment in a walk: its own home and widget map, on the X server.
QProcessEnvironment programEnvironment(const QString &home, const QString &mapFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZVK_HOME"), home);
    env.insert(QStringLiteral("ZVK_WIDGET_MAP"), mapFile);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

qulonglong topOfStacking()
{
    const QList<qulonglong> ids = rootIds("_NET_CLIENT_LIST_STACKING");
    return ids.isEmpty() ? 0 : ids.last();
}

qulonglong activeWindow()
{
    const QList<qulonglong> ids = rootIds("_NET_ACTIVE_WINDOW");
    return ids.isEmpty() ? 0 : ids.first();
}

// Where the X server has placed a window's client area (after the window manager's move).
QPoint placedAt(qulonglong id)
{
    const QString out = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    const auto number = [&](const QString &label) {
        const int at = out.indexOf(label);
        return at < 0 ? -1 : out.mid(at + label.size()).section(u'\n', 0, 0).trimmed().toInt();
    };
    return {number(QStringLiteral("Absolute upper-left X:")), number(QStringLiteral("Absolute upper-left Y:"))};
}

// The program's map tells where the window manager has put the window (a map written
// between a show and the placement still gives the unplaced window).
bool mapTellsPlace(const Win &w)
{
    return w.client.topLeft() == placedAt(w.id);
}

bool viewable(qulonglong id)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)})
        .contains(QStringLiteral("IsViewable"));
}

void xdo(const QStringList &args)
{
    run(QStringLiteral("xdotool"), args);
}

// The pointer moves only through clickAt: a move to where it already is would make
// xdotool's --sync wait for a motion that never comes, so a second click on the same spot
// (a row picked, then the right button) clicks where the pointer stands.
std::optional<QPoint> &pointerAt()
{
    static std::optional<QPoint> pointer;
    return pointer;
}

void clickAt(const QPoint &p, int button = 1, int times = 1)
{
    const QStringList click{QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
                            QStringLiteral("--delay"), QStringLiteral("60"), QString::number(button)};
    if (pointerAt() == p) {
        xdo(click);
        return;
    }
    xdo(QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())} + click);
    pointerAt() = p;
}

// One key or a sequence of them separated by blanks ("alt+p a": the menu, then its entry).
void key(const QString &keys)
{
    xdo(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys.split(u' ', Qt::SkipEmptyParts));
}

// ---- the walk -----------------------------------------------------------------------------

class Walk
{
public:
    Walk(const QString &mapFile, QSize screen) : m_mapFile(mapFile), m_screen(screen) {}

    Map map() const { return readMap(m_mapFile); }

    // Waits until `ready` holds over a fresh map: up to 30 s, so a loaded machine only
    // slows the walk (a wait that holds at once costs nothing).
    std::optional<Map> waitFor(const std::function<bool(const Map &)> &ready, int ms = 30000) const
    {
        QElapsedTimer t;
        t.start();
        do {
            Map m = map();
            if (ready(m))
                return m;
            QThread::msleep(100);
        } while (t.elapsed() < ms);
        return std::nullopt;
    }

    // Presses a path: "menu:A>B>C" (menu-bar entry, then entries by name or text),
    // "button:Window/Widget", "popup:Window/Button>Entry" (a button that opens a menu),
    // "row:Window/Grid" (its first contact row picked), "context:Window/Grid>Entry" (that
    // row picked, then the right button),
    // "right:Window/Widget>Entry..." (the right button alone; no entry when it opens a
    // window itself), "key:Window/keys", "double:Window/List" (its first item double-clicked),
    // "sideways:Window/View" (the horizontal wheel turned over it until it scrolls). Empty
    // when pressed; otherwise what was missing.
    QString press(const QString &how) const
    {
        if (how.isEmpty()) // a row that only checks what is shown
            return {};
        // Several presses, one after the other ("button:Form11/RichEdit2 ; menu:...").
        if (how.contains(QStringLiteral(" ; "))) {
            for (const QString &one : how.split(QStringLiteral(" ; "), Qt::SkipEmptyParts))
                if (const QString r = press(one); !r.isEmpty())
                    return r;
            return {};
        }
        const int colon = how.indexOf(u':');
        const QString kind = how.left(colon);
        const QString rest = how.mid(colon + 1);
        if (kind == u"menu")
            return clickEntries(rest.split(u'>'));
        if (kind == u"minimise" || kind == u"restore") { // "minimise:Form1", then "restore:Form1"
            const Map now = map();
            const Win *w = now.windowNamed(rest);
            if (!w)
                return QStringLiteral("window %1 not shown").arg(rest);
            const qulonglong id = w->id;
            if (kind == u"minimise") {
                xdo({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(id)});
                return waitFor([&](const Map &) { return !viewable(id); }) ? QString() : QStringLiteral("%1 stayed shown").arg(rest);
            }
            // Asked without xdotool's --sync, which waits for the window to become the active
            // one and so sits out its own time-out here; the window is restored once it is
            // shown and the program's map tells where the window manager put it.
            xdo({QStringLiteral("windowactivate"), QString::number(id)});
            return waitFor([&](const Map &m) {
                       const Win *w = m.window(id);
                       return w && viewable(id) && mapTellsPlace(*w);
                   })
                ? QString()
                : QStringLiteral("%1 not shown again").arg(rest);
        }
        const QStringList parts = rest.split(u'>');
        const QString target = parts.first();
        const QString window = target.section(u'/', 0, 0);
        const QString widget = target.section(u'/', 1).section(u'=', 0, 0);
        if (kind == u"key") {
            const auto m = waitFor([&](const Map &m) { return m.windowNamed(window) != nullptr; });
            if (!m)
                return QStringLiteral("window %1 not shown").arg(window);
            activate(m->windowNamed(window)->id);
            // A sequence ("alt+p a"): each key after the menu the one before opened.
            const QStringList keys = widget.split(u' ', Qt::SkipEmptyParts);
            for (int i = 0; i < keys.size(); ++i) {
                const qsizetype before = map().windows.size();
                key(keys[i]);
                if (i + 1 < keys.size()
                    && !waitFor([&](const Map &m) { return m.windows.size() > before; }))
                    return QStringLiteral("%1 opened no menu").arg(keys[i]);
            }
            return {};
        }
        auto m = waitFor([&](const Map &m) { return m.widget(window, widget) != nullptr; });
        if (!m)
            return QStringLiteral("%1 of %2 not on screen").arg(widget, window);
        // A window the walk dragged aside earlier is brought back whole onto the screen.
        if (!QRect(QPoint(0, 0), m_screen).contains(m->widget(window, widget)->rect)) {
            xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(m->widget(window, widget)->window),
                 QStringLiteral("0"), QStringLiteral("30")});
            const QRect was = m->widget(window, widget)->rect;
            m = waitFor([&](const Map &m) { const Item *i = m.widget(window, widget); return i && i->rect != was; }, 3000);
            if (!m)
                m = map();
            if (!m->widget(window, widget))
                return QStringLiteral("%1 of %2 not on screen").arg(widget, window);
        }
        const QRect r = m->widget(window, widget)->rect;
        const qulonglong owner = m->widget(window, widget)->window;
        // Over the first contact row of a grid: the middle of the row below its title row, as
        // tall as the grid's font makes them (30 pixels down where the map tells neither).
        const Item *view = m->widget(window, widget);
        const int titleRow = int(view->viewValue(u"header")), rowHeight = int(view->viewValue(u"rowheight"));
        const QPoint contactRow(r.left() + std::min(60, r.width() / 2),
                                titleRow >= 0 && rowHeight > 0 ? r.top() + titleRow + 2 + rowHeight / 2
                                                               : r.top() + std::min(30, r.height() / 2));
        uncover(kind == u"context" || kind == u"row" ? contactRow : r.center(), owner);
        if (kind == u"button") {
            clickAt(r.center());
            return {};
        }
        if (kind == u"row") { // "row:Window/Grid": the first contact row picked
            clickAt(contactRow);
            return {};
        }
        if (kind == u"type") { // "type:Window/Widget=text": clicked, then the text typed into it
            clickAt(r.center());
            xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), target.section(u'=', 1)});
            return {};
        }
        if (kind == u"popup") { // a button that opens a menu
            clickAt(r.center());
            return clickEntries(parts.mid(1), false);
        }
        if (kind == u"context") {
            clickAt(contactRow); // the row is picked first, as an operator does
            clickAt(contactRow, 3);
            return clickEntries(parts.mid(1), false);
        }
        if (kind == u"right") {
            clickAt(r.center(), 3);
            return clickEntries(parts.mid(1), false);
        }
        if (kind == u"double") { // a list's first item, double-clicked
            clickAt(r.topLeft() + QPoint(30, 8), 1, 2);
            return {};
        }
        if (kind == u"sideways") { // the horizontal wheel turned over a view until it scrolls
            for (int turn = 0; turn < 20; ++turn) {
                clickAt(contactRow, 7);
                if (waitFor([&](const Map &m) { const Item *i = m.widget(window, widget); return i && i->viewValue(u"left") > 0; }, 3000))
                    return {};
            }
            return QStringLiteral("%1 of %2 does not scroll sideways: %3").arg(widget, window, describeItem(map().widget(window, widget)));
        }
        return QStringLiteral("unknown kind %1").arg(kind);
    }

    // Brings a widget whole into sight as an operator would: the wheel turned over the
    // scroll area that holds it (at the area's own left edge, over no control that would
    // take the wheel) until it is whole. Empty when it is; otherwise what was seen.
    QString reveal(const QString &window, const QString &widget) const
    {
        for (int turn = 0; turn < 40; ++turn) {
            const Map m = map();
            const Item *i = m.widget(window, widget);
            if (!i)
                return QStringLiteral("%1 of %2 not on screen").arg(widget, window);
            if (wholeInSight(*i, m_screen))
                return {};
            // The narrowest scroll area across it that has something out of sight.
            const Item *area = nullptr;
            for (const Item &a : m.widgets)
                if (a.window == i->window && &a != i && a.view.contains(QStringLiteral("scrolls"))
                    && a.rect.left() <= i->rect.left() && a.rect.right() >= i->rect.right()
                    && (!area || area->rect.contains(a.rect)))
                    area = &a;
            if (!area)
                return QStringLiteral("%1 is cut and no scroll area holds it: %2").arg(widget, describeItem(i));
            const QRect seen = area->visible & QRect(QPoint(0, 0), m_screen);
            const bool up = i->rect.top() < seen.top();
            const QRect was = i->rect;
            const QPoint at(seen.left() + 1, seen.center().y());
            uncover(at, i->window); // (a stay-on-top window over it is moved aside)
            clickAt(at, up ? 4 : 5);
            if (!waitFor([&](const Map &m) { const Item *n = m.widget(window, widget); return n && n->rect != was; }))
                return QStringLiteral("the wheel over %1 does not bring %2 into sight: %3").arg(area->name, widget, describeItem(i));
        }
        return QStringLiteral("%1 not brought into sight").arg(widget);
    }

    // Closes, as the window manager does, every window a row left open but the main
    // window and the stay-on-top windows the walk keeps shown.
    void closeLeftovers() const
    {
        static const QStringList kept = {QStringLiteral("Form1"), QStringLiteral("Form11"), QStringLiteral("Form13"),
                                         QStringLiteral("Form33")};
        for (int round = 0; round < 4; ++round) {
            const Map m = map();
            const Win *left = nullptr;
            for (const Win &w : m.windows)
                if (!kept.contains(w.name) && !w.name.startsWith(u"PopupMenu") && w.title != QString())
                    left = &w;
            if (!left) {
                for (const Win &w : m.windows)
                    if (!kept.contains(w.name)) { // an open menu
                        key(QStringLiteral("Escape"));
                        break;
                    }
                return;
            }
            const qulonglong id = left->id;
            activate(id);
            key(round % 2 ? QStringLiteral("alt+F4") : QStringLiteral("Escape"));
            waitFor([&](const Map &m) { return m.window(id) == nullptr; }, 3000);
        }
    }

    // A stay-on-top window over the point the walk is about to click is moved below it,
    // as an operator would drag it aside (it stays shown and on top).
    void uncover(const QPoint &p, qulonglong target) const
    {
        const Map m = map();
        for (const Win &w : m.windows)
            if (w.onTop && w.id != target && w.frame.contains(p))
                xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(w.id),
                     QString::number(std::max(0, w.frame.x())), QString::number(p.y() + 40)});
    }

    void activate(qulonglong id) const
    {
        xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)});
    }

    // The window `title` (of object `name` when given) is shown, on screen, on top of the
    // stacking order and focused; empty when so, else what was found.
    QString checkOnTop(const QString &title, const QString &name, qulonglong *id) const
    {
        QString found;
        const auto m = waitFor([&](const Map &m) {
            const Win *w = m.windowTitled(title, name);
            if (!w) {
                found = QStringLiteral("no window \"%1\" among: %2").arg(title, m.describe(true));
                return false;
            }
            const Win *top = m.window(topOfStacking());
            const Win *active = m.window(activeWindow());
            // The connecting box (Form43) stands over the window whose request it shows,
            // without taking the focus from it.
            const bool boxOverIt = top && top->name == QLatin1String("Form43") && active == w;
            if ((top != w && !boxOverIt) || active != w) {
                found = QStringLiteral("\"%1\" is shown but the top is %2 and the focus is on %3 (%4)")
                            .arg(title, top ? QLatin1Char('"') + top->title + QLatin1Char('"') : QStringLiteral("another window"),
                                 active ? QLatin1Char('"') + active->title + QLatin1Char('"') : QStringLiteral("no window of the program"),
                                 m.describe(true));
                return false;
            }
            if (!viewable(w->id)) {
                found = QStringLiteral("\"%1\" is not viewable").arg(title);
                return false;
            }
            const QRect screen(QPoint(0, 0), m_screen);
            // (openbox's frame may start a pixel left of the screen)
            if (w->frame.top() < 0 || w->frame.left() < -2 || !screen.intersects(w->client)) {
                found = QStringLiteral("\"%1\" has its title bar off the screen (frame at %2,%3)")
                            .arg(title).arg(w->frame.x()).arg(w->frame.y());
                return false;
            }
            return true;
        });
        if (!m)
            return found;
        *id = m->windowTitled(title, name)->id;
        return {};
    }

    // Closes a window: "escape", "alt+F4" (the window manager's close) or a button
    // "button:Window/Widget"; waits until it is gone.
    QString close(qulonglong id, const QString &how) const
    {
        if (how.startsWith(u"button:")) {
            const QString r = press(how);
            if (!r.isEmpty())
                return r;
        } else {
            activate(id);
            key(how == u"escape" ? QStringLiteral("Escape") : how);
        }
        if (!waitFor([&](const Map &m) { return m.window(id) == nullptr; }))
            return QStringLiteral("it stayed open after %1").arg(how);
        return {};
    }

private:
    QString clickEntries(const QStringList &path, bool fromBar = true) const
    {
        for (int i = 0; i < path.size(); ++i) {
            const QString entry = path[i];
            if (fromBar && i == 0) {
                // The menu bar's entry, with the main window made active first.
                const auto m = waitFor([](const Map &m) { return m.windowNamed(QStringLiteral("Form1")) != nullptr; });
                if (!m)
                    return QStringLiteral("no main window");
                activate(m->windowNamed(QStringLiteral("Form1"))->id);
            }
            const auto m = waitFor([&](const Map &m) { return m.action(entry) != nullptr; });
            if (!m)
                return QStringLiteral("menu entry %1 not on screen").arg(entry);
            const Item *a = m->action(entry);
            if (fromBar && i == 0)
                uncover(a->rect.center(), a->window);
            if (!a->enabled)
                return QStringLiteral("menu entry %1 is disabled").arg(entry);
            clickAt(a->rect.center());
        }
        return {};
    }

    QString m_mapFile;
    QSize m_screen;
};

// One entry of the walk: how to press it, what it opens and how that is closed.
struct Row
{
    const char *entry; // as the operator names it
    const char *press;
    const char *title;
    const char *window; // object name when the title alone is ambiguous
    const char *close;
    const char *typed = ""; // keys typed into it once it is on top (before the close)
    // "Window/Widget=text": what a widget shows once it is closed; "still:Window": the
    // window stands where it stood; sight:, whole:, uncut: (see checkShown), checked
    // before the window is closed. Several separated by " ; ".
    const char *shows = "";
};

// The main window's table (menus, toolbar, the grid's and the options menus), then the
// windows' own entries. Closed by Escape unless said otherwise.
const Row kRows[] = {
    {"General > Abrir/Crear", "menu:&General>AbrirCrear1", "Abrir Libro de Guardia", "", "escape"},
    {"toolbar Seleccionar libro de guardia", "button:Form1/SpeedButton3", "Abrir Libro de Guardia", "", "escape"},
    {"General > Estación", "menu:&General>Estacion1", "Información de la Estación", "", "button:Form3/BitBtn1"},
    {"toolbar Configuración del Operador", "button:Form1/SpeedButton4", "Información de la Estación", "", "button:Form3/BitBtn1"},
    {"General > Conexiones > Acceso eQSL", "menu:&General>&Conexiones>AccesoeQSL1", "Acceso a eQSL", "", "escape"},
    {"General > Conexiones > Acceso ZVK", "menu:&General>&Conexiones>AccesoZVK1", "Acceso Remoto ZVK", "", "escape"},
    {"General > Correo", "menu:&General>Correo1", "Configuración Correo", "", "escape"},
    {"General > Configurar CAT", "menu:&General>ConfigurarCAT1", "Transceptor", "Form12", "escape"},
    {"General > Salir (answered No)", "menu:&General>Salir1", "ZVK Desktop", "", "escape"},
    {"Procesar Log > Importar ADIF", "menu:&Procesar Log>ImportarADIF2", "Importar ADIF al log", "", "escape"},
    {"Procesar Log > Importar Cabrillo", "menu:&Procesar Log>ImportarCabrillo2", "Importar cabrillo", "", "escape"},
    {"Procesar Log > Exportar Log", "menu:&Procesar Log>ExportarLog1", "Exportar Log", "", "escape"},
    {"Procesar Log > Imprimir Log", "menu:&Procesar Log>ImprimirLog1", "Imprimir Log", "", "escape"},
    // First shown (no place stored): whole on the screen, its key strip and F12 in sight.
    {"Modos Digitales > Mostrar", "menu:&Modos Digitales>Mostrar1", "Modos digitales", "", "", "",
     "sight:Form11/CeldaZVK ; sight:Form11/CeldaF12"},
    {"Modos Digitales > Macros", "menu:&Modos Digitales>Macros1", "Configuración de Macros", "Form14", "alt+F4"},
    {"Modos Digitales > Configuración", "menu:&Modos Digitales>Configuracion1", "Transceptor", "Form12", "escape"},
    {"Herramientas > Confirmar/PrintQSL (its box over it)", "menu:&Herramientas>ConfirmarPrintQSL1", "ZVK Desktop", "", "escape"},
    {"Herramientas > Control de Entidades DXCC", "menu:&Herramientas>ControldeEntidadesDXCC1", "Control DXCC", "", "escape"},
    {"Herramientas > Control de Divisiones CB", "menu:&Herramientas>ControldeDivisionesCB1", "", "Form35", "escape"},
    {"Herramientas > Copia de Seguridad en Disco > Crear",
     "menu:&Herramientas>CopiadeSeguridadenDisco1>CrearCopiadeSeguridaddetodo1", "Guardar Copia de Seguridad", "", "escape"},
    {"Herramientas > Copia de Seguridad en Disco > Recuperar",
     "menu:&Herramientas>CopiadeSeguridadenDisco1>RecuperarCopiadeSeguridad1", "Abrir Copia de Seguridad Guardada en Disco", "",
     "escape"},
    {"Herramientas > Zorevevir Urori > Control", "menu:&Herramientas>Zorevevir Urori>Control1",
     "Panel de Control de Promoción de la Radio", "", "alt+F4"},
    {"Herramientas > Zorevevir Urori > Pantalla", "menu:&Herramientas>Zorevevir Urori>Pantalla1",
     "Pantalla de Promoción de la Radio", "", "alt+F4"},
    // First shown: the main window's controls and the log's first columns stay in sight.
    {"Herramientas > Etiquetas > Abrir Etiquetado", "menu:&Herramientas>Etiquetas1>AbrirEtiquetado1",
     "Cola de Impresión de Etiquetas", "", "alt+F4", "", "clear:Form28"},
    {"toolbar Cola Impresión de etiquetas > Abrir Cola", "popup:Form1/SpeedButton9>AbrirColadeImpresin1",
     "Cola de Impresión de Etiquetas", "", "alt+F4"},
    {"Herramientas > DX Spider CLúster", "menu:&Herramientas>DXSpiderCluster1", "DX Clúster", "", "", "", "clear:Form33"},
    {"Herramientas > Locator Calculator", "menu:&Herramientas>LocatorCalculator1", "Locator Calculator 1.0", "", "escape"},
    {"Ayuda > Acerca de...", "menu:Ayuda>Acercade1", "ZVK Desktop", "Form16", "escape"},
    {"toolbar Modos Digitales", "button:Form1/SpeedButton5", "Modos digitales", "", ""},
    {"toolbar Control del Transceptor", "button:Form1/SpeedButton6", "Transceptor", "Form13", "", "", "clear:Form13"},
    {"toolbar DX Spider Clúster", "button:Form1/SpeedButton11", "DX Clúster", "", ""},
    {"toolbar eQSL", "button:Form1/SpeedButton2", "Panel de eQSL", "", "escape"},
    {"cluster window shown again by its toolbar button", "button:Form1/SpeedButton11", "DX Clúster", "", ""},
    // The cluster and the CAT panel open, the operator typing in the digital-modes window
    // before going back to the main window: what opens comes above all of them.
#define ZVK_AFTER_DIGITAL "button:Form11/RichEdit2 ; "
    {"after digital modes: General > Estación", ZVK_AFTER_DIGITAL "menu:&General>Estacion1", "Información de la Estación", "",
     "button:Form3/BitBtn1"},
    {"after digital modes: Procesar Log > Exportar Log", ZVK_AFTER_DIGITAL "menu:&Procesar Log>ExportarLog1", "Exportar Log", "",
     "escape"},
    {"after digital modes: General > Abrir/Crear", ZVK_AFTER_DIGITAL "menu:&General>AbrirCrear1", "Abrir Libro de Guardia", "",
     "escape"},
    {"after digital modes: Modos Digitales > Macros", ZVK_AFTER_DIGITAL "menu:&Modos Digitales>Macros1",
     "Configuración de Macros", "Form14", "alt+F4"},
    {"after digital modes: Control de Entidades DXCC", ZVK_AFTER_DIGITAL "menu:&Herramientas>ControldeEntidadesDXCC1",
     "Control DXCC", "", "escape"},
    {"after digital modes: Control de Divisiones CB", ZVK_AFTER_DIGITAL "menu:&Herramientas>ControldeDivisionesCB1", "",
     "Form35", "escape"},
    {"after digital modes: Copia de Seguridad en Disco > Crear",
     ZVK_AFTER_DIGITAL "menu:&Herramientas>CopiadeSeguridadenDisco1>CrearCopiadeSeguridaddetodo1",
     "Guardar Copia de Seguridad", "", "escape"},
    {"after digital modes: Copia de Seguridad en Disco > Recuperar",
     ZVK_AFTER_DIGITAL "menu:&Herramientas>CopiadeSeguridadenDisco1>RecuperarCopiadeSeguridad1",
     "Abrir Copia de Seguridad Guardada en Disco", "", "escape"},
    {"after digital modes: Locator Calculator", ZVK_AFTER_DIGITAL "menu:&Herramientas>LocatorCalculator1",
     "Locator Calculator 1.0", "", "escape"},
    {"after digital modes: Acerca de...", ZVK_AFTER_DIGITAL "menu:Ayuda>Acercade1", "ZVK Desktop", "Form16", "escape"},
    {"after digital modes: toolbar eQSL", ZVK_AFTER_DIGITAL "button:Form1/SpeedButton2", "Panel de eQSL", "", "escape"},
    {"after digital modes: General > Configurar CAT", ZVK_AFTER_DIGITAL "menu:&General>ConfigurarCAT1", "Transceptor",
     "Form12", "escape"},
    {"after digital modes: grid menu > Eliminar QSO (answered No)",
     ZVK_AFTER_DIGITAL "context:Form1/StringGrid1View>ImportarCabrillo1", "ZVK Desktop", "", "escape"},
    {"after digital modes: General > Salir (answered No)", ZVK_AFTER_DIGITAL "menu:&General>Salir1", "ZVK Desktop", "",
     "escape"},
#undef ZVK_AFTER_DIGITAL
    // The main window minimised and restored: the windows beside it stay where they stand.
    {"main window minimised", "minimise:Form1", "", "", ""},
    {"main window restored: the cluster and the CAT panel stay put", "restore:Form1", "", "", "", "",
     "still:Form33 ; still:Form13"},
    // Alt+A adds the contact typed (the first press; the help menu does not take it).
    {"Alt+A adds the contact", "type:Form1/Edit1=EA3XYZ ; key:Form1/alt+a", "", "", "", "", "Form1/Label37=3"},
    // The grid's menu, over a contact.
    {"grid menu > Editar QSO", "context:Form1/StringGrid1View>ImportarADIF1", "Editar Contacto", "", "alt+F4"},
    {"grid menu > Eliminar QSO (answered No)", "context:Form1/StringGrid1View>ImportarCabrillo1", "ZVK Desktop", "", "escape"},
    {"grid menu > Ver Columnas en el Log", "context:Form1/StringGrid1View>VerColumnasenelLog1", "Columnas visibles", "", "escape"},
    {"grid menu > Confirmar/Imprimir QSL (its box over it)", "context:Form1/StringGrid1View>ConfirmarImprimirQSL1",
     "ZVK Desktop", "", "escape"},
    {"grid menu > Enviar a Cola de Impresión", "context:Form1/StringGrid1View>EnviaraColadeImpresion1",
     "Cola de Impresión de Etiquetas", "", "alt+F4"},
    // The label and options menus of the toolbar.
    {"toolbar Etiquetas > Etiquetar todo el libro actual", "popup:Form1/SpeedButton9>Etiquetartodoellibroactual2",
     "Cola de Impresión de Etiquetas", "", "alt+F4"},
    {"toolbar Etiquetas > Limpiar Cola de Impresión", "popup:Form1/SpeedButton9>LimiparColadeImpresin1",
     "Cola de Impresión de Etiquetas", "", "alt+F4"},
    {"toolbar Adicional > Enviar eQSL (no account: its box)", "popup:Form1/SpeedButton8>EnviareQSL1", "ZVK Desktop", "",
     "escape"},
    // The menus by their keys, as the entries' underlined letters give them.
    {"keys Alt+G E (General > Estación)", "key:Form1/alt+g e", "Información de la Estación", "", "button:Form3/BitBtn1"},
    {"keys Alt+P A (Procesar Log > Importar ADIF)", "key:Form1/alt+p a", "Importar ADIF al log", "", "escape"},
    {"keys Alt+P M (Procesar Log > Importar Cabrillo)", "key:Form1/alt+p m", "Importar cabrillo", "", "escape"},
    {"keys Alt+P E (Procesar Log > Exportar Log)", "key:Form1/alt+p e", "Exportar Log", "", "escape"},
    {"keys Alt+M A (Modos Digitales > Macros)", "key:Form1/alt+m a", "Configuración de Macros", "Form14", "alt+F4"},
    // The digital-modes window's own entries: a macro's right button.
    {"digital modes: right button on macro 1", "right:Form11/SpeedButton1", "Configuración de Macros", "Form14", "alt+F4"},
    // A memory's menu: the frequency typed into "Frecuencia" lands on the memory's button.
    {"digital modes: memory M2 > Editar (14070 typed, Return)", "right:Form11/Button3>&Editar", "Frecuencia", "Form39",
     "Return", "1 4 0 7 0", "Form11/Button3=14070"},
    {"digital modes: empty memory M3 pressed (7070 typed, Return)", "button:Form11/Button4", "Frecuencia", "Form39",
     "Return", "7 0 7 0", "Form11/Button4=7070"},
};

// The log book open before the contest log, scrolled sideways and searched.
const Row kBeforeContestRows[] = {
    {"the first log scrolled sideways and searched", "sideways:Form1/StringGrid1View ; type:Form1/Edit6=EA", "", "", ""},
};

// In a contest log (seven bands, long calls first), what the operator needs is in sight.
const Row kContestRows[] = {
    {"contest log opened: nothing of the last log is shown, its first columns are in sight", "", "", "", "", "",
     "unscrolled:Form1/StringGrid1View ; empty:Form1/ListBox1 ; Form1/StatusPanel5="},
    {"contest log: Modo, Inter., Añadir QSO and the whole score table in sight", "", "", "", "", "",
     "sight:Form1/ComboBox2 ; sight:Form1/Edit5 ; sight:Form1/SpeedButton1 ; sight:Form1/StringGrid2View ; "
     "whole:Form1/StringGrid2View"},
    {"contest log: the search list shows a long call whole (a short one listed after it)", "type:Form1/Edit6=EA", "", "", "", "", "uncut:Form1/ListBox1"},
    {"contest log: the label queue shows a long call whole", "context:Form1/StringGrid1View>EnviaraColadeImpresion1",
     "Cola de Impresión de Etiquetas", "", "alt+F4", "", "uncut:Form28/StringGrid1 ; uncut:Form28/StringGrid3"},
    {"contest log: the earlier contacts of a long call show it whole and close on Escape",
     "type:Form1/Edit6=EA8 ; double:Form1/ListBox1", "", "Form17", "escape", "", "uncut:Form17/StringGrid1View"},
};

// The QSL designer closed and opened again twice: it comes back where it stood,
// with its buttons in sight (on a 768-pixel screen too). The walk's home has no card
// picture, so a box saying so comes first each time: the designer shows once the box is
// answered, and is looked at then.
#define ZVK_DESIGNER_BUTTONS \
    "sight:Form44/Button1 ; sight:Form44/Button2 ; sight:Form44/Button3 ; sight:Form44/Button4 ; " \
    "sight:Form44/Button5 ; sight:Form44/Button6"
const Row kDesignerRows[] = {
    {"Herramientas > Confirmar/PrintQSL: the designer", "menu:&Herramientas>ConfirmarPrintQSL1", "ZVK Desktop", "", "escape", "",
     "placed:Form44 ; uncovered:Form45/Card ; " ZVK_DESIGNER_BUTTONS},
    {"the designer opened again stands where it stood (2nd)", "menu:&Herramientas>ConfirmarPrintQSL1", "ZVK Desktop", "",
     "escape", "", "again:Form44 ; " ZVK_DESIGNER_BUTTONS},
    {"the designer opened again stands where it stood (3rd)", "menu:&Herramientas>ConfirmarPrintQSL1", "ZVK Desktop", "",
     "escape", "", "again:Form44 ; " ZVK_DESIGNER_BUTTONS},
};
#undef ZVK_DESIGNER_BUTTONS

// Where a window stood when a row last saw it placed (its client area's corner), for "again:".
QMap<QString, QPoint> &lastPlaces()
{
    static QMap<QString, QPoint> places;
    return places;
}

std::optional<QPoint> lastPlace(const QString &window)
{
    const auto at = lastPlaces().constFind(window);
    return at == lastPlaces().cend() ? std::nullopt : std::optional<QPoint>(*at);
}

// What a row checks in the windows it leaves shown (before they are closed):
// "sight:Window/Widget": the widget whole in sight, without scrolling on a screen of
// 1280x1024 or more, brought into sight by the wheel on a smaller one;
// "whole:Window/View": the view shows all its rows and columns, no text cut and no scroll
// bar; "uncut:Window/View": no text it shows is cut; "clear:Window": the window's place on
// the screen covers none of the main window's controls; "uncovered:Window/Widget": no
// window above it lies over the widget; "unscrolled:Window/View": the view shows its first
// columns; "empty:Window/View": it lists nothing. Empty when so; otherwise what was seen.
QString checkShown(const Walk &walk, const QString &check, QSize screen)
{
    const QString kind = check.section(u':', 0, 0), target = check.section(u':', 1);
    const QString window = target.section(u'/', 0, 0), widget = target.section(u'/', 1);
    if (kind == u"again" || kind == u"placed") {
        // Compared, and kept for the next "again:", once the map tells where the window
        // manager has framed and put the window.
        const std::optional<QPoint> was = kind == u"again" ? lastPlace(window) : std::nullopt;
        if (kind == u"again" && !was)
            return QStringLiteral("%1 was not seen before").arg(window);
        const auto m = walk.waitFor([&](const Map &m) {
            const Win *w = m.windowNamed(window);
            return w && viewable(w->id) && mapTellsPlace(*w) && (!was || w->client.topLeft() == *was);
        });
        if (m) {
            lastPlaces()[window] = m->windowNamed(window)->client.topLeft();
            return {};
        }
        if (!was)
            return QStringLiteral("%1 not shown where the map tells").arg(window);
        const Map now = walk.map();
        const Win *w = now.windowNamed(window);
        return QStringLiteral("%1 moved from %2,%3 to %4").arg(window).arg(was->x()).arg(was->y())
            .arg(w ? QStringLiteral("%1,%2 (the X server: %3,%4)").arg(w->client.x()).arg(w->client.y()).arg(placedAt(w->id).x()).arg(placedAt(w->id).y())
                   : QStringLiteral("(not shown)"));
    }
    if (kind == u"clear") {
        // The window's first place: whole on the screen and over none of what the operator
        // works with in the main window (its title bar and buttons, the sort pickers and the
        // clock, the entry panel and the search field, the log's first columns).
        QString seen;
        const auto m = walk.waitFor([&](const Map &m) {
            const Win *w = m.windowNamed(target);
            const Win *main = m.windowNamed(QStringLiteral("Form1"));
            if (!w || !main || !mapTellsPlace(*w)) {
                seen = QStringLiteral("%1 not placed yet").arg(target);
                return false;
            }
            // (openbox's border may run a few pixels past the edges)
            if (!QRect(QPoint(-2, 0), screen + QSize(4, 6)).contains(w->frame)) {
                seen = QStringLiteral("%1 runs off the screen: %2").arg(target, m.describe(true));
                return false;
            }
            QList<std::pair<QString, QRect>> kept{
                {QStringLiteral("the main window's title bar"),
                 QRect(main->frame.topLeft(), QPoint(main->frame.right(), main->client.top() - 1))}};
            for (const char *name : {"SpeedButton3", "SpeedButton4", "SpeedButton5", "SpeedButton6", "SpeedButton2",
                                     "SpeedButton8", "SpeedButton9", "SpeedButton11", "ComboBox4", "ComboBox5", "Label33",
                                     "Panel3", "Edit6"})
                if (const Item *i = m.widget(QStringLiteral("Form1"), QString::fromLatin1(name)))
                    kept << std::pair{QString::fromLatin1(name), i->visible};
            if (const Item *grid = m.widget(QStringLiteral("Form1"), QStringLiteral("StringGrid1View")))
                kept << std::pair{QStringLiteral("the log's first columns"),
                                  QRect(grid->visible.topLeft(), QSize(std::min(160, grid->visible.width()), grid->visible.height()))};
            for (const auto &[what, r] : kept)
                if (w->frame.intersects(r)) {
                    seen = QStringLiteral("%1 (frame at %2,%3 %4x%5) covers %6").arg(target).arg(w->frame.x()).arg(w->frame.y())
                               .arg(w->frame.width()).arg(w->frame.height()).arg(what);
                    return false;
                }
            return true;
        });
        return m ? QString() : seen;
    }
    if (kind == u"uncovered") {
        // No window of the program above the widget's window (in the window manager's
        // stacking order) lies over the widget.
        QString seen;
        const auto m = walk.waitFor([&](const Map &m) {
            const Item *i = m.widget(window, widget);
            if (!i) {
                seen = QStringLiteral("%1 of %2 not on screen").arg(widget, window);
                return false;
            }
            const QList<qulonglong> stacking = rootIds("_NET_CLIENT_LIST_STACKING");
            const qsizetype own = stacking.indexOf(i->window);
            if (own < 0) {
                seen = QStringLiteral("%1 not in the stacking order").arg(window);
                return false;
            }
            for (qsizetype above = own + 1; above < stacking.size(); ++above)
                if (const Win *w = m.window(stacking[above]); w && w->frame.intersects(i->visible)) {
                    seen = QStringLiteral("%1 of %2 (%3) is covered by %4 \"%5\" at %6,%7 %8x%9")
                               .arg(widget, window, describeItem(i), w->name, w->title)
                               .arg(w->frame.x()).arg(w->frame.y()).arg(w->frame.width()).arg(w->frame.height());
                    return false;
                }
            return true;
        });
        return m ? QString() : seen;
    }
    if (kind == u"unscrolled" || kind == u"empty") {
        const auto holds = [&](const Item &i) {
            return kind == u"empty" ? i.viewValue(u"rows") == 0 : i.viewValue(u"left") <= 0;
        };
        if (walk.waitFor([&](const Map &m) { const Item *i = m.widget(window, widget); return i && holds(*i); }))
            return {};
        return QStringLiteral("%1 %2: %3").arg(widget, kind == u"empty" ? QStringLiteral("is not empty") : QStringLiteral("is scrolled sideways"),
                                                describeItem(walk.map().widget(window, widget)));
    }
    if (kind == u"sight") {
        if (screen.width() < 1280 || screen.height() < 1024)
            if (const QString r = walk.reveal(window, widget); !r.isEmpty())
                return r;
        if (walk.waitFor([&](const Map &m) { const Item *i = m.widget(window, widget); return i && wholeInSight(*i, screen); }))
            return {};
        return QStringLiteral("%1 not whole in sight: %2").arg(widget, describeItem(walk.map().widget(window, widget)));
    }
    const auto shows = [&](const Item &i) {
        if (i.viewValue(u"rows") < 1 || i.view.contains(QStringLiteral("cut")))
            return false;
        return kind == u"uncut"
               || !(i.view.contains(QStringLiteral("scrolls")) || i.view.contains(QStringLiteral("hbar")) || i.view.contains(QStringLiteral("vbar")));
    };
    if (walk.waitFor([&](const Map &m) { const Item *i = m.widget(window, widget); return i && shows(*i); }))
        return {};
    return QStringLiteral("%1 does not show its rows whole: %2").arg(widget, describeItem(walk.map().widget(window, widget)));
}

bool isShownCheck(const QString &check)
{
    for (const char *kind : {"sight:", "whole:", "uncut:", "again:", "placed:", "clear:", "uncovered:", "unscrolled:", "empty:"})
        if (check.startsWith(QLatin1String(kind)))
            return true;
    return false;
}

// Opens a log book through the browser: picks it (the first one listed, then Down to
// the one named) and presses "&Abrir Log".
void openLogBookThroughBrowser(const Walk &walk, const QString &where, const QString &file)
{
    ASSERT_EQ(walk.press(QStringLiteral("menu:&General>AbrirCrear1")), QString());
    qulonglong browser = 0;
    ASSERT_EQ(walk.checkOnTop(QStringLiteral("Abrir Libro de Guardia"), {}, &browser), QString());
    const auto chosen = [](const Map &m) {
        const Item *list = m.widget(QStringLiteral("Form19"), QStringLiteral("ListBox1"));
        return list ? list->text : QString();
    };
    // The list is filled and the window placed as it shows; a click that came before
    // either is made again until an entry is chosen.
    bool picked = false;
    for (int attempt = 0; attempt < 5 && !picked; ++attempt) {
        const auto m = walk.waitFor([](const Map &m) { return m.widget(QStringLiteral("Form19"), QStringLiteral("ListBox1")); });
        ASSERT_TRUE(m);
        const QRect list = m->widget(QStringLiteral("Form19"), QStringLiteral("ListBox1"))->rect;
        clickAt(list.topLeft() + QPoint(30, 8));
        picked = walk.waitFor([&](const Map &m) { return !chosen(m).isEmpty(); }, 10000).has_value();
    }
    for (int down = 0; down < 5 && picked && chosen(walk.map()) != file; ++down) {
        const QString was = chosen(walk.map());
        key(QStringLiteral("Down"));
        picked = walk.waitFor([&](const Map &m) { return chosen(m) != was; }).has_value();
    }
    ASSERT_TRUE(picked && chosen(walk.map()) == file)
        << where.toStdString() << "the log book " << file.toStdString() << " could not be chosen in the browser: "
        << walk.map().describe().toStdString();
    ASSERT_EQ(walk.press(QStringLiteral("button:Form19/SpeedButton1")), QString());
    const QString name = file.section(u'.', 0, 0);
    ASSERT_TRUE(walk.waitFor([&](const Map &m) {
        const Win *w = m.windowNamed(QStringLiteral("Form1"));
        return w && w->title.contains(name) && !m.windowNamed(QStringLiteral("Form19"));
    })) << where.toStdString() << "the log book did not open: " << walk.map().describe().toStdString();
}

// The inner walk: runs inside the X server the outer test made (ZVK_WALK_SCREEN=WxH).
void walkInside(QSize screen)
{
    zvktest::TempFolder home;
    QDir(home.path()).mkpath(QStringLiteral("logs"));
    ASSERT_TRUE(zvktest::writeLogBook(home.file("logs/PASEO.zde"), {QStringLiteral("EA4ABC"), QStringLiteral("DL1XYZ")}));
    // A contest in seven bands, the widest titles of the band list among them.
    ASSERT_TRUE(zvktest::writeLogBook(home.file("logs/TORNEO.zde"), zvktest::contestSettings(QStringLiteral("TORNEO")),
                                      {{QStringLiteral("EA8/DL1ABCD/QRP"), QStringLiteral("160M")},
                                       {QStringLiteral("LY/EA4ABC/P"), QStringLiteral("70CM")},
                                       {QStringLiteral("DL1XYZ"), QStringLiteral("23CM")},
                                       {QStringLiteral("F5ABC"), QStringLiteral("13CM")},
                                       {QStringLiteral("G3ABC"), QStringLiteral("1.5CM")},
                                       {QStringLiteral("EA1XYZ"), QStringLiteral("80M")},
                                       {QStringLiteral("I2ABC"), QStringLiteral("10M")}}));

    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 rigPort = probe.serverPort();
    probe.close();
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 apiPort = probe.serverPort(); // the interface to other programs
    probe.close();
    QProcess rig;
    zvktest::dieWithTest(rig);
    rig.start(QStringLiteral("rigctld"), {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                                          QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(rigPort)});
    ASSERT_TRUE(rig.waitForStarted());

    {
        zvk::IniFile ini(home.file("config.ini"));
        for (const auto &[k, v] : {std::pair{"Callsign", "EA1ABC"}, {"Name", "Ana"}, {"Locator", "IN73aa"},
                                   {"Latitud", "43.021"}, {"Longitud", "-5.958"}, {"Transceiver", "2"},
                                   {"RigctldHost", "127.0.0.1"},
                                   {"TamanoGrid", "18"}, {"AltoGrid", "25"}}) // (the grid's font size 18 chosen before)
            // (no window's place is stored: the first places are what the walk sees)
            ini.write(QStringLiteral("section 1"), QString::fromLatin1(k), QString::fromLatin1(v));
        ini.write(QStringLiteral("section 1"), QStringLiteral("RigctldPort"), QString::number(rigPort));
        ini.write(QStringLiteral("section 1"), QStringLiteral("APISoloLocal"), QStringLiteral("TRUE"));
        ini.write(QStringLiteral("section 1"), QStringLiteral("APIPuertoTCP"), QString::number(apiPort));
        ini.write(QStringLiteral("section 1"), QStringLiteral("APIPuertoUDP"), QString::number(apiPort));
    }

    QProcess wm;
    zvktest::dieWithTest(wm);
    ASSERT_TRUE(startOpenbox(wm)) << "openbox did not start";

    const QString mapFile = home.file("widgets.map");
    QProcess program;
    zvktest::dieWithTest(program);
    program.setProcessEnvironment(programEnvironment(home.path(), mapFile));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(ZVK_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());

    Walk walk(mapFile, screen);
    const QString where = QStringLiteral("[%1x%2] ").arg(screen.width()).arg(screen.height());
    const auto mainShown = walk.waitFor([](const Map &m) {
        const Win *w = m.windowNamed(QStringLiteral("Form1"));
        return w && viewable(w->id);
    }, 90000);
    ASSERT_TRUE(mainShown) << where.toStdString() << "the main window did not appear: " << program.readAll().constData();
    // The program's map is written a moment after the window manager has placed the main
    // window: every click below is aimed by the map, so wait until it tells the placed window.
    ASSERT_TRUE(walk.waitFor([](const Map &m) {
        const Win *w = m.windowNamed(QStringLiteral("Form1"));
        return w && mapTellsPlace(*w);
    })) << where.toStdString() << "the map never told where the main window was placed";

    // Small screens: the main window fits, its title bar is reachable and it can be made
    // as small as the screen.
    {
        const Win *w = mainShown->windowNamed(QStringLiteral("Form1"));
        EXPECT_GE(w->frame.top(), 0) << where.toStdString() << "main window's title bar above the screen";
        EXPECT_LE(w->frame.right(), screen.width() - 1) << where.toStdString() << "main window runs off the right";
        EXPECT_LE(w->minimum.width(), screen.width()) << where.toStdString();
        EXPECT_LE(w->minimum.height(), screen.height()) << where.toStdString();
    }

    // At first start the entry panel is whole in sight, on either screen.
    EXPECT_TRUE(walk.waitFor([&](const Map &m) {
        const Item *i = m.widget(QStringLiteral("Form1"), QStringLiteral("Panel3"));
        return i && wholeInSight(*i, screen);
    })) << where.toStdString() << "at first start the entry panel is cut: "
        << describeItem(walk.map().widget(QStringLiteral("Form1"), QStringLiteral("Panel3"))).toStdString();

    const auto openLogBook = [&](const QString &file) { openLogBookThroughBrowser(walk, where, file); };
    openLogBook(QStringLiteral("PASEO.zde"));
    if (::testing::Test::HasFatalFailure())
        return;

    // The grid's font size chosen before (18) is drawn at start-up in its title row too: the
    // titles in the grid's font, the row at least as tall as a contact row.
    {
        const auto titlesInGridFont = [](const Item &g) {
            return g.viewValue(u"font") == 18 && g.viewValue(u"headerfont") == 18 && g.viewValue(u"rowheight") > 0
                   && g.viewValue(u"header") >= g.viewValue(u"rowheight");
        };
        EXPECT_TRUE(walk.waitFor([&](const Map &m) {
            const Item *g = m.widget(QStringLiteral("Form1"), QStringLiteral("StringGrid1View"));
            return g && titlesInGridFont(*g);
        })) << where.toStdString() << "the log grid's title row is not drawn in the grid's font: "
            << describeItem(walk.map().widget(QStringLiteral("Form1"), QStringLiteral("StringGrid1View"))).toStdString();
    }

    QStringList placed; // the kept windows already seen on screen
    const auto walkRows = [&](std::span<const Row> rows) {
    for (const Row &row : rows) {
        const QString entry = where + QString::fromUtf8(row.entry);
        const Map before = walk.map();
        const QString pressed = walk.press(QString::fromUtf8(row.press));
        if (!pressed.isEmpty()) {
            ADD_FAILURE() << entry.toStdString() << ": " << pressed.toStdString();
            walk.closeLeftovers();
            continue;
        }
        const QStringList checks = QString::fromUtf8(row.shows).split(QStringLiteral(" ; "), Qt::SkipEmptyParts);
        // What the row shows is looked at in the window it opened while that is open, and in
        // any other window once it is closed (a box answered, the window under it shows).
        const auto checkWhatIsShown = [&](const QString &own, bool inOwn) {
            for (const QString &check : checks)
                if (isShownCheck(check) && (check.section(u':', 1).section(u'/', 0, 0) == own) == inOwn)
                    if (const QString seen = checkShown(walk, check, screen); !seen.isEmpty())
                        ADD_FAILURE() << entry.toStdString() << ": " << seen.toStdString();
        };
        // A row that opens no window checks only what it shows.
        if (!*row.title && !*row.window)
            checkWhatIsShown(QString(), false);
        if (*row.title || *row.window) {
            QString title = QString::fromUtf8(row.title);
            const QString name = QString::fromUtf8(row.window);
            if (title.isEmpty()) { // a title the window makes itself: found by its object name
                const auto m = walk.waitFor([&](const Map &m) { return m.windowNamed(name) != nullptr; });
                title = m ? m->windowNamed(name)->title : QStringLiteral("(window %1)").arg(name);
            }
            qulonglong id = 0;
            const QString found = walk.checkOnTop(title, name, &id);
            if (!found.isEmpty()) {
                ADD_FAILURE() << entry.toStdString() << ": " << found.toStdString();
                walk.closeLeftovers(); // nothing of this row is left for the next one
                continue;
            }
            // The window manager shows the window's own title, nothing appended to it.
            const QString shownTitle = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_NAME")});
            const qsizetype open = shownTitle.indexOf(u'"'), shut = shownTitle.lastIndexOf(u'"');
            EXPECT_EQ(open >= 0 && shut > open ? shownTitle.mid(open + 1, shut - open - 1) : shownTitle, title)
                << entry.toStdString() << ": the title bar reads " << shownTitle.toStdString();
            const QString how = QString::fromUtf8(row.close);
            const QString own = [&] { const Map now = walk.map(); const Win *w = now.window(id); return w ? w->name : QString(); }();
            checkWhatIsShown(own, true);
            if (how.isEmpty())
                checkWhatIsShown(own, false);
            if (*row.typed)
                key(QString::fromUtf8(row.typed));
            // A window the walk keeps open is whole on the screen when it first appears (later
            // the walk itself drags it aside).
            if (how.isEmpty() && !placed.contains(title)) {
                placed << title;
                const Map now = walk.map();
                const Win *w = now.window(id);
                // (openbox's border may run a few pixels past the edges)
                const QRect screenRect(QPoint(-2, 0), screen + QSize(4, 6));
                EXPECT_TRUE(w && screenRect.contains(w->frame))
                    << entry.toStdString() << ": runs off the screen"
                    << (w ? QStringLiteral(": frame at %1,%2 %3x%4").arg(w->frame.x()).arg(w->frame.y()).arg(w->frame.width()).arg(w->frame.height()).toStdString()
                          : std::string());
            }
            if (!how.isEmpty()) {
                const QString closed = walk.close(id, how);
                EXPECT_TRUE(closed.isEmpty()) << entry.toStdString() << ": " << closed.toStdString();
                checkWhatIsShown(own, false);
                walk.closeLeftovers(); // what the window left (its preview, say) goes too
            }
        }
        // "still:Window": the window stands where it stood before the press.
        for (const QString &check : checks) {
            if (!check.startsWith(u"still:"))
                continue;
            const QString name = check.mid(6);
            const Win *was = before.windowNamed(name);
            const auto now = walk.waitFor([&](const Map &m) {
                const Win *w = m.windowNamed(name);
                return was && w && w->client.topLeft() == was->client.topLeft();
            });
            if (!now) {
                const Map seen = walk.map();
                const Win *w = seen.windowNamed(name);
                ADD_FAILURE() << entry.toStdString() << ": " << name.toStdString() << " moved from "
                              << (was ? QStringLiteral("%1,%2").arg(was->client.x()).arg(was->client.y()).toStdString() : "(not shown)")
                              << " to " << (w ? QStringLiteral("%1,%2").arg(w->client.x()).arg(w->client.y()).toStdString() : "(not shown)");
            }
        }
        for (const QString &shows : checks) {
            if (shows.startsWith(u"still:") || isShownCheck(shows))
                continue;
            const QString target = shows.section(u'=', 0, 0), text = shows.section(u'=', 1);
            const QString window = target.section(u'/', 0, 0), widget = target.section(u'/', 1);
            if (!walk.waitFor([&](const Map &m) { const Item *i = m.widget(window, widget); return i && i->text == text; })) {
                const Map now = walk.map();
                const Item *i = now.widget(window, widget);
                ADD_FAILURE() << entry.toStdString() << ": " << target.toStdString() << " shows \""
                              << (i ? i->text.toStdString() : std::string("(not on screen)")) << "\", not \""
                              << text.toStdString() << "\"";
            }
        }
    }
    };
    walkRows(kRows);

    // The cluster window closed and shown again stands where it stood (its place is stored
    // and put back as the same corner, not a title bar away).
    const Map shown = walk.map(); // kept: the window found below points into it
    if (const Win *cluster = shown.windowNamed(QStringLiteral("Form33"))) {
        const qulonglong id = cluster->id;
        xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(id), QStringLiteral("150"),
             QStringLiteral("200")});
        const QRect moved(cluster->client);
        const auto settled = walk.waitFor([&](const Map &m) {
            const Win *w = m.window(id);
            return w && w->client.topLeft() != moved.topLeft();
        }, 3000);
        const QPoint before = (settled ? *settled : walk.map()).window(id)->client.topLeft();
        EXPECT_EQ(walk.close(id, QStringLiteral("alt+F4")), QString()) << where.toStdString() << "closing the cluster window";
        EXPECT_EQ(walk.press(QStringLiteral("button:Form1/SpeedButton11")), QString());
        // Compared once the map tells where the window manager has put it.
        const auto again = walk.waitFor([](const Map &m) {
            const Win *w = m.windowNamed(QStringLiteral("Form33"));
            return w && mapTellsPlace(*w);
        });
        ASSERT_TRUE(again) << where.toStdString() << "the cluster window did not come back";
        const QPoint after = again->windowNamed(QStringLiteral("Form33"))->client.topLeft();
        EXPECT_EQ(after, before) << where.toStdString() << "the cluster window moved between its close and its next show: from "
                                 << before.x() << "," << before.y() << " to " << after.x() << "," << after.y();
    } else {
        ADD_FAILURE() << where.toStdString() << "the cluster window is not shown at the end of the walk";
    }

    // A contest log: nothing of the log before it is shown, what the operator needs of it
    // is in sight.
    walkRows(kBeforeContestRows);
    openLogBook(QStringLiteral("TORNEO.zde"));
    if (!::testing::Test::HasFatalFailure())
        walkRows(kContestRows);
    // The QSL designer opened a few times.
    walkRows(kDesignerRows);

    // A burst from another program: the interface switched on from its menu entry, a sender
    // on this machine writes 3,000 records at once. Every contact reaches the log grid the
    // operator sees and the log file, and the window goes on answering (its map is written
    // again while the contacts go in); the program killed then leaves the file whole.
    openLogBook(QStringLiteral("PASEO.zde"));
    if (!::testing::Test::HasFatalFailure()) {
        EXPECT_EQ(walk.press(QStringLiteral("menu:&General>&Conexiones>PermitirQSOExterno1")), QString());
        const auto gridRows = [](const Map &m) {
            const Item *g = m.widget(QStringLiteral("Form1"), QStringLiteral("StringGrid1View"));
            return g ? int(g->viewValue(u"rows")) : -1;
        };
        const int rowsBefore = gridRows(walk.map());
        constexpr int kBurst = 3000;
        QByteArray stream;
        for (int i = 0; i < kBurst; ++i) {
            const QByteArray call = "EA" + QByteArray::number(i % 10) + "WLK" + QByteArray::number(i);
            stream += "<call:" + QByteArray::number(call.size()) + ">" + call
                      + " <band:3>20m <mode:3>FT8 <rst_sent:3>-05 <rst_rcvd:3>-09 <eor>";
        }
        QTcpSocket sender;
        sender.connectToHost(QHostAddress::LocalHost, apiPort);
        ASSERT_TRUE(sender.waitForConnected(30000)) << where.toStdString() << "the interface does not listen";
        sender.write(stream);
        while (sender.bytesToWrite() > 0 && sender.waitForBytesWritten(30000)) {
        }
        EXPECT_TRUE(walk.waitFor([&](const Map &m) { return gridRows(m) == rowsBefore + kBurst; }, 120000))
            << where.toStdString() << "the log grid shows " << gridRows(walk.map()) << " rows, not " << rowsBefore + kBurst;
        const auto rowsOnDisk = [&] {
            zvk::StringGrid g;
            return zvk::gridfile::load(g, home.file("logs/PASEO.zvd")).ok() ? g.rowCount() : -1;
        };
        QElapsedTimer saved;
        saved.start();
        while (rowsOnDisk() != rowsBefore + kBurst && saved.elapsed() < 60000)
            QThread::msleep(200);
        program.kill();
        program.waitForFinished();
        EXPECT_EQ(rowsOnDisk(), rowsBefore + kBurst) << where.toStdString() << "the log file lacks received contacts";
    }

    program.kill();
    program.waitForFinished();
    rig.kill();
    rig.waitForFinished();
    wm.kill();
    wm.waitForFinished();
}

// The windows the window manager lists, by their titles (what the X server shows, where
// the program's map may be out of date).
QString clientTitles()
{
    QStringList titles;
    for (const qulonglong id : rootIds("_NET_CLIENT_LIST")) {
        const QString out = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_NAME")});
        const qsizetype open = out.indexOf(u'"'), shut = out.lastIndexOf(u'"');
        titles << (open >= 0 && shut > open ? out.mid(open, shut - open + 1) : QStringLiteral("(untitled)"))
                      + (viewable(id) ? QString() : QStringLiteral(" (hidden)"));
    }
    return titles.join(QStringLiteral(", "));
}

// Waits up to `ms` for `done` (a file or a process the walk cannot see in the map).
bool waitUntil(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// A card mailed through the windows while the mail server holds its reply, and the program
// left by "Salir" before the reply came: the program waits for the reply as it ends (with
// none of its windows left on the screen), keeps the mark in its folder, and at the next
// start marks the contact (QSL sent "Y", by "Email") when its log book opens, saves the log
// and forgets the kept mark.
void mailedCardInside(QSize screen)
{
    zvktest::TempFolder home;
    QDir(home.path()).mkpath(QStringLiteral("logs"));
    const QString zvd = home.file("logs/CORREO.zvd");
    ASSERT_TRUE(zvktest::writeLogBook(home.file("logs/CORREO.zde"), {QStringLiteral("EA4ABC"), QStringLiteral("DL1XYZ")}));
    {
        // The first contact has an operator and an address to mail its card to.
        zvk::StringGrid g;
        ASSERT_TRUE(zvk::gridfile::load(g, zvd).ok());
        g.setCell(zvk::logcol::Operador, 1, QStringLiteral("EA1ABC"));
        g.setCell(zvk::logcol::Email, 1, QStringLiteral("ea4abc@example.org"));
        ASSERT_TRUE(zvk::gridfile::save(g, zvd));
    }
    const auto sentOnDisk = [&](int row) {
        zvk::StringGrid g;
        return zvk::gridfile::load(g, zvd).ok() ? g.cell(zvk::logcol::QslEnv, row) + u'/' + g.cell(zvk::logcol::QslVia, row)
                                                : QStringLiteral("(unreadable)");
    };
    const QString kept = home.file(zvk::qsl::MailedCardMarks::kWaitingFile);

    zvktest::SmtpPeer peer(QStringLiteral("starttls"), zvktest::SmtpPeer::Held);
    ASSERT_GT(peer.port(), 0) << "the mail server did not start";
    {
        zvk::IniFile ini(home.file("config.ini"));
        for (const auto &[k, v] : {std::pair{"Callsign", QStringLiteral("EA1ABC")}, {"Name", QStringLiteral("Ana")},
                                   {"Locator", QStringLiteral("IN73aa")}, {"Latitud", QStringLiteral("43.021")},
                                   {"Longitud", QStringLiteral("-5.958")}, {"SMTP", QStringLiteral("127.0.0.1")},
                                   {"PuertoSMTP", QString::number(peer.port())},
                                   {"CorreoSMTP", QStringLiteral("user@example.org")},
                                   {"PasswordSMTP", QStringLiteral("s3cret")}, {"SMTPCertificadoCA", peer.cert()}})
            ini.write(QStringLiteral("section 1"), QString::fromLatin1(k), v);
    }

    QProcess wm;
    zvktest::dieWithTest(wm);
    ASSERT_TRUE(startOpenbox(wm)) << "openbox did not start";

    const QString mapFile = home.file("widgets.map");
    Walk walk(mapFile, screen);
    const QString where = QStringLiteral("[mail, %1x%2] ").arg(screen.width()).arg(screen.height());
    QProcess program;
    zvktest::dieWithTest(program);
    const QProcessEnvironment env = programEnvironment(home.path(), mapFile);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    const auto start = [&] {
        QFile::remove(mapFile); // (the map the last run left tells nothing of this one)
        program.start(QStringLiteral(ZVK_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(walk.waitFor([](const Map &m) {
            const Win *w = m.windowNamed(QStringLiteral("Form1"));
            return w && viewable(w->id) && mapTellsPlace(*w);
        }, 90000)) << where.toStdString() << "the main window did not appear: " << walk.map().describe(true).toStdString()
                   << program.readAll().constData();
    };

    // Started, with the mail's log book opened through the browser.
    const auto startWithTheLogOpen = [&] {
        start();
        if (!::testing::Test::HasFatalFailure())
            openLogBookThroughBrowser(walk, where, QStringLiteral("CORREO.zde"));
    };

    // The operator opens the log book, picks the contact and mails its card from the
    // designer's card window.
    startWithTheLogOpen();
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(walk.press(QStringLiteral("row:Form1/StringGrid1View")), QString());
    ASSERT_EQ(walk.press(QStringLiteral("menu:&Herramientas>ConfirmarPrintQSL1")), QString());
    qulonglong box = 0; // this home has no card picture: a box says so first
    ASSERT_EQ(walk.checkOnTop(QStringLiteral("ZVK Desktop"), {}, &box), QString()) << where.toStdString();
    ASSERT_EQ(walk.close(box, QStringLiteral("escape")), QString()) << where.toStdString();
    ASSERT_EQ(walk.press(QStringLiteral("button:Form45/SpeedButton2")), QString()) << where.toStdString();
    ASSERT_TRUE(waitUntil([&] { return peer.received(1); })) << where.toStdString() << "no mail reached the server: "
                                                              << walk.map().describe().toStdString();
    EXPECT_TRUE(peer.envelope(1).value(QStringLiteral("rcpt")).toArray().contains(QStringLiteral("ea4abc@example.org")))
        << "the card went to " << QJsonDocument(peer.envelope(1)).toJson().constData();

    // While the server holds its reply the operator leaves by "Salir", answered Yes.
    const qulonglong mainId = walk.map().windowNamed(QStringLiteral("Form1"))->id;
    ASSERT_EQ(walk.press(QStringLiteral("menu:&General>Salir1")), QString()) << where.toStdString();
    ASSERT_EQ(walk.checkOnTop(QStringLiteral("ZVK Desktop"), {}, &box), QString()) << where.toStdString();
    // (The map is not written again once the program has left its windows: the X server
    // tells what is shown from here on.)
    walk.activate(box);
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return !viewable(box); }, 30000)) << where.toStdString() << "the question stayed open";
    // No window of the program is left on the screen while it waits for the reply.
    EXPECT_TRUE(waitUntil([&] { return rootIds("_NET_CLIENT_LIST").isEmpty(); }, 30000))
        << where.toStdString() << "windows left on the screen after \"Salir\": " << clientTitles().toStdString();
    EXPECT_FALSE(viewable(mainId));
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended without waiting for the server's reply";

    // Started again at once, while the first still waits: the data folder is still taken
    // (the kept mark is not written yet), so the second start says so in a box on top and
    // ends without touching anything.
    {
        QProcess second;
        zvktest::dieWithTest(second);
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        QFile::remove(mapFile);
        second.start(QStringLiteral(ZVK_PROGRAM), {});
        ASSERT_TRUE(second.waitForStarted());
        qulonglong refusal = 0;
        EXPECT_EQ(walk.checkOnTop(QStringLiteral("ZVK Desktop"), {}, &refusal), QString())
            << where.toStdString() << "the second start shows no box: " << clientTitles().toStdString();
        if (refusal) {
            walk.activate(refusal);
            key(QStringLiteral("Return"));
        }
        ASSERT_TRUE(second.waitForFinished(60000)) << where.toStdString() << "the second start did not end";
        EXPECT_EQ(second.exitCode(), 2) << second.readAll().constData();
        EXPECT_EQ(program.state(), QProcess::Running);
    }
    ASSERT_TRUE(peer.release());
    ASSERT_TRUE(program.waitForFinished(90000)) << where.toStdString() << "the program did not end after the reply";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().constData();
    // The mark waits in the program's folder; the log on disk is not marked yet.
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << where.toStdString() << "the mark answered during the close was not kept";
        const QList<zvk::qsl::MailedCard> waiting = zvk::qsl::MailedCardMarks::fromFileText(f.readAll());
        ASSERT_EQ(waiting.size(), 1);
        EXPECT_EQ(QFileInfo(waiting[0].logPath).canonicalFilePath(), QFileInfo(zvd).canonicalFilePath());
        EXPECT_EQ(waiting[0].number, QStringLiteral("00001"));
        EXPECT_EQ(waiting[0].call, QStringLiteral("EA4ABC"));
    }
    EXPECT_EQ(sentOnDisk(1), QStringLiteral("/"));

    // The next start: the log book opened, its contact is marked and saved, the kept mark
    // is gone, and the other contact is untouched.
    startWithTheLogOpen();
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_TRUE(waitUntil([&] { return sentOnDisk(1) == QStringLiteral("Y/Email"); }, 30000))
        << where.toStdString() << "the contact's QSL sent on disk reads " << sentOnDisk(1).toStdString();
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(kept); }, 30000)) << where.toStdString() << "the applied mark is still kept";
    EXPECT_EQ(sentOnDisk(2), QStringLiteral("/"));
    // No box stands over the main window (the mark was made without a word).
    EXPECT_TRUE(walk.waitFor([](const Map &m) { return m.windows.size() == 1 && m.windowNamed(QStringLiteral("Form1")); }))
        << where.toStdString() << walk.map().describe().toStdString();

    program.kill();
    program.waitForFinished();
    wm.kill();
    wm.waitForFinished();
}

} // namespace

TEST(ProgramWalkInside, EveryEntryOpensOnTopWithTheFocus)
{
    const QString screen = qEnvironmentVariable("ZVK_WALK_SCREEN");
    if (screen.isEmpty())
        GTEST_SKIP() << "run by ProgramWalk inside its X server";
    walkInside(QSize(screen.section(u'x', 0, 0).toInt(), screen.section(u'x', 1, 1).toInt()));
}

TEST(ProgramWalkInside, MailedCardMarkOutlivesSalir)
{
    const QString screen = qEnvironmentVariable("ZVK_WALK_SCREEN");
    if (screen.isEmpty())
        GTEST_SKIP() << "run by ProgramWalk inside its X server";
    mailedCardInside(QSize(screen.section(u'x', 0, 0).toInt(), screen.section(u'x', 1, 1).toInt()));
}

namespace {

bool haveTools()
{
    for (const char *tool : {"xvfb-run", "openbox", "xdotool", "xprop", "xwininfo", "rigctld"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

// Starts the inner test `test` (of ProgramWalkInside) in an X server of its own with a
// screen of `screen` (WxH), and returns once it runs: the next X server is started only
// then (xvfb-run -a takes the first free display number, so two started at once could
// take the same one).
std::unique_ptr<QProcess> startInside(const QString &screen, const QString &test)
{
    auto p = std::make_unique<QProcess>();
    zvktest::dieWithTest(*p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZVK_WALK_SCREEN"), screen);
    // The inner walk is a client of its own X server, like the program it drives: the
    // offscreen platform the other tests run under is not passed on to it.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QStringLiteral("xvfb-run"),
             {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 %1x24").arg(screen),
              QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=ProgramWalkInside.") + test});
    QByteArray seen;
    while (!seen.contains("[ RUN") && p->state() != QProcess::NotRunning && p->waitForReadyRead(60000))
        seen = p->peek(1 << 20);
    return p;
}

void finishInside(QProcess &p, const QString &label)
{
    EXPECT_TRUE(p.waitForFinished(360000)) << label.toStdString() << ": the walk did not end";
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << label.toStdString() << " walk:\n" << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

} // namespace

TEST(ProgramWalk, EveryEntryOnTwoScreenSizes)
{
    if (!haveTools())
        GTEST_SKIP() << "xvfb-run, openbox, xdotool, xprop, xwininfo or rigctld is not installed";
    const QStringList screens = {QStringLiteral("1280x1024"), QStringLiteral("1024x768")};
    std::vector<std::unique_ptr<QProcess>> walks;
    for (const QString &screen : screens)
        walks.push_back(startInside(screen, QStringLiteral("EveryEntryOpensOnTopWithTheFocus")));
    for (size_t i = 0; i < walks.size(); ++i)
        finishInside(*walks[i], screens[int(i)]);
}

// The mail server's reply to a card comes after the operator pressed "Salir": the
// contact is marked at the next start.
TEST(ProgramWalk, MailedCardMarkOutlivesSalir)
{
    if (!haveTools())
        GTEST_SKIP() << "xvfb-run, openbox, xdotool, xprop, xwininfo or rigctld is not installed";
    const auto walk = startInside(QStringLiteral("1280x1024"), QStringLiteral("MailedCardMarkOutlivesSalir"));
    finishInside(*walk, QStringLiteral("mail"));
}
