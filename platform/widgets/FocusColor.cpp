#include "widgets/FocusColor.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace widgets {

namespace {
class FocusColorFilter : public QObject {
public:
    FocusColorFilter(QWidget *w, const QColor &c) : QObject(w), m_color(c), m_normal(w->palette()) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = static_cast<QWidget *>(o);
        if (e->type() == QEvent::FocusIn) {
            QPalette p = m_normal;
            p.setColor(QPalette::Base, m_color);
            w->setPalette(p);
        } else if (e->type() == QEvent::FocusOut) {
            w->setPalette(m_normal);
        }
        return false;
    }

private:
    QColor m_color;
    QPalette m_normal;
};
}  // namespace

void installFocusColor(QWidget *w, const QColor &c)
{
    w->installEventFilter(new FocusColorFilter(w, c));
}

}  // namespace widgets
