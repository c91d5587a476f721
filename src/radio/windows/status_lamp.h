#pragma once
// A round status lamp (the digital-modes window's receive / transmit light).
#include <QColor>
#include <QWidget>

namespace zvk {

class StatusLamp : public QWidget
{
    Q_OBJECT
public:
    explicit StatusLamp(QWidget *parent = nullptr);
    QColor color() const { return m_colour; }
    void setColor(const QColor &colour);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour = Qt::green;
};

} // namespace zvk
