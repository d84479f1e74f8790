#include "widgets/FocusColor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace widgets {

namespace {
// Set on a form (every control of it) or on one control: the colour it takes
// while it has the focus.
const char *const kColourProperty = "riv2FocusColour";

// The one painter of the application. Whether a form asked for the colour
// or single edits did, each window has at most one painted control, and it
// is the one with the focus there: two painters on the same control would
// each put back what the other had painted, and the colour would stay.
class FocusColourFollower : public QObject {
public:
    static void ensure()
    {
        static QPointer<FocusColourFollower> one;
        if (!one && qApp)
            one = new FocusColourFollower(qApp);
    }

private:
    explicit FocusColourFollower(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
        follow(QApplication::focusWidget());
    }

    struct Painted {
        QPointer<QWidget> widget;
        QPalette normal;
        bool hadOwn = false;
    };

    static QColor colourFor(QWidget *target)
    {
        for (QWidget *w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            const QVariant c = w->property(kColourProperty);
            if (c.isValid())
                return c.value<QColor>();
        }
        return QColor();
    }

    void follow(QWidget *now)
    {
        // Another window (a message box) or none taking the focus leaves a
        // window as it was: its control still has the focus within it.
        if (!now)
            return;
        QWidget *window = now->window();
        QWidget *target = focusColorTarget(now);
        const QColor colour = colourFor(target);
        if (!colour.isValid())
            target = nullptr;
        auto it = m_painted.find(window);
        if (it != m_painted.end() && it->widget == target)
            return;
        if (it != m_painted.end()) {
            unpaint(*it);
            m_painted.erase(it);
        }
        if (!target)
            return;
        Painted p{target, target->palette(), target->testAttribute(Qt::WA_SetPalette)};
        QPalette cyan = p.normal;
        cyan.setColor(QPalette::Base, colour);
        if (qobject_cast<QComboBox *>(target) && !static_cast<QComboBox *>(target)->isEditable())
            cyan.setColor(QPalette::Button, colour);
        target->setPalette(cyan);
        if (!m_watched.contains(window)) {
            m_watched.insert(window);
            connect(window, &QObject::destroyed, this, [this, window] {
                m_painted.remove(window);
                m_watched.remove(window);
            });
        }
        m_painted.insert(window, p);
    }

    static void unpaint(const Painted &p)
    {
        if (p.widget)
            p.widget->setPalette(p.hadOwn ? p.normal : QPalette());
    }

    QHash<QWidget *, Painted> m_painted;  // by window
    QSet<QWidget *> m_watched;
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
    form->setProperty(kColourProperty, c);
    FocusColourFollower::ensure();
}

void installFocusColor(QWidget *w, const QColor &c)
{
    w->setProperty(kColourProperty, c);
    FocusColourFollower::ensure();
}

}  // namespace widgets
