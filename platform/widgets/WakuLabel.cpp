/*
 * Paints a fill and a one-pixel outline, then QLabel draws the text on top; the colour setters
 * store the colour and repaint.
 */
#include "widgets/WakuLabel.h"

#include <QPainter>

TWakuLabel::TWakuLabel(const QString &caption, QWidget *parent) : QLabel(caption, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMargin(3);
}

void TWakuLabel::setFrameColor(const QColor &c)
{
    m_frame = c;
    update();
}

void TWakuLabel::setFillColor(const QColor &c)
{
    m_fill = c;
    update();
}

void TWakuLabel::paintEvent(QPaintEvent *e)
{
    {
        // Scoped so this painter ends before QLabel's paintEvent opens its own.
        QPainter p(this);
        p.fillRect(rect(), m_fill);
        p.setPen(m_frame);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    QLabel::paintEvent(e);
}
