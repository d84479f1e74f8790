#include "widgets/FocusColor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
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

// Follows the application's focus and paints the focused control of one form.
class FormFocusColor : public QObject {
public:
    FormFocusColor(QWidget *form, const QColor &c) : QObject(form), m_form(form), m_color(c)
    {
        setObjectName(QStringLiteral("riv2FormFocusColor"));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
        follow(QApplication::focusWidget());
    }

private:
    void follow(QWidget *now)
    {
        // Another window (a message box) or none taking the focus leaves
        // ours as it was: its control still has the focus within it.
        if (!now || now->window() != m_form)
            return;
        QWidget *target = focusColorTarget(now);
        if (target == m_painted)
            return;
        unpaint();
        if (target) {
            m_painted = target;
            m_hadOwn = target->testAttribute(Qt::WA_SetPalette);
            m_normal = target->palette();
            QPalette p = m_normal;
            p.setColor(QPalette::Base, m_color);
            if (qobject_cast<QComboBox *>(target) && !static_cast<QComboBox *>(target)->isEditable())
                p.setColor(QPalette::Button, m_color);
            target->setPalette(p);
        }
    }
    void unpaint()
    {
        if (m_painted)
            m_painted->setPalette(m_hadOwn ? m_normal : QPalette());
        m_painted = nullptr;
    }

    QWidget *m_form;
    QColor m_color;
    QPointer<QWidget> m_painted;
    QPalette m_normal;
    bool m_hadOwn = false;
};
}  // namespace

QWidget *focusColorTarget(QWidget *w)
{
    if (!w)
        return nullptr;
    QWidget *p = w->parentWidget();
    if (p && (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p)))
        return p;
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w))
        return w;
    return nullptr;
}

void installFormFocusColor(QWidget *form, const QColor &c)
{
    if (!form->findChild<QObject *>(QStringLiteral("riv2FormFocusColor"), Qt::FindDirectChildrenOnly))
        new FormFocusColor(form, c);
}

void installFocusColor(QWidget *w, const QColor &c)
{
    w->installEventFilter(new FocusColorFilter(w, c));
}

}  // namespace widgets
