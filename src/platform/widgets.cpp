/*
 * Helpers that size Qt widgets to their texts, mark and label widgets, and keep windows on the
 * desktop's screens. keepTextWhole asks the field's style what width a text needs and raises the
 * minimum width to it. keepListItemsWhole refits a list's grid size each time its model signals a
 * change. The geometry helpers work as a chain: frameAround finds the window manager's frame,
 * placeClient insets each screen's available area by it, and keepOnScreens picks the screen of
 * largest overlap and clamps the rectangle into it.
 */
#include "platform/widgets.h"

#include "platform/text_width_bound.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>

#include <QComboBox>

namespace zvk {

void setWholePlaceholder(QLineEdit *edit, const QString &text)
{
    edit->setPlaceholderText(text);
    // The placeholder is set first; keepTextWhole only raises the minimum width, so a field set
    // wider elsewhere keeps its width.
    keepTextWhole(edit, text);
}

void keepTextWhole(QLineEdit *edit, const QString &text)
{
    // The field draws its text inside its frame, its text margins and 2 pixels each side.
    constexpr int kTextMargin = 2;
    const QMargins tm = edit->textMargins();
    // Contents width is the text's advance plus the 4 pixels of side margin, the text margins and
    // 1 pixel; for a 100-pixel text with no text margins that is 105, to which the style then adds
    // the frame.
    const QSize contents(edit->fontMetrics().horizontalAdvance(text) + 2 * kTextMargin + tm.left() + tm.right() + 1,
                         edit->sizeHint().height());
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    // The option describes the field as it is drawn, so sizeFromContents adds the frame only when
    // the field has one.
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const int need = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, contents, edit).width();
    // Repeated calls with different texts keep the widest width asked for.
    edit->setMinimumWidth(std::max(edit->minimumWidth(), need));
}

namespace {

void fitListItems(QListView *list)
{
    const QAbstractItemModel *model = list->model();
    const int rows = model ? model->rowCount() : 0;
    // With no model or no rows, the grid is reset to an invalid size, which gives the view no
    // grid.
    if (rows == 0) {
        list->setGridSize(QSize());
        return;
    }
    // The widest bound of the texts; a text the bound cannot take is measured whole.
    const QFontMetricsF fm(list->font());
    WidthBound bounds(list->font());
    qreal widest = 0;
    int widestRow = 0;
    for (int r = 0; r < rows; ++r) {
        const QString t = model->index(r, 0).data().toString();
        const qreal w = bounds.of(t).value_or(fm.horizontalAdvance(t));
        // Strict comparison: among texts of equal width, the first row is kept.
        if (w > widest) {
            widest = w;
            widestRow = r;
        }
    }
    // The item's margins are the delegate's, around the text.
    const QModelIndex at = model->index(widestRow, 0);
    const QSize item = list->sizeHintForIndex(at);
    // The delegate's padding is found from one row: for a hint 120 wide around a 100-pixel text it
    // is 20, so the grid is ceil(widest) + 20 wide. A hint narrower than the text counts as no
    // padding.
    const int margins = item.width() - list->fontMetrics().horizontalAdvance(at.data().toString());
    list->setGridSize(QSize(int(std::ceil(widest)) + std::max(0, margins), item.height()));
}

} // namespace

void keepListItemsWhole(QListView *list)
{
    QAbstractItemModel *model = list->model();
    if (!model)
        return;
    const auto fit = [list] { fitListItems(list); };
    // The list is the context object, so these connections end when the list is destroyed. Only
    // the model set at this call is watched.
    QObject::connect(model, &QAbstractItemModel::modelReset, list, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, list, fit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, list, fit);
    // One fit now, for the rows already in the model.
    fit();
}

void makeUpperCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
        const QString up = t.toUpper();
        // Texts whose capitals change length (ß becomes SS) are left as typed, so the saved cursor
        // position still points at the same character.
        if (up != t && up.size() == t.size()) {
            const int pos = edit->cursorPosition();
            // setText does not emit textEdited, so the capitalised text is emitted again for other
            // listeners. Its second pass through this lambda changes nothing, because the text is
            // already upper case.
            edit->setText(up);
            edit->setCursorPosition(pos);
            emit edit->textEdited(up);
        }
    });
}

void makeUpperCase(QComboBox *combo)
{
    // A combo box without a line edit (not editable) is left as it is.
    if (combo->lineEdit())
        makeUpperCase(combo->lineEdit());
}

void setRed(QWidget *w, bool red)
{
    // The property is what isRed reads back. Clearing red removes the widget's whole style sheet,
    // not only the colour.
    w->setProperty("zvkRed", red);
    w->setStyleSheet(red ? QStringLiteral("background-color: red;") : QString());
}

bool isRed(const QWidget *w)
{
    return w->property("zvkRed").toBool();
}

QLabel *plainLabel(const QString &text, const char *name)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored width: the layout may give the label any width, whatever its hint says.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The hint is 12 average characters plus margins, for example 84 pixels for a 7-pixel average.
    // Because the width policy is Ignored, the layout treats the hint as a suggestion.
    return {fontMetrics().averageCharWidth() * 12 + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // Zero minimum width: the label can be squeezed to nothing and shows only "…".
    return {0, fontMetrics().height() + m.top() + m.bottom()};
}

