/*
 * Title label that fills its whole rectangle with the gradient and then lets QLabel draw the
 * white, centred caption over it.
 */
#include "widgets/ShadowLabel.h"

#include <QLinearGradient>
#include <QPainter>

TShadowLabel::TShadowLabel(const QString &caption, QWidget *parent) : QLabel(caption, parent)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setAlignment(Qt::AlignCenter);
}

void TShadowLabel::setGradient(const QColor &top, const QColor &bottom)
{
    m_top = top;
    m_bottom = bottom;
    update();
}

void TShadowLabel::paintEvent(QPaintEvent *e)
{
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, m_top);
        g.setColorAt(1, m_bottom);
        p.fillRect(rect(), g);
    }
    QLabel::paintEvent(e);
}
