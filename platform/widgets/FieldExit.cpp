#include "widgets/FieldExit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QPointer>

namespace widgets {

bool changesField(const QFocusEvent *e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

namespace {
// Tab and the shortcuts select by themselves. The program's setFocus()
// arrives as "other"; while a message box has the keyboard it arrives only
// once the window is active again, as "active window", and then selects
// unless it is the very field that had the focus when the box came up.
class SelectOnProgramFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut)
            return false;
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        QWidget *window = w->window();
        if (e->type() == QEvent::FocusOut) {
            if (reason == Qt::ActiveWindowFocusReason) {
                // Windows gone since (their controls with them) are forgotten.
                m_lent.removeIf([](const auto &it) { return it.value().isNull(); });
                m_lent.insert(window, w);
            }
            return false;
        }
        const QPointer<QWidget> lent = m_lent.take(window);
        if (reason != Qt::OtherFocusReason && !(reason == Qt::ActiveWindowFocusReason && lent != w))
            return false;
        auto *edit = qobject_cast<QLineEdit *>(w);
        // A spin or date box keeps its own sections.
        if (edit && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            edit->selectAll();
        return false;
    }

private:
    QHash<QWidget *, QPointer<QWidget>> m_lent;  // by window: the control that had the focus when it went inactive
};
}  // namespace

void installSelectOnProgramFocus()
{
    static QPointer<SelectOnProgramFocus> one;
    if (!one && qApp) {
        one = new SelectOnProgramFocus(qApp);
        qApp->installEventFilter(one);
    }
}

}  // namespace widgets
