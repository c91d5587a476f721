/*
 * Widgets that draw the digital-modes modem's output. TXMMVView draws the last spectrum frame as a
 * curve, a scrolling waterfall image or a wave trace. A running noise floor taken from each frame
 * sets the colour and height scale. Over these it draws the frequency scale, the bandwidth around
 * the marker, the notches and a cursor. Its AudioSpan converts between pixels and Hz, and clicks
 * go through it to the modem. TXMMVLvl compares S/N with the squelch and sets the squelch on
 * click. SignalGauge draws a needle on a 150-degree arc.
 */
#include "radio/windows/modem_views.h"

#include "radio/modem/modem_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace zvk {

namespace {

// How far above the noise floor the colours and the curve reach, dB.
constexpr float kDynamicRange = 50.f;
// A notch counts as under the pointer within this many pixels.
constexpr int kNotchGrip = 4;

// Maps t (clamped to 0..1) onto the five segments between the six stops by linear blending. For
// example, t = 0.5 gives 2.5, so i = 2 and f = 0.5: halfway between cyan and yellow. With t = 1
// the value is 5, and the min keeps i at 4 with f = 1, giving white rather than reading past the
// last stop.
QRgb waterfallColour(float t)
{
    // black -> blue -> cyan -> yellow -> red -> white
    static const QColor stops[] = {QColor(0, 0, 0), QColor(0, 0, 160), QColor(0, 180, 220),
                                   QColor(240, 230, 0), QColor(230, 30, 0), QColor(255, 255, 255)};
    constexpr int n = int(std::size(stops)) - 1;
    t = std::clamp(t, 0.f, 1.f) * n;
    const int i = std::min(int(t), n - 1);
    const float f = t - float(i);
    const QColor &a = stops[i], &b = stops[i + 1];
    return qRgb(int(a.red() + (b.red() - a.red()) * f), int(a.green() + (b.green() - a.green()) * f),
                int(a.blue() + (b.blue() - a.blue()) * f));
}

} // namespace

// --- TXMMVView -----------------------------------------------------------------------------

TXMMVView::TXMMVView(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 32);
    setCursor(Qt::CrossCursor);
}

void TXMMVView::setModem(modem::ModemControl *modem)
{
    m_modem = modem;
    if (!modem)
        return;
    setMarker(modem->wRxFreq());
    // The marker then follows every carrier change the modem reports.
    connect(modem, &modem::ModemControl::OnRxCarrier, this, [this](int, int hz) { setMarker(hz); });
}

void TXMMVView::setWType(int type)
{
    // Changing the type drops the waterfall image, so a return to the waterfall starts empty.
    type = std::clamp(type, 0, 2);
    if (type == m_type)
        return;
    m_type = type;
    m_waterfall = QImage();
    update();
}

void TXMMVView::setWWidthFreq(int hz)
{
    const int base = m_span.base(), span = m_span.span();
    m_span.setSpan(hz);
    // setSpan may also move the base, so both are compared before and after.
    if (base != m_span.base() || span != m_span.span())
        m_waterfall = QImage(); // the old lines no longer match the axis
    update();
}

void TXMMVView::setWCursorFreq(int hz)
{
    m_cursor = std::max(0, hz);
    update();
}

void TXMMVView::setMarker(int hz)
{
    const int base = m_span.base();
    m_span.setMarker(hz);
    if (base != m_span.base())
        m_waterfall = QImage();
    update();
}

void TXMMVView::Draw(const modem::SpectrumFrame &frame)
{
    m_frame = frame;
    // The noise floor: a low percentile of the band, smoothed over the frames.
    if (frame.binHz > 0 && !frame.db.isEmpty()) {
        // The band runs from the bins at 200 Hz to 3600 Hz. With binHz = 10 that is bins 20..359,
        // and hi is kept at least one past lo. nth_element then finds the value one fifth of the
        // way up, the 20th percentile: index 68 of the 340 values.
        const int lo = std::clamp(int(200 / frame.binHz), 0, int(frame.db.size()) - 1);
        const int hi = std::clamp(int(3600 / frame.binHz), lo + 1, int(frame.db.size()));
        std::vector<float> band(frame.db.begin() + lo, frame.db.begin() + hi);
        auto nth = band.begin() + qsizetype(band.size() / 5);
        std::nth_element(band.begin(), nth, band.end());
        if (std::isfinite(*nth))
            m_floor = m_floor <= -99.f ? *nth : 0.8f * m_floor + 0.2f * *nth;
    }
    // Waterfall lines are added only when frames arrive, not on repaint, so each frame adds
    // exactly one row.
    if (m_type == 1)
        scrollWaterfall();
    update();
}

