/*
 * Paints a fixed 18 by 18 coloured circle with a thin black outline, and repaints only when
 * setColor receives a colour different from the current one.
 */
#include "radio/windows/status_lamp.h"

#include <QPainter>

namespace zvk {

StatusLamp::StatusLamp(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void StatusLamp::setColor(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void StatusLamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_colour);
    // The rectangle is inset so the 1-pixel outline and antialiasing stay inside the widget.
    p.drawEllipse(rect().adjusted(1, 1, -2, -2));
}

} // namespace zvk