QString ElidedLabel::shownText() const
{
    QString t = text();
    for (QChar &c : t)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    // The cut is made at the contents width, which is taken as zero when negative.
    return fontMetrics().elidedText(t, Qt::ElideRight, std::max(0, contentsRect().width()));
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawFrame(&p);
    p.setPen(palette().color(foregroundRole()));
    // QLabel's own painting is replaced so that the shortened text is drawn. The frame and
    // alignment are kept.
    p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

ElidedLabel *elidedLabel(const QString &text, const char *name)
{
    auto *l = new ElidedLabel(text);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

PanelStatusBar::PanelStatusBar(int panels, int width, QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (int i = 0; i < panels; ++i) {
        auto *l = plainLabel(QString());
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Each panel is as wide as its text and the room left is shared out, so a long
        // text is never cut while shorter or empty panels have room to give; only a
        // screen too small for all the texts narrows them (the whole text stays in the
        // panel's tooltip).
        l->setMinimumWidth(std::min(width, 40));
        l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        addWidget(l, 0);
        m_panels.push_back(l);
    }
}

QString PanelStatusBar::panelText(int i) const
{
    // An index out of range reads as empty; setPanelText ignores such an index.
    if (i < 0 || i >= panelCount())
        return {};
    return m_panels[size_t(i)]->text();
}

void PanelStatusBar::setPanelText(int i, const QString &text)
{
    if (i < 0 || i >= panelCount())
        return;
    m_panels[size_t(i)]->setText(text);
    m_panels[size_t(i)]->setToolTip(text);
}

QRect keepOnScreens(const QRect &client, const QList<QRect> &available, int frameTop)
{
    if (available.isEmpty())
        return client;
    // The first screen is the fallback when the rectangle overlaps none. Ties keep the earlier
    // screen.
    QRect screen = available.first();
    qint64 best = 0;
    for (const QRect &a : available) {
        const QRect common = a.intersected(client);
        // The area is computed in 64 bits, so large rectangles cannot overflow an int.
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > best) {
            best = area;
            screen = a;
        }
    }
    QRect r = client;
    r.setWidth(std::min(r.width(), screen.width()));
    // The height leaves frameTop above it, but never drops below 1.
    r.setHeight(std::min(r.height(), std::max(screen.height() - frameTop, 1)));
    // The width is already no wider than the screen, so the range is valid. For a 1920-wide screen
    // at 0, an 800-wide rectangle at x 1500 moves to x 1120.
    const int left = std::clamp(r.left(), screen.left(), screen.left() + screen.width() - r.width());
    // For a screen at 0 that is 1080 tall, frameTop 32 and height 600, the top is clamped into
    // [32, 480]. The max keeps the range valid when the screen is shorter than frameTop.
    const int top = std::clamp(r.top(), screen.top() + frameTop,
                               std::max(screen.top() + screen.height() - r.height(), screen.top() + frameTop));
    r.moveTo(left, top);
    return r;
}

QRect keepOnScreens(const QRect &client)
{
    QList<QRect> available;
    for (const QScreen *s : QGuiApplication::screens())
        available << s->availableGeometry();
    return keepOnScreens(client, available);
}

QRect availableAreaFor(const QRect &client)
{
    // The primary screen is the fallback when no screen overlaps. With no screens at all, the
    // result is a null rectangle.
    const QScreen *best = QGuiApplication::primaryScreen();
    qint64 most = 0;
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(client);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = s;
        }
    }
    return best ? best->availableGeometry() : QRect();
}

QMargins frameAround(const QWidget *window)
{
    const auto shownFrame = [](const QWidget *w) -> std::optional<QMargins> {
        const QRect client = w->geometry(), frame = w->frameGeometry();
        // A hidden window, or one whose frame equals its client area, gives no frame to measure.
        if (!w->isVisible() || frame == client)
            return std::nullopt;
        // Each margin is the gap between the client rectangle and the frame on that side.
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    };
    if (const auto own = shownFrame(window))
        return *own;
    // Not shown yet: the frame the window manager gives the program's other windows.
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->isWindow() && !(w->windowFlags() & Qt::FramelessWindowHint) && w->windowType() != Qt::Popup
            && w->windowType() != Qt::ToolTip)
            if (const auto other = shownFrame(w))
                return *other;
    // The same room as the default frame of fitWithinArea and the default frameTop of
    // keepOnScreens.
    return QMargins(2, 32, 2, 2);
}

QSize fitWithinArea(const QSize &client, const QRect &available, const QMargins &frame)
{
    if (available.isEmpty())
        return client;
    // For a 1600x1000 client, a 1920x1040 area and the default frame, the height limit is 1006, so
    // the size stays as given. Each side is at least 1.
    return QSize(std::max(1, std::min(client.width(), available.width() - frame.left() - frame.right())),
                 std::max(1, std::min(client.height(), available.height() - frame.top() - frame.bottom())));
}

bool isOnScreen(const QWidget *window)
{
    return window->isVisible() && window->windowHandle() && window->windowHandle()->isVisible();
}

void placeClient(QWidget *window, const QPoint &topLeft)
{
    // The screens less the frame's borders; keepOnScreens leaves the title bar's room.
    const QMargins frame = frameAround(window);
    QList<QRect> areas;
    for (const QScreen *s : QGuiApplication::screens())
        areas << s->availableGeometry().adjusted(frame.left(), 0, -frame.right(), -frame.bottom());
    const QRect kept = keepOnScreens(QRect(topLeft, window->size()), areas, frame.top());
    // A window already where it belongs is not asked to move again (the window manager
    // would be sent a request for nothing).
    if (kept != window->geometry() || !window->testAttribute(Qt::WA_Moved))
        window->setGeometry(kept);
}

} // namespace zvk