void TXMMVView::Draw()
{
    update();
}

void TXMMVView::DrawWave(const modem::WaveFrame &frame)
{
    m_wave = frame;
    update();
}

float TXMMVView::dbAt(int x) const
{
    if (m_frame.binHz <= 0 || m_frame.db.isEmpty())
        return m_floor;
    const int n = int(m_frame.db.size());
    // Takes the bins from pixel x up to pixel x + 1 and keeps the highest. When one pixel covers
    // several bins, a narrow peak still shows. A non-finite result falls back to the floor.
    const int first = std::clamp(int(hzAt(x) / m_frame.binHz), 0, n - 1);
    const int last = std::clamp(int(hzAt(x + 1) / m_frame.binHz), first, n - 1);
    float best = m_frame.db[first];
    for (int i = first + 1; i <= last; ++i)
        best = std::max(best, m_frame.db[i]);
    return std::isfinite(best) ? best : m_floor;
}

void TXMMVView::scrollWaterfall()
{
    if (width() <= 0 || height() <= 0)
        return;
    // The image is rebuilt in black whenever the widget size differs, for example after the drop
    // in resizeEvent.
    if (m_waterfall.size() != size()) {
        m_waterfall = QImage(size(), QImage::Format_RGB32);
        m_waterfall.fill(Qt::black);
    }
    const qsizetype line = m_waterfall.bytesPerLine();
    uchar *bits = m_waterfall.bits();
    // memmove handles the overlapping ranges: every row moves down one line and the bottom row is
    // dropped. The cast to QRgb relies on the RGB32 format chosen above.
    std::memmove(bits + line, bits, size_t(line * (m_waterfall.height() - 1)));
    auto *top = reinterpret_cast<QRgb *>(m_waterfall.scanLine(0));
    for (int x = 0; x < m_waterfall.width(); ++x)
        top[x] = waterfallColour((dbAt(x) - m_floor) / kDynamicRange);
}

void TXMMVView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // A waterfall with no image yet shows only black plus the overlay.
    if (m_type == 1 && !m_waterfall.isNull())
        p.drawImage(0, 0, m_waterfall);
    else if (m_type == 0)
        paintSpectrum(p);
    else if (m_type == 2)
        paintWave(p);
    paintOverlay(p);
}

void TXMMVView::paintSpectrum(QPainter &p)
{
    if (m_frame.db.isEmpty())
        return;
    QPainterPath curve;
    const int h = height();
    for (int x = 0; x < width(); ++x) {
        // The 5 dB offset lifts the floor off the bottom edge: at the floor t = 5/55, about 0.09.
        // t = 0 lands on row h - 1 and t = 1 on row 1.
        const float t = std::clamp((dbAt(x) - m_floor + 5.f) / (kDynamicRange + 5.f), 0.f, 1.f);
        const double y = h - 1 - t * (h - 2);
        if (x == 0)
            curve.moveTo(x, y);
        else
            curve.lineTo(x, y);
    }
    p.setPen(QColor(120, 230, 120));
    p.drawPath(curve);
}

void TXMMVView::paintWave(QPainter &p)
{
    const int h = height();
    p.setPen(QColor(60, 60, 60));
    p.drawLine(0, h / 2, width(), h / 2);
    const int n = int(m_wave.samples.size());
    if (n < 2)
        return;
    QPainterPath trace;
    for (int i = 0; i < n; ++i) {
        const double x = double(i) * (width() - 1) / (n - 1);
        const float s = std::isfinite(m_wave.samples[i]) ? std::clamp(m_wave.samples[i], -1.f, 1.f) : 0.f;
        // A sample of +1 sits at 5% of the height and -1 at 95%. Non-finite samples are drawn at
        // the centre line.
        const double y = (h - 1) * (0.5 - 0.45 * s);
        if (i == 0)
            trace.moveTo(x, y);
        else
            trace.lineTo(x, y);
    }
    p.setPen(QColor(240, 220, 60));
    p.drawPath(trace);
}

QRect TXMMVView::scaleFigureRect(int x, const QString &figure) const
{
    QFont f = font();
    f.setPixelSize(10);
    const int w = QFontMetrics(f).horizontalAdvance(figure) + 2;
    // The left edge is kept within 0..width - w. With width 300 and w = 24, a tick at x = 295
    // gives left = 276 instead of 283.
    const int left = std::clamp(x - w / 2, 0, std::max(0, width() - w));
    return QRect(left, height() - 22, w, 12);
}

