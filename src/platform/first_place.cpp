/*
 * Picks where a window first appears. choose() scores candidate positions for a frame rectangle by
 * weighted overlap with rectangles to keep in sight and rectangles to avoid. place() gathers those
 * rectangles from the main window, the `inSight` windows and the visible stay-on-top windows, then
 * fits the window, may shrink it, and moves it. setWorkAreas stores the main window and its
 * callback in one static record that place() reads on each call.
 */
#include "platform/first_place.h"

#include "platform/widgets.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace zvk::firstplace {

namespace {

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect i = a & b;
    // The product is taken in qint64 so that large rectangles cannot overflow int.
    return i.isEmpty() ? 0 : qint64(i.width()) * i.height();
}

struct Main
{
    // A QPointer reads as null once the main window is destroyed, so place() then falls back to
    // the primary screen.
    QPointer<QWidget> window;
    std::function<QList<QRect>()> areas;
};

Main &mainWindow()
{
    static Main m;
    return m;
}

} // namespace

QRect choose(const QSize &frame, const QRect &available, const QList<Avoided> &keep, const QList<Avoided> &avoid,
             Qt::Corner preferred)
{
    // These are the last top-left coordinates that keep the frame inside the area. For example, a
    // 300x200 frame in (0,0,1000x800) gives lastX 700 and lastY 600.
    const int lastX = available.right() + 1 - frame.width(), lastY = available.bottom() + 1 - frame.height();
    if (lastX < available.left() || lastY < available.top())
        return QRect(available.topLeft(), frame);
    // The best places lie against an edge of the area or of a rectangle: only those are tried.
    QList<int> xs{available.left(), lastX}, ys{available.top(), lastY};
    // For a rectangle at (100,100,200x100) and the area and frame above, this adds x = -200
    // (dropped later as out of range) and x = 300, so the x candidates are 0, 300 and 700.
    const auto edges = [&](const QRect &r) {
        xs << r.left() - frame.width() << r.right() + 1;
        ys << r.top() - frame.height() << r.bottom() + 1;
    };
    for (const Avoided &k : keep)
        edges(k.rect);
    for (const Avoided &a : avoid)
        edges(a.rect);
    // Out-of-range positions are dropped, then the rest are sorted and deduplicated. The area's
    // own edges are always in range, so neither list ends up empty.
    const auto usable = [](QList<int> &v, int first, int last) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](int p) { return p < first || p > last; }), v.end());
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    usable(xs, available.left(), lastX);
    usable(ys, available.top(), lastY);

    const bool right = preferred == Qt::TopRightCorner || preferred == Qt::BottomRightCorner;
    const bool bottom = preferred == Qt::BottomLeftCorner || preferred == Qt::BottomRightCorner;
    const QPoint corner(right ? lastX : available.left(), bottom ? lastY : available.top());
    QRect best;
    // bestKeep starts at the maximum, so the first candidate is always taken. A later one replaces
    // it only when strictly better by keep cost, then avoid cost, then Manhattan distance to the
    // preferred corner. On a full tie the smallest x, then the smallest y, wins.
    qint64 bestKeep = std::numeric_limits<qint64>::max(), bestAvoid = 0, bestDistance = 0;
    for (int x : xs)
        for (int y : ys) {
            const QRect r(QPoint(x, y), frame);
            qint64 k = 0, a = 0;
            for (const Avoided &kr : keep)
                k += kr.weight * overlap(r, kr.rect);
            for (const Avoided &av : avoid)
                a += av.weight * overlap(r, av.rect);
            const qint64 d = qint64(std::abs(x - corner.x())) + std::abs(y - corner.y());
            if (k < bestKeep || (k == bestKeep && (a < bestAvoid || (a == bestAvoid && d < bestDistance)))) {
                best = r;
                bestKeep = k;
                bestAvoid = a;
                bestDistance = d;
            }
        }
    return best;
}

void setWorkAreas(QWidget *main, std::function<QList<QRect>()> areas)
{
    mainWindow() = Main{main, std::move(areas)};
}

void place(QWidget *w, Qt::Corner preferred, const QList<QWidget *> &inSight)
{
    const Main &m = mainWindow();
    // The main window counts only when it is set, visible and not the window being placed.
    // Otherwise the primary screen's available area is used and no work areas apply.
    QWidget *main = m.window && m.window != w && m.window->isVisible() ? m.window.data() : nullptr;
    const QRect area = main ? availableAreaFor(main->geometry())
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect());
    if (area.isEmpty())
        return;
    const QMargins frame = frameAround(w);
    const QSize size = fitWithinArea(w->size(), area, frame);
    if (size != w->size())
        w->resize(size);
    QList<Avoided> keep, avoid;
    if (main) {
        if (m.areas)
            for (const QRect &r : m.areas())
                keep << Avoided{r, 1};
        avoid << Avoided{main->frameGeometry(), 1};
    }
    for (QWidget *other : inSight)
        if (other && other != w && other->isVisible())
            keep << Avoided{other->frameGeometry(), 4};
    // Popups and tooltips are skipped, and so are the main window and the `inSight` windows, which
    // already have their own entries.
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != w && other != main && !inSight.contains(other) && other->isVisible() && other->isWindow()
            && (other->windowFlags() & Qt::WindowStaysOnTopHint) && other->windowType() != Qt::Popup
            && other->windowType() != Qt::ToolTip)
            avoid << Avoided{other->frameGeometry(), 4};
    const auto keptCovered = [&keep](const QRect &r) {
        qint64 k = 0;
        for (const Avoided &kr : keep)
            k += kr.weight * overlap(r, kr.rect);
        return k;
    };
    QSize client = w->size();
    QRect chosen = choose(client.grownBy(frame), area, keep, avoid, preferred);
    // Where it would cover what the operator works with, a smaller size that leaves it in
    // sight (down to the window's smallest) is taken, the largest such.
    if (keptCovered(chosen) > 0) {
        const QSize smallest = w->minimumSizeHint().expandedTo(w->minimumSize()).boundedTo(client);
        constexpr int kSteps = 8;
        qint64 bestArea = -1;
        // Tries 9 widths by 9 heights, from the current size (i = j = 0) down to `smallest` in
        // eighths. For example, width 800 with smallest 400 gives 800, 750, 700 and so on down to
        // 400. If no size leaves every kept area uncovered, bestArea stays -1 and the first choice
        // stands.
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j) {
                const QSize s(client.width() - (client.width() - smallest.width()) * i / kSteps,
                              client.height() - (client.height() - smallest.height()) * j / kSteps);
                const QRect r = choose(s.grownBy(frame), area, keep, avoid, preferred);
                const qint64 a = qint64(s.width()) * s.height();
                if (keptCovered(r) == 0 && a > bestArea) {
                    bestArea = a;
                    chosen = r;
                    client = s;
                }
            }
        if (client != w->size())
            w->resize(client);
    }
    // `chosen` is a frame rectangle, so the client's top-left is shifted by the frame's left and
    // top margins.
    placeClient(w, chosen.topLeft() + QPoint(frame.left(), frame.top()));
}

} // namespace zvk::firstplace
