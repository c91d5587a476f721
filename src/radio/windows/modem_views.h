#pragma once
// The digital-modes window's modem displays, painting what the modem layer delivers:
//   TXMMVView   spectrum / waterfall / wave view of the received audio, with the marker
//               (carrier), the notches and an extra cursor; mouse events in audio Hz;
//   TXMMVLvl    the level meter: the signal's S/N against the squelch line, a click sets
//               the squelch;
//   SignalGauge the needle gauge of the signal meter.
#include "radio/digital_views.h"
#include "radio/modem/modem_types.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace zvk {
namespace modem {
class ModemControl;
}

class TXMMVView : public QWidget
{
    Q_OBJECT
public:
    explicit TXMMVView(QWidget *parent = nullptr);

    // The modem whose marker, notches and carrier the view shows and sets.
    void setModem(modem::ModemControl *modem);

    // 0 spectrum, 1 waterfall, 2 wave (other values are taken as 2).
    int wType() const { return m_type; }
    void setWType(int type);
    // The span shown, Hz (250..3000).
    int wWidthFreq() const { return m_span.span(); }
    void setWWidthFreq(int hz);
    // An extra cursor line at an audio frequency; 0 shows none.
    int wCursorFreq() const { return m_cursor; }
    void setWCursorFreq(int hz);
    // The notch under the mouse pointer, from 1; 0 when there is none.
    int wMouseNotch() const { return m_mouseNotch; }
    // The marker (the receive carrier), Hz.
    int marker() const { return m_span.marker(); }
    void setMarker(int hz);
    const digiview::AudioSpan &audioSpan() const { return m_span; }
    // The audio frequency under pixel x, and the pixel showing a frequency.
    int hzAt(int x) const { return m_span.hzAt(x, width()); }
    int xOf(double hz) const { return m_span.xOf(hz, width()); }
    // Where the scale's figure for the frequency at pixel x is written: centred on its tick,
    // moved inwards at the view's edges so the whole figure shows.
    QRect scaleFigureRect(int x, const QString &figure) const;

    // Paints a new spectrum frame, a new wave frame, or again what it has.
    void Draw(const modem::SpectrumFrame &frame);
    void Draw();
    void DrawWave(const modem::WaveFrame &frame);

signals:
    // Left button pressed (the marker has moved there) and released; right button
    // pressed (not in the wave view). The frequency is the audio frequency under the
    // pointer (in the wave view, which has no frequency axis, the marker's).
    void OnLMouseDown(int wFreq);
    void OnLMouseUp(int wFreq);
    void OnRMouseDown(int wFreq);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    int eventHz(int x) const;
    void findNotch(int x);
    // Power (dB) shown at pixel x of the last spectrum frame.
    float dbAt(int x) const;
    void scrollWaterfall();
    void paintSpectrum(QPainter &p);
    void paintWave(QPainter &p);
    void paintOverlay(QPainter &p);

    QPointer<modem::ModemControl> m_modem;
    int m_type = 1;
    int m_cursor = 0;
    int m_mouseNotch = 0;
    digiview::AudioSpan m_span;
    modem::SpectrumFrame m_frame;
    modem::WaveFrame m_wave;
    QImage m_waterfall;
    float m_floor = -100.f; // running noise floor, dB
};

class TXMMVLvl : public QWidget
{
    Q_OBJECT
public:
    // Full scale of the meter in squelch units (hundredths of a dB of S/N).
    static constexpr int kFullScale = 2000;
    // The squelch a click sets moves in half-dB steps.
    static constexpr int kStep = 50;

    explicit TXMMVLvl(QWidget *parent = nullptr);
    void setModem(modem::ModemControl *modem);

    // The squelch level a click at height y sets (top = full scale, bottom = 0).
    int levelAt(int y) const;
    // The signal's S/N last drawn, in squelch units (0 and up).
    int signalLevel() const { return m_signal; }

    // Paints a new frame (the second argument of the modem's call is always 0).
    void Draw(const modem::SpectrumFrame &frame, int channel = 0);

signals:
    // The operator clicked the meter; the modem's squelch is already set to `level`.
    void OnLMouseUp(int level);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    QSize sizeHint() const override { return {24, 200}; }

private:
    int yOf(int level) const;
    QPointer<modem::ModemControl> m_modem;
    int m_signal = 0;
    int m_squelch = 0;
};

// A needle gauge over a range of whole numbers; a value beyond an end shows at that end.
class SignalGauge : public QWidget
{
    Q_OBJECT
public:
    explicit SignalGauge(int minimum, int maximum, QWidget *parent = nullptr);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int value() const { return m_value; }
    void setValue(int v);
    // The needle's value after clamping to the range.
    int shownValue() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    QSize sizeHint() const override { return {140, 80}; }

private:
    int m_min, m_max, m_value;
};

} // namespace zvk