void TXMMVView::paintOverlay(QPainter &p)
{
    const int h = height();
    // The scale is drawn only in a low view of 40 px or less. The first tick is the base rounded
    // down to a multiple of 100, for example 1234 becomes 1200.
    const bool strip = h <= 40;
    if (strip) {
        // Frequency scale: a tick every 100 Hz, a figure every 500 Hz.
        QFont f = font();
        f.setPixelSize(10);
        p.setFont(f);
        for (int hz = (m_span.base() / 100) * 100; hz <= m_span.base() + m_span.span(); hz += 100) {
            const int x = xOf(hz);
            const bool major = hz % 500 == 0;
            p.setPen(QColor(200, 200, 200));
            p.drawLine(x, h - 1, x, h - (major ? 8 : 4));
            if (major)
                p.drawText(scaleFigureRect(x, QString::number(hz)), Qt::AlignCenter, QString::number(hz));
        }
    }
    if (m_type == 2)
        return;
    if (m_modem) {
        // The signal's bandwidth around the marker, then the marker itself.
        const auto &s = m_modem->settings();
        const double half = modem::signalBandwidth(s.mode, s.speed) / 2;
        const int x0 = xOf(marker() - half), x1 = xOf(marker() + half);
        // max keeps the rectangle from being inverted. In the strip, only the top 6 px are shaded.
        p.fillRect(QRect(QPoint(x0, 0), QPoint(std::max(x0, x1), strip ? 6 : h)), QColor(255, 255, 255, 40));
        const QVector<int> notches = m_modem->notches();
        for (int i = 0; i < notches.size(); ++i) {
            const int x = xOf(notches[i]);
            // m_mouseNotch counts from 1, so i + 1 picks out the hovered notch and draws its line
            // in white.
            p.setPen(QPen(i + 1 == m_mouseNotch ? QColor(255, 255, 255) : QColor(230, 0, 230), 1, Qt::DashLine));
            p.drawLine(x, 0, x, h);
            QPolygon tri;
            tri << QPoint(x - 4, 0) << QPoint(x + 4, 0) << QPoint(x, 6);
            p.setBrush(QColor(230, 0, 230));
            p.setPen(Qt::NoPen);
            p.drawPolygon(tri);
        }
        p.setBrush(Qt::NoBrush);
    }
    const int mx = xOf(marker());
    p.setPen(QPen(QColor(255, 60, 60), strip ? 2 : 1));
    p.drawLine(mx, 0, mx, h);
    if (m_cursor > 0) {
        const int cx = xOf(m_cursor);
        p.setPen(QPen(QColor(255, 255, 255), 1, Qt::DashLine));
        p.drawLine(cx, 0, cx, h);
    }
}

void TXMMVView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_waterfall = QImage();
}

int TXMMVView::eventHz(int x) const
{
    if (m_type == 2)
        return marker();
    // The wave view has no frequency axis, so it reports the marker instead.
    return std::clamp(hzAt(x), 0, digiview::AudioSpan::kTopHz);
}

void TXMMVView::findNotch(int x)
{
    m_mouseNotch = 0;
    if (!m_modem || m_type == 2)
        return;
    const QVector<int> notches = m_modem->notches();
    // Starting one past the grip means only notches within 4 px count. The strict < keeps the
    // first of two equally near notches.
    int nearest = kNotchGrip + 1;
    for (int i = 0; i < notches.size(); ++i) {
        const int d = std::abs(xOf(notches[i]) - x);
        if (d < nearest) {
            nearest = d;
            m_mouseNotch = i + 1;
        }
    }
}

void TXMMVView::mousePressEvent(QMouseEvent *e)
{
    const int x = int(e->position().x());
    if (e->button() == Qt::LeftButton) {
        int hz = eventHz(x);
        if (m_type != 2) {
            if (m_modem) {
                m_modem->setWRxFreq(hz);
                // The value is read back so the marker shows what the modem accepted, not the raw
                // click.
                hz = m_modem->wRxFreq(); // within the modem's range
            }
            setMarker(hz);
        }
        emit OnLMouseDown(hz);
    } else if (e->button() == Qt::RightButton && m_type != 2) {
        // Notches need a frequency axis: the wave view has none.
        findNotch(x);
        emit OnRMouseDown(eventHz(x));
    }
}

void TXMMVView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit OnLMouseUp(marker());
}

void TXMMVView::mouseMoveEvent(QMouseEvent *e)
{
    const int before = m_mouseNotch;
    findNotch(int(e->position().x()));
    // The widget is repainted only when the hovered notch changes, not on every move.
    if (before != m_mouseNotch)
        update();
}

// --- TXMMVLvl ------------------------------------------------------------------------------

TXMMVLvl::TXMMVLvl(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(16, 160);
    setCursor(Qt::PointingHandCursor);
}

void TXMMVLvl::setModem(modem::ModemControl *modem)
{
    m_modem = modem;
    if (modem)
        m_squelch = modem->wSQLevel();
    update();
}

int TXMMVLvl::levelAt(int y) const
{
    const int h = height();
    if (h <= 1)
        return 0;
    // Maps the bottom to 0 and the top to full scale, then rounds to 50-unit steps. With h = 201
    // and y = 37: v = 163 * 10 = 1630, and 1630 / 50 = 32.6 rounds to 33, giving 1650.
    const double v = double(h - 1 - y) * kFullScale / (h - 1);
    const double stepped = std::nearbyint(v / kStep) * kStep;
    return int(std::clamp(stepped, 0.0, double(kFullScale)));
}

int TXMMVLvl::yOf(int level) const
{
    const int h = height();
    return h - 1 - int(std::lround(double(std::clamp(level, 0, kFullScale)) * (h - 1) / kFullScale));
}

void TXMMVLvl::Draw(const modem::SpectrumFrame &frame, int)
{
    // Scales S/N into squelch units: sn = 30 gives 400, and anything at or below 26 gives 0.
    m_signal = std::max(0, (frame.sn - 26) * 100);
    m_squelch = frame.squelch;
    update();
}

void TXMMVLvl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(20, 20, 20));
    // The modem's squelch, when there is one, overrides the value from the last frame.
    const int squelch = m_modem ? m_modem->wSQLevel() : m_squelch;
    const int top = yOf(m_signal);
    // A squelch of 0 or below counts as open. Open shows bright green, closed dark green.
    const bool open = squelch <= 0 || m_signal >= squelch;
    p.fillRect(QRect(QPoint(2, top), QPoint(width() - 3, height() - 1)),
               open ? QColor(60, 220, 60) : QColor(30, 110, 30));
    p.setPen(QPen(QColor(255, 60, 60), 2));
    const int sy = yOf(squelch);
    p.drawLine(0, sy, width(), sy);
}

void TXMMVLvl::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int level = levelAt(int(e->position().y()));
    m_squelch = level;
    if (m_modem)
        m_modem->setWSQLevel(level);
    update();
    emit OnLMouseUp(level);
}

// --- SignalGauge ---------------------------------------------------------------------------

SignalGauge::SignalGauge(int minimum, int maximum, QWidget *parent)
    : QWidget(parent), m_min(minimum), m_max(std::max(minimum + 1, maximum)), m_value(minimum)
{
    setMinimumSize(100, 60);
}

void SignalGauge::setValue(int v)
{
    if (v == m_value)
        return;
    m_value = v;
    update();
}

int SignalGauge::shownValue() const
{
    return std::clamp(m_value, m_min, m_max);
}

void SignalGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(250, 245, 225));
    const QPointF pivot(width() / 2.0, height() - 6.0);
    const double radius = std::min(width() / 2.0 - 8, height() - 14.0);
    if (radius <= 4)
        return;
    // The scale: 150 degrees, from the minimum on the left to the maximum on the right.
    constexpr double kSweep = 150.0, kStart = 90.0 + kSweep / 2;
    // The minimum sits at 165 degrees (left) and the maximum at 15 degrees (right). With a range
    // of -10..10, the value 0 gives 165 - 10 * 150 / 20 = 90, straight up.
    auto angleOf = [&](double v) { return kStart - (v - m_min) * kSweep / (m_max - m_min); };
    auto pointAt = [&](double deg, double r) {
        const double a = deg * M_PI / 180.0;
        // sin is subtracted because widget y grows downwards.
        return QPointF(pivot.x() + r * std::cos(a), pivot.y() - r * std::sin(a));
    };
    p.setPen(QPen(Qt::black, 1));
    const QRectF arc(pivot.x() - radius, pivot.y() - radius, 2 * radius, 2 * radius);
    // drawArc takes sixteenths of a degree, counter-clockwise from three o'clock. So the arc
    // starts at 15 degrees and runs 150 degrees.
    p.drawArc(arc, int((kStart - kSweep) * 16), int(kSweep * 16));
    p.setPen(QPen(QColor(200, 0, 0), 3));
    p.drawArc(arc, int((kStart - kSweep) * 16), int((angleOf(0) - (kStart - kSweep)) * 16));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(Qt::black);
    for (int v : {m_min, (m_min + 0) / 2, 0, m_max}) {
        const double a = angleOf(v);
        p.drawLine(pointAt(a, radius), pointAt(a, radius - 5));
        const QPointF t = pointAt(a, radius - 12);
        p.drawText(QRectF(t.x() - 12, t.y() - 6, 24, 12), Qt::AlignCenter, QString::number(v));
    }
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(pivot, pointAt(angleOf(shownValue()), radius - 2));
}

} // namespace zvk
